/*
 * Registers each channel object with the process's QCopHub for its lifetime and passes the static
 * calls on to that hub, which does the sending and delivery. Only busName works without it.
 */
#include "platform/bus/QCopChannel.h"

#include "platform/bus/QCopHub.h"

QCopChannel::QCopChannel(const QByteArray &channel, QObject *parent)
    : QObject(parent)
    , m_channel(channel)
{
    QCopHub::instance()->attach(this);
}

QCopChannel::~QCopChannel()
{
    // At shutdown the hub may already be gone, and instance() would create a new one just to
    // detach from.
    if (QCopHub *hub = QCopHub::existing())
        hub->detach(this);
}

bool QCopChannel::isRegistered(const QByteArray &channel)
{
    return QCopHub::instance()->isRegistered(channel);
}

bool QCopChannel::send(const QByteArray &channel, const QByteArray &message)
{
    return send(channel, message, QByteArray());
}

bool QCopChannel::send(const QByteArray &channel, const QByteArray &message,
                       const QByteArray &data)
{
    return QCopHub::instance()->send(channel, message, data);
}

bool QCopChannel::sendLocally(const QByteArray &channel, const QByteArray &message,
                              const QByteArray &data)
{
    QCopHub::instance()->deliver(channel, message, data);
    return true;
}

// Bus names allow only letters, digits and "_" in an element, which must not
// start with a digit: every other byte is written as "_" + two hex digits.
QString QCopChannel::busName(const QByteArray &channel)
{
    static const char hex[] = "0123456789abcdef";
    // The final "c" keeps the element from starting with a digit: channel "1/a" ends in "c1_2fa".
    QString name = QStringLiteral("org.lumora.QCop.c");
    name.reserve(name.size() + channel.size() * 3);
    for (const char c : channel) {
        const uchar byte = uchar(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9')) {
            name += QLatin1Char(char(byte));
        } else {
            // A "_" in the channel is escaped too, as "_5f", so two channels can't share a name.
            name += QLatin1Char('_');
            name += QLatin1Char(hex[byte >> 4]);
            name += QLatin1Char(hex[byte & 0xf]);
        }
    }
    return name;
}
