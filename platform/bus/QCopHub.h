#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class QCopChannel;
class QDBusMessage;
class QDBusServiceWatcher;

// The one object per process between the QCopChannel listeners and the session
// bus: it owns the bus names of the channels listened to, sends the bus signal
// and hands each message to the local listeners of its channel. Which channels
// other processes listen on is known from the bus's name-owner signals, so
// asking costs no round trip (the desktop asks on every repaint).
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

    bool isRegistered(const QByteArray &channel);
    bool send(const QByteArray &channel, const QByteArray &message, const QByteArray &data);
    // To the local listeners, before returning.
    void deliver(const QByteArray &channel, const QByteArray &message, const QByteArray &data);

    // How a channel or message text travels as a bus string: UTF-8 when the
    // bytes are valid UTF-8 (so they come back exact), Latin-1 otherwise.
    static QString wireText(const QByteArray &bytes);

private slots:
    void onBusMessage(const QDBusMessage &message);
    void ownerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    QCopHub();
    bool hasBus() const;

    QDBusConnection m_bus;
    QHash<QByteArray, QList<QCopChannel *>> m_listeners;
    // Channel bus names that have an owner, once read from the bus.
    QDBusServiceWatcher *m_watcher = nullptr;
    QSet<QString> m_owned;
    bool m_ownedKnown = false;
};
