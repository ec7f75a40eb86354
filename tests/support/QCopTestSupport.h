#pragma once

// Shared by the tests that watch the bus: the peer process, and a plain bus
// listener that sees every QCop signal without owning a channel name.

#include "platform/bus/QCopChannel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace QCopTest {

struct BusRecord
{
    QString channel;
    QString message;
    QByteArray data;
};

// Sees the QCop signals as they travel on the bus, including this process's own.
class BusSpy : public QObject
{
    Q_OBJECT
public:
    BusSpy()
    {
        QDBusConnection::sessionBus().connect(
            QString(), QStringLiteral("/org/lumora/QCop"), QStringLiteral("org.lumora.QCop"),
            QStringLiteral("message"), this, SLOT(onMessage(QDBusMessage)));
    }
    ~BusSpy() override
    {
        QDBusConnection::sessionBus().disconnect(
            QString(), QStringLiteral("/org/lumora/QCop"), QStringLiteral("org.lumora.QCop"),
            QStringLiteral("message"), this, SLOT(onMessage(QDBusMessage)));
    }

    // Records that came before a marker sent now: every earlier signal of this
    // process has reached the bus and come back once the marker has. Fails
    // the running test when the marker does not come back.
    QList<BusRecord> settled()
    {
        const QString marker = QStringLiteral("marker-%1").arg(++m_markers);
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/lumora/QCop"), QStringLiteral("org.lumora.QCop"),
            QStringLiteral("message"));
        signal << QStringLiteral("Test/Marker") << marker << QByteArray();
        QDBusConnection::sessionBus().send(signal);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            for (qsizetype i = 0; i < records.size(); ++i) {
                if (records.at(i).channel == QLatin1String("Test/Marker")
                    && records.at(i).message == marker) {
                    QList<BusRecord> before;
                    for (const BusRecord &r : records.mid(0, i)) {
                        if (r.channel != QLatin1String("Test/Marker"))
                            before.append(r);
                    }
                    return before;
                }
            }
            QTest::qWait(10);
        }
        // Without the marker nothing is known: a "nothing was sent" check
        // must not pass on a bus that delivers nothing.
        QTest::qFail("the marker never came back from the bus", __FILE__, __LINE__);
        return {};
    }

    QList<BusRecord> records;

private slots:
    void onMessage(const QDBusMessage &message)
    {
        const QList<QVariant> args = message.arguments();
        if (args.size() == 3)
            records.append({args.at(0).toString(), args.at(1).toString(),
                            args.at(2).toByteArray()});
    }

private:
    int m_markers = 0;
};

// The helper program of tests/qcop, run as another process on the same bus.
class Peer
{
public:
    explicit Peer(const QStringList &arguments,
                  const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QCOP_PEER), arguments);
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // The next line the peer printed, "" when none came in time.
    QByteArray nextLine(int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < timeoutMs) {
            if (!m_process.waitForReadyRead(50) && m_process.state() == QProcess::NotRunning)
                break;
        }
        if (!m_process.canReadLine())
            return QByteArray();
        QByteArray line = m_process.readLine();
        line.chop(1);
        return line;
    }
    // A "listen" peer's "ready", and then this process seeing the peer's name
    // on the bus: that news comes as a bus signal, a moment later.
    bool listening(const QByteArray &channel)
    {
        return nextLine() == "ready"
               && QTest::qWaitFor([&] { return QCopChannel::isRegistered(channel); });
    }
    // Lines printed so far, without waiting.
    QByteArray pending()
    {
        m_process.waitForReadyRead(0);
        return m_process.readAll();
    }
    bool finish(int timeoutMs = 5000) { return m_process.waitForFinished(timeoutMs); }
    void closeInput() { m_process.closeWriteChannel(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace QCopTest
