#include "platform/bus/QCopHub.h"

#include "platform/bus/QCopChannel.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QThread>

namespace {

const char ObjectPath[] = "/org/lumora/QCop";
const char Interface[] = "org.lumora.QCop";
const char Signal[] = "message";
const char NamePrefix[] = "org.lumora.QCop.";

QPointer<QCopHub> &hubPointer()
{
    static QPointer<QCopHub> hub;
    return hub;
}

} // namespace

QCopHub *QCopHub::instance()
{
    QPointer<QCopHub> &hub = hubPointer();
    if (!hub)
        hub = new QCopHub;
    return hub;
}

QCopHub *QCopHub::existing()
{
    return hubPointer();
}

// Without an application object there is no event loop to receive with, and
// Qt would warn about a bus connection made too early; stay in-process then.
QCopHub::QCopHub()
    : QObject(QCoreApplication::instance())
    , m_bus(QCoreApplication::instance() ? QDBusConnection::sessionBus()
                                         : QDBusConnection(QString()))
{
    m_waiting.setInterval(0);
    connect(&m_waiting, &QTimer::timeout, this, &QCopHub::deliverQueue);
    if (hasBus()) {
        m_bus.connect(QString(), QLatin1String(ObjectPath), QLatin1String(Interface),
                      QLatin1String(Signal), this, SLOT(onBusMessage(QDBusMessage)));
        // Watching the whole name space before the first look at the names:
        // any change after that look arrives as a signal. Qt turns a
        // trailing "*" into the bus's arg0namespace match, which takes the
        // space's name without a final dot.
        m_watcher = new QDBusServiceWatcher(QStringLiteral("org.lumora.QCop*"), m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                &QCopHub::ownerChanged);
    }
}

void QCopHub::ownerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (newOwner.isEmpty())
        m_owned.remove(name);
    else
        m_owned.insert(name);
}

bool QCopHub::hasBus() const
{
    return m_bus.isConnected();
}

QString QCopHub::wireText(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    return text.toUtf8() == bytes ? text : QString::fromLatin1(bytes);
}

void QCopHub::attach(QCopChannel *listener)
{
    QList<QCopChannel *> &list = m_listeners[listener->channel()];
    list.append(listener);
    if (list.size() == 1 && hasBus()) {
        m_bus.interface()->registerService(QCopChannel::busName(listener->channel()),
                                           QDBusConnectionInterface::QueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    }
}

void QCopHub::detach(QCopChannel *listener)
{
    const auto it = m_listeners.find(listener->channel());
    if (it == m_listeners.end())
        return;
    it->removeOne(listener);
    if (!it->isEmpty())
        return;
    m_listeners.erase(it);
    if (hasBus())
        m_bus.interface()->unregisterService(QCopChannel::busName(listener->channel()));
}

bool QCopHub::isRegistered(const QByteArray &channel)
{
    if (m_listeners.contains(channel))
        return true;
    if (!hasBus())
        return false;
    if (!m_ownedKnown) {
        const QDBusReply<QStringList> names = m_bus.interface()->registeredServiceNames();
        if (!names.isValid())
            return false;
        m_owned.clear();
        for (const QString &name : names.value()) {
            if (name.startsWith(QLatin1String(NamePrefix)))
                m_owned.insert(name);
        }
        m_ownedKnown = true;
    }
    // Owner changes the bus has already handed over but the event loop has
    // not delivered yet, such as those of our own (un)registrations.
    QCoreApplication::sendPostedEvents(m_watcher, QEvent::MetaCall);
    return m_owned.contains(QCopChannel::busName(channel));
}

bool QCopHub::send(const QByteArray &channel, const QByteArray &message, const QByteArray &data)
{
    // Local listeners get it from here, later, as other processes do; the copy
    // the bus echoes back to this process is dropped in onBusMessage.
    QPointer<QCopHub> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, channel, message, data] {
            if (self)
                self->enqueue(channel, message, data);
        },
        Qt::QueuedConnection);

    if (!hasBus())
        return true;
    // A bus string ends at a 0 byte: such a text would reach another channel.
    if (channel.contains('\0') || message.contains('\0'))
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(ObjectPath), QLatin1String(Interface), QLatin1String(Signal));
    signal << wireText(channel) << wireText(message) << data;
    return m_bus.send(signal);
}

void QCopHub::deliver(const QByteArray &channel, const QByteArray &message,
                      const QByteArray &data)
{
    const auto it = m_listeners.constFind(channel);
    if (it == m_listeners.constEnd())
        return;
    // A receiver may delete listeners (itself included) while we go through them.
    QList<QPointer<QCopChannel>> targets;
    for (QCopChannel *listener : *it)
        targets.append(listener);
    for (const QPointer<QCopChannel> &listener : targets) {
        if (listener && m_listeners.value(channel).contains(listener.data()))
            emit listener->received(message, data);
    }
}

void QCopHub::onBusMessage(const QDBusMessage &message)
{
    if (message.service() == m_bus.baseService())
        return;
    const QList<QVariant> args = message.arguments();
    if (args.size() != 3 || args.at(0).metaType().id() != QMetaType::QString
        || args.at(1).metaType().id() != QMetaType::QString
        || args.at(2).metaType().id() != QMetaType::QByteArray)
        return;
    const QString channelText = args.at(0).toString();
    const QByteArray name = args.at(1).toString().toUtf8();
    const QByteArray data = args.at(2).toByteArray();

    QList<QByteArray> channels;
    for (auto it = m_listeners.constBegin(); it != m_listeners.constEnd(); ++it) {
        if (wireText(it.key()) == channelText)
            channels.append(it.key());
    }
    for (const QByteArray &channel : channels)
        enqueue(channel, name, data);
}

// A listener that lets pending events run ("processEvents") would otherwise
// get the next message inside its handling of this one, and under a burst the
// nesting would grow with the backlog until the stack runs out. A nested event
// loop is a new level: a dialog opened by a listener still gets its messages.
void QCopHub::enqueue(const QByteArray &channel, const QByteArray &message,
                      const QByteArray &data)
{
    m_queue.push_back({channel, message, data});
    deliverQueue();
    if (!m_queue.empty())
        m_waiting.start();
}

void QCopHub::deliverQueue()
{
    const int level = QThread::currentThread()->loopLevel();
    if (m_deliveringLevels.contains(level))
        return;
    m_deliveringLevels.append(level);
    while (!m_queue.empty()) {
        const Message next = std::move(m_queue.front());
        m_queue.pop_front();
        deliver(next.channel, next.message, next.data);
    }
    m_deliveringLevels.removeLast();
    m_waiting.stop();
}
