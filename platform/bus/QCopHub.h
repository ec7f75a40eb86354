#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <deque>

class QCopChannel;
class QDBusMessage;
class QDBusServiceWatcher;

// The one object per process between the QCopChannel listeners and the session
// bus: it owns the bus names of the channels listened to, sends the bus signal
// and hands each message to the local listeners of its channel. Which channels
// other processes listen on is known from the bus's name-owner signals, so
// asking costs no round trip (the desktop asks on every repaint).
//
// Messages from the bus (and this process's own sends) reach the listeners one
// after another: a listener that lets pending events run while it handles a
// message does not get the next message inside its own handling; the message
// waits in a queue until the handling is over. Only a nested event loop (a
// dialog opened by a listener) takes messages while an outer one is handled.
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
    struct Message
    {
        QByteArray channel;
        QByteArray message;
        QByteArray data;
    };
    void enqueue(const QByteArray &channel, const QByteArray &message, const QByteArray &data);
    // Delivers the queue, unless a delivery at this event-loop level is
    // already under way (it goes on with the queue itself).
    void deliverQueue();

    QHash<QByteArray, QList<QCopChannel *>> m_listeners;
    // A deque gives its memory back as a burst is worked off.
    std::deque<Message> m_queue;
    // Event-loop levels at which the queue is being delivered.
    QVector<int> m_deliveringLevels;
    // Runs while messages wait: a loop nested in a delivery (a dialog) takes
    // them at once rather than when the next message comes.
    QTimer m_waiting;
    // Channel bus names that have an owner, once read from the bus.
    QDBusServiceWatcher *m_watcher = nullptr;
    QSet<QString> m_owned;
    bool m_ownedKnown = false;
};
