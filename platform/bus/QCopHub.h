#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>

class QCopChannel;
class QDBusMessage;

// The one object per process between the QCopChannel listeners and the session
// bus: it owns the bus names of the channels listened to, sends the bus signal
// and hands each message to the local listeners of its channel.
class QCopHub : public QObject
{
    Q_OBJECT
public:
    // Created on first use, as a child of the application when there is one.
    static QCopHub *instance();
    // The hub if it exists, without creating one.
    static QCopHub *existing();

    void attach(QCopChannel *listener);
    void detach(QCopChannel *listener);

    bool isRegistered(const QByteArray &channel) const;
    bool send(const QByteArray &channel, const QByteArray &message, const QByteArray &data);
    // To the local listeners, before returning.
    void deliver(const QByteArray &channel, const QByteArray &message, const QByteArray &data);

    // How a channel or message text travels as a bus string: UTF-8 when the
    // bytes are valid UTF-8 (so they come back exact), Latin-1 otherwise.
    static QString wireText(const QByteArray &bytes);

private slots:
    void onBusMessage(const QDBusMessage &message);

private:
    QCopHub();
    bool hasBus() const;

    QDBusConnection m_bus;
    QHash<QByteArray, QList<QCopChannel *>> m_listeners;
};
