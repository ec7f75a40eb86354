/*
 * Checks that messages sent on a named channel reach the listeners in this process and in others,
 * and that phone payloads are written and read byte for byte. For the cross-process cases a second
 * program, driven through Peer, listens or sends and prints lines that the test waits for, while
 * BusSpy records what passes over the bus. A signal is not kept for late listeners, so a test
 * waits for the peer's "ready" before sending to it. Arrivals from the bus need this process's
 * event loop, hence the QTRY_ checks. The payload tests run PhoneData writers into a byte array
 * and compare hex, or feed bytes to PayloadReader and look at its values and ok().
 */
#include "QCopTestSupport.h"
#include "TestBus.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/bus/QCopChannel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using QCopTest::BusSpy;
using QCopTest::Peer;

namespace {

// A channel no other test of this run uses.
QByteArray uniqueChannel(const char *name)
{
    // The counter separates channels within one run, the process id separates runs that share a
    // bus: the third call in process 4711 with "reach" gives "Test/reach/4711/3".
    static int counter = 0;
    return QByteArray("Test/") + name + '/' + QByteArray::number(QCoreApplication::applicationPid())
        + '/' + QByteArray::number(++counter);
}

// Asks the bus daemon who owns the name, so a test can set the bus's own view beside the answer of
// QCopChannel::isRegistered(). interface() needs a connected session bus.
bool busHasOwner(const QByteArray &channel)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QCopChannel::busName(channel));
}

// Takes a plain function pointer, so only lambdas without captures can be passed. The stream
// writes straight into the array, which is therefore complete as soon as the writer returns.
QByteArray written(void (*write)(QDataStream &))
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

} // namespace

// QTest runs the private slots in the order declared here. A slot with a partner ending in _data
// runs once for each row which that partner adds.
class TestQCop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void busName_data();
    void busName();

    void registeredWhileAnotherProcessListens();
    void sharedRegistrationReleasedByLastListener();
    void sendReachesAnotherProcess_data();
    void sendReachesAnotherProcess();
    void receivesFromAnotherProcess();
    void ownMessageDeliveredOnce();
    void oneDeliveryPerListener();
    void sendLocallyStaysInProcess();
    void listenerDeletedWhileDelivering();
    void handlingNeverNests();
    void nestedLoopStillReceives();
    void malformedBusSignalIgnored();
    void withoutBusEverythingStaysLocal();

    void writersProducePhoneBytes_data();
    void writersProducePhoneBytes();
    void readerReadsWhatWritersWrote();
    void readerRejectsBadPayloads_data();
    void readerRejectsBadPayloads();
    void readerReadsKeyMessage();
};

void TestQCop::initTestCase()
{
    // QTest calls this once ahead of the first test, so the demand on the bus is made before any
    // channel exists.
    TestBus::requirePrivate();
}

void TestQCop::busName_data()
{
    // The rule behind the rows: a fixed prefix ending in "c", then the channel with letters and
    // digits kept and other bytes turned into "_" and two lower-case hex digits. "/" is byte 0x2f,
    // so "/AM" becomes "_2fAM".
    QTest::addColumn<QByteArray>("channel");
    QTest::addColumn<QString>("name");
    QTest::newRow("launcher") << QByteArray("/AM/Launcher")
                              << QStringLiteral("org.lumora.QCop.c_2fAM_2fLauncher");
    QTest::newRow("application") << QByteArray("EZX/Application/addrbk")
                                 << QStringLiteral("org.lumora.QCop.cEZX_2fApplication_2faddrbk");
    QTest::newRow("notices") << QByteArray("UNS/Server")
                             << QStringLiteral("org.lumora.QCop.cUNS_2fServer");
    // D-Bus forbids a digit at the start of an element in such a name; the "c" in front makes "9x"
    // acceptable.
    QTest::newRow("leading digit") << QByteArray("9x") << QStringLiteral("org.lumora.QCop.c9x");
    // "_" itself is escaped, or "a_2f" and "a/" would share a name.
    QTest::newRow("underscore") << QByteArray("a_2f") << QStringLiteral("org.lumora.QCop.ca_5f2f");
    // The escape works on single bytes: 0xe9 alone is not valid UTF-8, yet it still gets a name of
    // its own.
    QTest::newRow("latin-1 byte") << QByteArray("caf\xe9") << QStringLiteral("org.lumora.QCop.ccaf_e9");
    // Without the "c" the name would end in a dot, and D-Bus allows no empty element.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("org.lumora.QCop.c");
}

void TestQCop::busName()
{
    QFETCH(QByteArray, channel);
    QFETCH(QString, name);
    QCOMPARE(QCopChannel::busName(channel), name);
}

void TestQCop::registeredWhileAnotherProcessListens()
{
    const QByteArray channel = uniqueChannel("registered");
    // This process never listens on the channel, so a later true can only come from what the bus
    // knows about the peer.
    QVERIFY(!QCopChannel::isRegistered(channel));

    Peer peer({QStringLiteral("listen"), QString::fromLatin1(channel)});
    QCOMPARE(peer.nextLine(), QByteArray("ready"));
    QTRY_VERIFY(QCopChannel::isRegistered(channel));

    QVERIFY(QCopChannel::send(channel, "quit"));
    // The peer prints the message, a space and the data in hex. With no data the line still ends
    // in the space.
    QCOMPARE(peer.nextLine(), QByteArray("quit "));
    QVERIFY(peer.finish());
    // The name goes when the peer's connection to the bus ends. The test polls, as the bus may
    // notice that a little after the process has finished.
    QTRY_VERIFY(!QCopChannel::isRegistered(channel));
}

void TestQCop::sharedRegistrationReleasedByLastListener()
{
    const QByteArray channel = uniqueChannel("shared");
    // Both listeners share one bus name. The checks below do not wait, so the name must be asked
    // for within the constructor and given up within the destructor of the last listener.
    auto *first = new QCopChannel(channel);
    auto *second = new QCopChannel(channel);
    QVERIFY(busHasOwner(channel));

    delete first;
    // Had the first destructor released the name, other programs would take the channel for
    // unheard while the second listener still lives.
    QVERIFY(busHasOwner(channel));
    QVERIFY(QCopChannel::isRegistered(channel));

    delete second;
    QVERIFY(!busHasOwner(channel));
    QVERIFY(!QCopChannel::isRegistered(channel));
}

void TestQCop::sendReachesAnotherProcess_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("no data") << QByteArray("raise()") << QByteArray();
    // Two big-endian ints, 0x1004 and 0. The zero bytes show that the data travels with its length
    // and is not cut like a C string.
    QTest::newRow("zero bytes inside") << QByteArray("keyMsg(int,int)")
                                       << QByteArray::fromHex("0000100400000000");
    // The message holds two-byte UTF-8 characters, which must arrive unchanged. The data byte 0xff
    // is not valid UTF-8, so it would be damaged if data were sent as text.
    QTest::newRow("utf-8 message") << QByteArray("gr\xc3\xbc\xc3\x9f") << QByteArray("\xff", 1);
}

void TestQCop::sendReachesAnotherProcess()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, data);
    const QByteArray channel = uniqueChannel("reach");
    Peer peer({QStringLiteral("listen"), QString::fromLatin1(channel)});
    // A message sent before the peer listens would be lost, and the next nextLine() would wait for
    // it in vain.
    QCOMPARE(peer.nextLine(), QByteArray("ready"));

    QVERIFY(QCopChannel::send(channel, message, data));
    // For the row "zero bytes inside" this line is "keyMsg(int,int) 0000100400000000".
    QCOMPARE(peer.nextLine(), message + ' ' + data.toHex());
    QVERIFY(QCopChannel::send(channel, "quit"));
    QCOMPARE(peer.nextLine(), QByteArray("quit "));
}

void TestQCop::receivesFromAnotherProcess()
{
    const QByteArray channel = uniqueChannel("receive");
    QCopChannel listener(channel);
    QSignalSpy spy(&listener, &QCopChannel::received);

    // The peer decodes the last argument from hex, so eight raw bytes go over the bus, not sixteen
    // characters.
    Peer peer({QStringLiteral("send"), QString::fromLatin1(channel), QStringLiteral("addItem(int,...)"),
               QStringLiteral("0000000000000001")});
    // The peer prints "sent" after a round trip to the bus, so the signal has left it by now. It
    // still has to be taken in by our event loop, which the next check runs.
    QCOMPARE(peer.nextLine(), QByteArray("sent"));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("addItem(int,...)"));
    QCOMPARE(spy.at(0).at(1).toByteArray(), QByteArray::fromHex("0000000000000001"));
}

// A process that sends on a channel it also listens to meets its message twice, once directly and
// once as the bus's copy. The listener must see only one of them. The peer's ack serves as the
// sign that the copy has had time to come back.
void TestQCop::ownMessageDeliveredOnce()
{
    const QByteArray channel = uniqueChannel("own");
    const QByteArray ackChannel = uniqueChannel("ack");
    QCopChannel listener(channel);
    QCopChannel acks(ackChannel);
    QSignalSpy received(&listener, &QCopChannel::received);
    QSignalSpy acked(&acks, &QCopChannel::received);
    BusSpy bus;

    Peer peer({QStringLiteral("listen"), QString::fromLatin1(channel), QString::fromLatin1(ackChannel)});
    QCOMPARE(peer.nextLine(), QByteArray("ready"));

    QVERIFY(QCopChannel::send(channel, "hello()", "x"));
    // 78 is the hex code of "x".
    QCOMPARE(peer.nextLine(), QByteArray("hello() 78"));
    // The peer answered after the bus had handed the message back to us too.
    QTRY_COMPARE(acked.count(), 1);
    // Runs what is still queued after the ack, so that a second delivery would show in the count
    // below.
    QCoreApplication::processEvents();
    QCOMPARE(received.count(), 1);
    // The bus did return our own signal, so the single delivery is not luck.
    QVERIFY(std::any_of(bus.records.cbegin(), bus.records.cend(), [&](const QCopTest::BusRecord &r) {
        return r.channel == QString::fromLatin1(channel) && r.message == QLatin1String("hello()");
    }));
}

void TestQCop::oneDeliveryPerListener()
{
    const QByteArray channel = uniqueChannel("each");
    QCopChannel first(channel);
    QCopChannel second(channel);
    QCopChannel other(uniqueChannel("other"));
    QSignalSpy firstSpy(&first, &QCopChannel::received);
    QSignalSpy secondSpy(&second, &QCopChannel::received);
    QSignalSpy otherSpy(&other, &QCopChannel::received);
    BusSpy bus;

    QVERIFY(QCopChannel::send(channel, "one()", QByteArray()));
    // One send puts one signal on the bus, however many listeners this process has on the channel.
    QCOMPARE(bus.settled().size(), 1);
    QTRY_COMPARE(firstSpy.count(), 1);
    QTRY_COMPARE(secondSpy.count(), 1);
    // QTRY_COMPARE stops at the first match and would miss a duplicate that comes later. This wait
    // gives one time to arrive before the counts are taken again.
    QTest::qWait(50);
    QCOMPARE(firstSpy.count(), 1);
    QCOMPARE(secondSpy.count(), 1);
    QCOMPARE(otherSpy.count(), 0);
    QCOMPARE(firstSpy.at(0).at(0).toByteArray(), QByteArray("one()"));
}

void TestQCop::sendLocallyStaysInProcess()
{
    const QByteArray channel = uniqueChannel("local");
    QCopChannel listener(channel);
    QSignalSpy spy(&listener, &QCopChannel::received);
    BusSpy bus;

    // The length is given because the data starts with a zero byte, where a C string would end.
    QVERIFY(QCopChannel::sendLocally(channel, "LCDOn", QByteArray("\0\1", 2)));
    // No event loop has run since the call, so sendLocally() must deliver before it returns.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toByteArray(), QByteArray("\0\1", 2));
    QVERIFY(bus.settled().isEmpty());
    // Counted again after the spy has settled, to show that nothing came back by way of the bus.
    QCOMPARE(spy.count(), 1);
}

void TestQCop::listenerDeletedWhileDelivering()
{
    const QByteArray channel = uniqueChannel("delete");
    auto *first = new QCopChannel(channel);
    // QPointer turns null when the object is deleted, so the test can see the deletion without
    // touching freed memory.
    QPointer<QCopChannel> second = new QCopChannel(channel);
    int firstCalls = 0;
    int secondCalls = 0;
    // The first listener deletes the second in the middle of a delivery to both. The delivery must
    // go on without calling the deleted one. This relies on listeners being served in the order
    // they were created; otherwise secondCalls would already be 1.
    connect(first, &QCopChannel::received, this, [&] {
        ++firstCalls;
        delete second.data();
    });
    connect(second, &QCopChannel::received, this, [&] { ++secondCalls; });

    QCopChannel::sendLocally(channel, "m", QByteArray());
    QCOMPARE(firstCalls, 1);
    QCOMPARE(secondCalls, 0);
    QVERIFY(second.isNull());
    delete first;
    // The deletion during delivery must also have been counted, or the channel would stay
    // registered with no listener left.
    QVERIFY(!QCopChannel::isRegistered(channel));
}

// A listener that lets pending events run while it handles a message gets
// the next message after it, not inside it: a burst from another program
// neither nests nor changes order.
void TestQCop::handlingNeverNests()
{
    const QByteArray channel = uniqueChannel("burst");
    // A connection of its own makes the messages come in over the bus, as those of another program
    // do.
    QDBusConnection sender = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                           QStringLiteral("burst-sender"));
    QVERIFY(sender.isConnected());
    QCopChannel listener(channel);
    // depth is the number of handlers running at this moment, deepest the highest it has been. A
    // final value of 1 means no handler ran inside another.
    int depth = 0;
    int deepest = 0;
    QList<int> order;
    connect(&listener, &QCopChannel::received, this, [&](const QByteArray &, const QByteArray &data) {
        deepest = qMax(deepest, ++depth);
        // Posts an event first, as a label's repaint request does.
        QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);
        // The number is noted only after pending events have run. If message 1 were handled in
        // here while 0 is still being handled, depth would reach 2 and the order would start 1, 0.
        QCoreApplication::processEvents();
        order << data.toInt();
        --depth;
    });
    QList<int> sent;
    for (int n = 0; n < 300; ++n) {
        // Built by hand, because QCopChannel::send() would go out on this process's usual
        // connection. The arguments are channel, message and data, in that order.
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/lumora/QCop"), QStringLiteral("org.lumora.QCop"),
            QStringLiteral("message"));
        signal << QString::fromLatin1(channel) << QStringLiteral("m") << QByteArray::number(n);
        QVERIFY(sender.send(signal));
        sent << n;
    }
    // A backlog, as when the listener is busy: the messages arrive meanwhile.
    QThread::msleep(300);
    // Waits for the number of messages only; their order is compared once all 300 are in.
    QTRY_COMPARE(order.size(), sent.size());
    QDBusConnection::disconnectFromBus(QStringLiteral("burst-sender"));
    QCOMPARE(order, sent);
    QCOMPARE(deepest, 1);
}

// A dialog opened while a message is handled runs a loop of its own, and
// messages still reach it there, also those that came just before it opened.
void TestQCop::nestedLoopStillReceives()
{
    const QByteArray channel = uniqueChannel("nested");
    QCopChannel listener(channel);
    QList<QByteArray> seen;
    bool answeredInside = false;
    connect(&listener, &QCopChannel::received, this, [&](const QByteArray &message) {
        seen << message;
        // Only "open" starts the dialog; "early" and "late" are just noted, so the dialog is not
        // opened again from inside itself.
        if (message != "open")
            return;
        // Two cases are covered: "early" has already been taken from the bus and held back when
        // the dialog starts, "late" is sent with no event processing before the dialog's loop.
        QCopChannel::send(channel, "early");
        QCoreApplication::processEvents(); // takes "early" in, not to be handled here
        QCopChannel::send(channel, "late");
        QEventLoop dialog;
        // Ends the dialog after five seconds if nothing arrives, so that a failure shows as a
        // failed check and not as a hang.
        QTimer::singleShot(5000, &dialog, &QEventLoop::quit);
        QTimer poll;
        connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (seen.contains("late"))
                dialog.quit();
        });
        poll.start(1);
        dialog.exec();
        // Noted while the "open" handler is still running. If the messages came only after it
        // returned, the list would look the same and this flag alone would tell the difference.
        answeredInside = seen.contains("late");
    });
    QCopChannel::send(channel, "open");
    QTRY_COMPARE(seen, (QList<QByteArray>{"open", "early", "late"}));
    QVERIFY(answeredInside);
}

void TestQCop::malformedBusSignalIgnored()
{
    const QByteArray channel = uniqueChannel("malformed");
    QCopChannel listener(channel);
    QSignalSpy spy(&listener, &QCopChannel::received);
    // Another connection, as gdbus or dbus-send would be.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                          QStringLiteral("malformed-sender"));
    QVERIFY(other.isConnected());
    // Sends any argument list under the path, interface and name that the listener expects, so
    // that only the arguments can be at fault.
    auto emitSignal = [&](const QVariantList &args) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/lumora/QCop"), QStringLiteral("org.lumora.QCop"),
            QStringLiteral("message"));
        signal.setArguments(args);
        QVERIFY(other.send(signal));
    };
    const QString text = QString::fromLatin1(channel);
    // Three signals, each wrong in one way: message and data are absent, the data is text and not
    // bytes, the message is a number and not text.
    emitSignal({text});
    emitSignal({text, QStringLiteral("m"), QStringLiteral("not bytes")});
    emitSignal({text, 42, QByteArray()});
    // Sent last on the same connection, and the bus keeps that order. Once this one has arrived
    // the three before it have been dealt with, so a count of 1 proves they were dropped.
    emitSignal({text, QStringLiteral("good()"), QByteArray("ok")});

    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("good()"));
    QCOMPARE(spy.at(0).at(1).toByteArray(), QByteArray("ok"));
    QDBusConnection::disconnectFromBus(QStringLiteral("malformed-sender"));
}

void TestQCop::withoutBusEverythingStaysLocal()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The address names a socket in a new, empty folder, so connecting must fail. A child process
    // is used because the variable is read when a process connects, and this one is connected
    // already.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
    Peer peer({QStringLiteral("alone"), QStringLiteral("UNS/Server")}, env);
    // No bus and no listener at first; then the peer's own listener makes the channel registered,
    // and a normal send still reaches it, once.
    QCOMPARE(peer.nextLine(), QByteArray("bus=0 before=0 after=1 delivered=1"));
    QVERIFY(peer.finish());
    QCOMPARE(peer.process().exitCode(), 0);
}

void TestQCop::writersProducePhoneBytes_data()
{
    // The writer travels as void *, a type QVariant knows, and is cast back to its exact type
    // before the call.
    QTest::addColumn<void *>("write");
    QTest::addColumn<QByteArray>("hex");
    auto row = [](const char *name, void (*write)(QDataStream &), const char *hex) {
        QTest::newRow(name) << reinterpret_cast<void *>(write) << QByteArray(hex);
    };
    // The length counts the closing zero: seven characters and the zero give 8.
    row("cstring", [](QDataStream &s) { PhoneData::writeCString(s, "raise()"); },
        "0000000872616973652829" "00");
    // Even an empty C string has its closing zero, so the length is 1 and never 0.
    row("cstring empty", [](QDataStream &s) { PhoneData::writeCString(s, QByteArray()); },
        "0000000100");
    // The text ends at the first zero, as it would in C: "ab" and the zero give length 3, and "c"
    // is left out.
    row("cstring stops at 0", [](QDataStream &s) { PhoneData::writeCString(s, QByteArray("ab\0c", 4)); },
        "00000003616200");
    // Raw bytes have no closing zero, and a zero inside them does not end them.
    row("bytes", [](QDataStream &s) { PhoneData::writeBytes(s, QByteArray("\0\xff", 2)); },
        "0000000200ff");
    row("bytes null", [](QDataStream &s) { PhoneData::writeBytes(s, QByteArray()); }, "00000000");
    row("int32", [](QDataStream &s) { PhoneData::writeInt32(s, -2); }, "fffffffe");
    // The length of a string counts bytes, not characters: two UTF-16 units, 00e9 and 0041, make
    // 4.
    row("string", [](QDataStream &s) { PhoneData::writeString(s, QStringLiteral("\u00e9A")); },
        "0000000400e90041");
    // A null string is marked by ffffffff, whereas the null byte array above is written as length
    // 0.
    row("string null", [](QDataStream &s) { PhoneData::writeString(s, QString()); }, "ffffffff");
    // Sixteen bytes with no length in front, in the order in which the text form shows them.
    row("uuid", [](QDataStream &s) {
        PhoneData::writeUuid(s, QUuid(QStringLiteral("{6aff7618-c940-48d9-ad3b-3106d9a884c2}")));
    }, "6aff7618c94048d9ad3b3106d9a884c2");
    // The phone reads big-endian whatever the stream was set to.
    row("little-endian stream", [](QDataStream &s) {
        s.setByteOrder(QDataStream::LittleEndian);
        // Following the stream's setting would give 04100000 here; the expected bytes begin
        // 00001004.
        PhoneData::writeInt32(s, 0x1004);
        PhoneData::writeUuid(s, QUuid(QStringLiteral("{6aff7618-c940-48d9-ad3b-3106d9a884c2}")));
    }, "000010046aff7618c94048d9ad3b3106d9a884c2");
}

void TestQCop::writersProducePhoneBytes()
{
    QFETCH(void *, write);
    QFETCH(QByteArray, hex);
    QCOMPARE(written(reinterpret_cast<void (*)(QDataStream &)>(write)).toHex(), hex);
}

void TestQCop::readerReadsWhatWritersWrote()
{
    const QUuid id(QStringLiteral("{ba63e2ca-089c-4a95-8e13-81522eed47a0}"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The bytes carry no type marks, so the reads below must come in exactly this order.
        PhoneData::writeInt32(out, -7);
        PhoneData::writeCString(out, "EZX/Application/addrbk");
        // The literal is a zero byte followed by the letter x, two bytes in all.
        PhoneData::writeBytes(out, QByteArray("\0x", 2));
        PhoneData::writeString(out, QStringLiteral("K\u00f6ln"));
        // A null string and an empty one are written one after the other, as the reader must tell
        // them apart.
        PhoneData::writeString(out, QString());
        PhoneData::writeString(out, QLatin1String(""));
        PhoneData::writeUuid(out, id);
    }
    PayloadReader in(bytes);
    QCOMPARE(in.readInt32(), -7);
    QCOMPARE(in.readCString(), QByteArray("EZX/Application/addrbk"));
    QCOMPARE(in.readBytes(), QByteArray("\0x", 2));
    QCOMPARE(in.readString(), QStringLiteral("K\u00f6ln"));
    QVERIFY(in.readString().isNull());
    const QString empty = in.readString();
    QVERIFY(!empty.isNull());
    QVERIFY(empty.isEmpty());
    QCOMPARE(in.readUuid(), id);
    QVERIFY(in.ok());
    // Nothing is left over, so the reads together took exactly as many bytes as the writers wrote.
    QVERIFY(in.atEnd());

    // Qt's own writer marks a null array with 0xffffffff; that is not an error.
    PayloadReader nullBytes(QByteArray::fromHex("ffffffff00000005"));
    QVERIFY(nullBytes.readBytes().isNull());
    // The null mark takes only its own four bytes, so this read starts at 00000005.
    QCOMPARE(nullBytes.readInt32(), 5);
    QVERIFY(nullBytes.ok());
}

void TestQCop::readerRejectsBadPayloads_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("fields");
    // fields: i int32, c C string, b bytes, s string, u uuid
    QTest::newRow("empty int") << QByteArray() << QStringLiteral("i");
    QTest::newRow("three bytes int") << QByteArray::fromHex("000010") << QStringLiteral("i");
    // The first int reads well as 0x1004; the second finds no bytes and must set the failure.
    QTest::newRow("second int missing") << QByteArray::fromHex("00001004") << QStringLiteral("ii");
    QTest::newRow("empty cstring") << QByteArray() << QStringLiteral("c");
    // The length says 5, but only four bytes follow, though the last of them is a closing zero.
    QTest::newRow("cstring short") << QByteArray::fromHex("0000000561626300") << QStringLiteral("c");
    QTest::newRow("cstring huge length") << QByteArray::fromHex("7fffffff6162") << QStringLiteral("c");
    // For bytes and strings this value means null. A C string has no such form, so here it is an
    // error.
    QTest::newRow("cstring all ones") << QByteArray::fromHex("ffffffff") << QStringLiteral("c");
    // One below the null mark: it must count as a length, and one byte cannot satisfy it.
    QTest::newRow("bytes huge length") << QByteArray::fromHex("fffffffe00") << QStringLiteral("b");
    QTest::newRow("bytes one short") << QByteArray::fromHex("00000003aabb") << QStringLiteral("b");
    QTest::newRow("bytes length cut") << QByteArray::fromHex("0000") << QStringLiteral("b");
    // All three bytes are there, but UTF-16 units take two bytes each, so an odd length is an
    // error by itself.
    QTest::newRow("string odd length") << QByteArray::fromHex("00000003004100") << QStringLiteral("s");
    // This length is even and passes that rule; only the comparison with the two bytes left can
    // refuse it.
    QTest::newRow("string huge length") << QByteArray::fromHex("7ffffffe0041") << QStringLiteral("s");
    QTest::newRow("uuid fifteen bytes") << QByteArray(15, '\x11') << QStringLiteral("u");
    QTest::newRow("empty uuid") << QByteArray() << QStringLiteral("u");
}

void TestQCop::readerRejectsBadPayloads()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, fields);
    PayloadReader in(payload);
    // Each letter stands for one read. The state is looked at after the last one, so an earlier
    // read may succeed, as in the row "second int missing".
    for (const QChar field : fields) {
        switch (field.toLatin1()) {
        case 'i': in.readInt32(); break;
        case 'c': in.readCString(); break;
        case 'b': in.readBytes(); break;
        case 's': in.readString(); break;
        case 'u': in.readUuid(); break;
        }
    }
    QVERIFY(!in.ok());
    // Once failed, later reads give defaults even where bytes are left.
    QCOMPARE(in.readInt32(), 0);
    QVERIFY(in.readCString().isNull());
    QVERIFY(in.readBytes().isNull());
    QVERIFY(in.readString().isNull());
    QVERIFY(in.readUuid().isNull());
    // The reads after the failure must not clear it, so a caller may read all fields and check
    // ok() once at the end.
    QVERIFY(!in.ok());
}

void TestQCop::readerReadsKeyMessage()
{
    // "/hardkey/bc" keyMsg(int,int): key code, then event kind.
    PayloadReader in(QByteArray::fromHex("0000103000000001"));
    QCOMPARE(in.readInt32(), 0x1030);
    QCOMPARE(in.readInt32(), 1);
    QVERIFY(in.ok());
    QVERIFY(in.atEnd());
    // "UNS/Server" addItem(int,...): what follows the two ints is not read.
    PayloadReader notice(QByteArray::fromHex("0000000300000000deadbeef"));
    QCOMPARE(notice.readInt32(), 3);
    QCOMPARE(notice.readInt32(), 0);
    QVERIFY(notice.ok());
    // Stopping early is no error: deadbeef is still unread and ok() stays true. A caller that
    // wants the whole payload used up has to ask atEnd().
    QCOMPARE(notice.remaining(), 4);
}

// Creates a QCoreApplication, which gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestQCop)
#include "tst_qcop.moc"
