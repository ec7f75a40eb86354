#pragma once

// platform/bus: QCop channels over the D-Bus session bus, ZMsg and the phone's byte formats.

#include <QByteArray>
#include <QObject>

// Named message channels between processes, carried on the D-Bus session bus.
// A process listening on channel C owns the bus name
// "org.lumora.QCop." + escape(C) (queued, so several processes can); a message
// is the signal message(s channel, s message, ay data) on /org/lumora/QCop,
// interface org.lumora.QCop. Without a session bus, messages stay inside the
// process and only local listeners count as registered.
class QCopChannel : public QObject
{
    Q_OBJECT
public:
    explicit QCopChannel(const QByteArray &channel, QObject *parent = nullptr);
    ~QCopChannel() override;

    QByteArray channel() const { return m_channel; }

    // Whether any process (this one included) listens on the channel.
    static bool isRegistered(const QByteArray &channel);

    // To every listener of the channel, in any process.
    static bool send(const QByteArray &channel, const QByteArray &message);
    static bool send(const QByteArray &channel, const QByteArray &message, const QByteArray &data);
    // To the listeners of this process only.
    static bool sendLocally(const QByteArray &channel, const QByteArray &message,
                            const QByteArray &data);

    // The bus name a listener of the channel owns.
    static QString busName(const QByteArray &channel);

signals:
    void received(const QByteArray &message, const QByteArray &data);

private:
    QByteArray m_channel;
};
