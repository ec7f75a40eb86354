#include "platform/bus/ZMsg.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/PhoneRoot.h"
#include "platform/bus/QCopChannel.h"

#include <QBuffer>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace {

const char QueuedPrefix[] = "EZX/Application/";
constexpr int QueuedPrefixLength = sizeof(QueuedPrefix) - 1;
constexpr time_t StaleAfterSeconds = 60;

// The application name becomes part of a file name: a "/" would put the queue
// file outside /tmp. "", "." and ".." stay inside ("qcop-msg-..").
bool isSafeQueueName(const QByteArray &name)
{
    return !name.contains('/');
}

// Opens the queue file for appending, creating it if missing. /tmp is shared:
// a link put there must not be written through, a FIFO must not block, and a
// file with a second name may be someone else's.
int openQueueFile(const QByteArray &path)
{
    const int fd = PhoneRoot::open(QFile::decodeName(path),
                                   O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK
                                       | O_NOCTTY,
                                   0666);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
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
    Outcome outcome = Outcome::NotSent;

    // Queued or Dropped when the queue file took care of it, else Sent: the
    // message is for the bus.
    Outcome queue(const QByteArray &data) const;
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
    // A channel name ends at its first 0 byte on the phone: the rest would
    // reach another application's channel or queue.
    if (d->channel.contains('\0'))
        return;
    const QByteArray data = d->buffer->data();
    if (d->channel.startsWith(QueuedPrefix)
        && isSafeQueueName(d->channel.mid(QueuedPrefixLength))) {
        d->outcome = d->queue(data);
        if (d->outcome != Outcome::Sent)
            return;
    }
    const bool sent = d->local ? QCopChannel::sendLocally(d->channel, d->message, data)
                               : QCopChannel::send(d->channel, d->message, data);
    d->outcome = sent ? Outcome::Sent : Outcome::NotSent;
}

ZMsg::Outcome ZMsg::outcome() const
{
    return d->outcome;
}

// While the application is not running its messages wait in the queue file.
// The lock is only tried: a reader holding it means the message is dropped,
// which never blocks the desktop.
ZMsg::Outcome ZMsg::Private::queue(const QByteArray &data) const
{
    const QByteArray path = QFile::encodeName(PhoneRoot::path(QStringLiteral("/tmp/qcop-msg-")))
        + channel.mid(QueuedPrefixLength);
    const int fd = openQueueFile(path);
    if (fd < 0)
        return Outcome::Sent;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Outcome::Dropped;
    }

    struct stat status;
    const time_t now = ::time(nullptr);
    if (::fstat(fd, &status) == 0 && now != time_t(-1)
        && status.st_mtime + StaleAfterSeconds < now) {
        if (::ftruncate(fd, 0) == 0)
            ::lseek(fd, 0, SEEK_SET);
    }

    if (!QCopChannel::isRegistered(channel)) {
        const QByteArray record = queueRecord(channel, message, data);
        BoundedRead::writeAll(fd, record.constData(), record.size());
        ::flock(fd, LOCK_UN);
        ::close(fd);
        return Outcome::Queued;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    ::unlink(path.constData());
    return Outcome::Sent;
}
