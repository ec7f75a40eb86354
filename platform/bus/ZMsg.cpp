#include "platform/bus/ZMsg.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/files/PhoneRoot.h"
#include "platform/bus/QCopChannel.h"

#include <QBuffer>
#include <QFile>

#include <sys/file.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace {

const char QueuedPrefix[] = "EZX/Application/";
constexpr int QueuedPrefixLength = sizeof(QueuedPrefix) - 1;
constexpr time_t StaleAfterSeconds = 60;

// The application name becomes part of a file name: a name with a "/" or a
// "."/".." one would put the queue file outside /tmp (or on /tmp itself).
bool isSafeQueueName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

QByteArray queueRecord(const QByteArray &channel, const QByteArray &message,
                       const QByteArray &data)
{
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    PhoneData::writeCString(out, channel);
    PhoneData::writeCString(out, message);
    PhoneData::writeBytes(out, data);
    return record;
}

} // namespace

struct ZMsg::Private
{
    QByteArray channel;
    QByteArray message;
    bool local = false;
    QBuffer *buffer = nullptr;

    enum class QueueResult { Done, Deliver };
    QueueResult queue(const QByteArray &data) const;
};

ZMsg::ZMsg(const QByteArray &channel, const QByteArray &message, bool local)
    : d(new Private)
{
    d->channel = channel;
    d->message = message;
    d->local = local;
    d->buffer = new QBuffer;
    d->buffer->open(QIODevice::WriteOnly);
    setDevice(d->buffer);
}

ZMsg::~ZMsg()
{
    setDevice(nullptr);
    delete d->buffer;
    delete d;
}

void ZMsg::send()
{
    const QByteArray data = d->buffer->data();
    if (d->channel.startsWith(QueuedPrefix)
        && isSafeQueueName(d->channel.mid(QueuedPrefixLength))
        && d->queue(data) == Private::QueueResult::Done) {
        return;
    }
    if (d->local)
        QCopChannel::sendLocally(d->channel, d->message, data);
    else
        QCopChannel::send(d->channel, d->message, data);
}

// While the application is not running its messages wait in the queue file.
// The lock is only tried: a reader holding it means the message is dropped,
// which never blocks the desktop.
ZMsg::Private::QueueResult ZMsg::Private::queue(const QByteArray &data) const
{
    const QString path = PhoneRoot::path(QStringLiteral("/tmp/qcop-msg-")
                                         + QFile::decodeName(channel.mid(QueuedPrefixLength)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return QueueResult::Deliver;
    const int fd = file.handle();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return QueueResult::Done;

    struct stat status;
    const time_t now = ::time(nullptr);
    if (::fstat(fd, &status) == 0 && now != time_t(-1)
        && status.st_mtime + StaleAfterSeconds < now) {
        if (::ftruncate(fd, 0) == 0)
            file.seek(0);
    }

    if (!QCopChannel::isRegistered(channel)) {
        file.write(queueRecord(channel, message, data));
        ::flock(fd, LOCK_UN);
        file.close();
        return QueueResult::Done;
    }
    ::flock(fd, LOCK_UN);
    file.close();
    QFile::remove(path);
    return QueueResult::Deliver;
}
