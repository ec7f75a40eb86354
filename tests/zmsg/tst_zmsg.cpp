/*
 * Checks where a ZMsg ends up when it is sent: appended to a queue file in the phone root's tmp
 * folder, put on the bus, or handed to a listener. Each test prepares the files and listeners
 * first, sends, and then compares the queue's bytes, a snapshot of the tree, the records seen by
 * BusSpy or the lines a Peer process prints. The helpers turn all of these into plain values that
 * can be compared whole. The tests share only the temporary root, which is made anew for each of
 * them, so none depends on what another left behind.
 */
#include "QCopTestSupport.h"
#include "TestBus.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/files/PhoneRoot.h"
#include "platform/bus/QCopChannel.h"
#include "platform/bus/ZMsg.h"

#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using QCopTest::BusRecord;
using QCopTest::BusSpy;
using QCopTest::Peer;

namespace {

using TestFiles::writeFile;

// The braces and dashes belong to the text form only; launchAppCarriesUuidBytes expects the same
// 32 hex digits in the same order, as 16 bytes.
const QString AlarmId = QStringLiteral("{6aff7618-c940-48d9-ad3b-3106d9a884c2}");

// The exact record the phone's applications read back.
QByteArray record(const QByteArray &channel, const QByteArray &message, const QByteArray &data)
{
    // Layout is length and channel, length and message, length and data. The two names are counted
    // with their closing 0 byte, the data without one: "raise()" has 7 characters and is stored
    // with length 8, while empty data is just a length of 0.
    QByteArray bytes;
    // Highest byte first, whatever the byte order of the machine: a length of 23 becomes 00 00 00
    // 17.
    auto u32 = [&bytes](quint32 v) {
        bytes += char(v >> 24);
        bytes += char(v >> 16);
        bytes += char(v >> 8);
        bytes += char(v);
    };
    u32(quint32(channel.size() + 1));
    bytes += channel + '\0';
    u32(quint32(message.size() + 1));
    bytes += message + '\0';
    u32(quint32(data.size()));
    bytes += data;
    return bytes;
}

// The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
// array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void setAge(const QString &path, int seconds)
{
    // ReadWrite opens the file for changing its time without truncating it, so the queue's
    // contents survive.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Counted from time(), the clock the queue compares with: it is a coarse
    // clock and can lag the precise one by a few milliseconds.
    QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(::time(nullptr)) - seconds),
                             QFileDevice::FileModificationTime));
}

// Every file and folder under a directory, with its contents.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    // Hidden and System bring in dot files, fifos and dangling links, which a plain listing would
    // leave out and a comparison would then miss.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders get an entry as well, so even a new empty folder makes two snapshots differ. The
        // map is sorted by path, so the order in which the iterator finds things does not matter.
        files.insert(path, it.fileInfo().isDir() ? QByteArray("<dir>") : readAll(path));
    }
    return files;
}

// One line per record: channel, message and data in hex, parted by spaces. The second space stays
// when there is no data, which is why expected lines such as "/AM/Launcher launchApp " end in a
// space.
QStringList channelsOf(const QList<BusRecord> &records)
{
    QStringList list;
    for (const BusRecord &r : records)
        list << r.channel + QLatin1Char(' ') + r.message + QLatin1Char(' ')
                    + QString::fromLatin1(r.data.toHex());
    return list;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and again for each row that a
// function ending in _data supplies.
class TestZMsg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void launcherTouchesNoFile();
    void notRunningQueuesOneRecord();
    void twoSendsQueueInOrder();
    void staleQueueEmptiedFirst_data();
    void staleQueueEmptiedFirst();
    void runningApplicationRemovesQueue();
    void localFlagDeliversInProcess();
    void lockHeldElsewhereDropsMessage();
    void unsafeApplicationNames_data();
    void unsafeApplicationNames();
    void unopenableQueueSendsNormally();
    void dotNamesAreOrdinaryQueueFiles_data();
    void dotNamesAreOrdinaryQueueFiles();
    void channelWithZeroByteIsRefused_data();
    void channelWithZeroByteIsRefused();
    void oddQueueFileIsNotWrittenThrough_data();
    void oddQueueFileIsNotWrittenThrough();
    void launchAppCarriesUuidBytes_data();
    void launchAppCarriesUuidBytes();
    void eachSendDeliversDataSoFar();
    void destroyedWithoutSendIsLost();

private:
    // Without a name this gives the tmp folder itself. The path depends on the root set in init(),
    // so ask for it inside a test and do not keep it across tests.
    QString tmp(const QString &name = QString()) const
    {
        return PhoneRoot::path(QStringLiteral("/tmp/") + name);
    }

    // Owned by the fixture: made in init() and deleted in cleanup(), which also removes the
    // directory from disk.
    QTemporaryDir *m_root = nullptr;
};

void TestZMsg::initTestCase()
{
    TestBus::requirePrivate();
}

void TestZMsg::init()
{
    m_root = new QTemporaryDir;
    QVERIFY(m_root->isValid());
    PhoneRoot::setRoot(m_root->path());
    // A new temporary directory is empty. Without tmp no queue file could be created, the very
    // case unopenableQueueSendsNormally sets up by removing it.
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("tmp")));
}

void TestZMsg::cleanup()
{
    // The root is reset first, so that it never names a directory that is already gone.
    PhoneRoot::setRoot(QString());
    delete m_root;
    m_root = nullptr;
}

void TestZMsg::launcherTouchesNoFile()
{
    BusSpy bus;
    const QMap<QString, QByteArray> before = snapshot(m_root->path());
    {
        ZMsg msg("/AM/Launcher", "launchApp");
        msg.send();
    }
    QCOMPARE(channelsOf(bus.settled()), QStringList{QStringLiteral("/AM/Launcher launchApp ")});
    QCOMPARE(snapshot(m_root->path()), before);
}

void TestZMsg::notRunningQueuesOneRecord()
{
    BusSpy bus;
    ZMsg msg("EZX/Application/addrbk", "raise()");
    msg.send();

    // Spelled out by hand rather than built with record(), so a mistake in that helper cannot hide
    // here. The size is 4 + 23 + 4 + 8 + 4 = 43 bytes.
    const QByteArray expected = QByteArray::fromHex(
        "00000017" "455a582f4170706c69636174696f6e2f61646472626b" "00"
        "00000008" "726169736528" "29" "00"
        "00000000");
    QCOMPARE(expected.size(), 43);
    QCOMPARE(readAll(tmp(QStringLiteral("qcop-msg-addrbk"))).toHex(), expected.toHex());
    QVERIFY(bus.settled().isEmpty());
}

void TestZMsg::twoSendsQueueInOrder()
{
    {
        // The first message is destroyed before the second is made, so the second has to append to
        // a file that already holds a record.
        ZMsg first("EZX/Application/SDL", "first");
        PhoneData::writeInt32(first, 1);
        first.send();
    }
    {
        ZMsg second("EZX/Application/SDL", "second");
        second.send();
    }
    QCOMPARE(readAll(tmp(QStringLiteral("qcop-msg-SDL"))).toHex(),
             (record("EZX/Application/SDL", "first", QByteArray::fromHex("00000001"))
              + record("EZX/Application/SDL", "second", QByteArray()))
                 .toHex());
}

void TestZMsg::staleQueueEmptiedFirst_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("kept");
    // Time passing during the test only makes a file older, so 61 s cannot slip back under the
    // limit, and 30 s leaves a slow run plenty of room.
    QTest::newRow("written 61 s ago") << 61 << false;
    QTest::newRow("written an hour ago") << 3600 << false;
    QTest::newRow("written 30 s ago") << 30 << true;
}

void TestZMsg::staleQueueEmptiedFirst()
{
    QFETCH(int, age);
    QFETCH(bool, kept);
    const QString path = tmp(QStringLiteral("qcop-msg-addrbk"));
    const QByteArray old = record("EZX/Application/addrbk", "old()", "xyz");
    writeFile(path, old);
    // Must follow writeFile, since writing sets the modification time to now.
    setAge(path, age);

    ZMsg msg("EZX/Application/addrbk", "new()");
    msg.send();
    const QByteArray fresh = record("EZX/Application/addrbk", "new()", QByteArray());
    QCOMPARE(readAll(path).toHex(), ((kept ? old : QByteArray()) + fresh).toHex());
}

void TestZMsg::runningApplicationRemovesQueue()
{
    const QString path = tmp(QStringLiteral("qcop-msg-addrbk"));
    writeFile(path, record("EZX/Application/addrbk", "old()", QByteArray()));
    Peer peer({QStringLiteral("listen"), QStringLiteral("EZX/Application/addrbk")});
    // The peer has to be listening before the send; otherwise the application would count as not
    // running and the message would be queued.
    QVERIFY(peer.listening("EZX/Application/addrbk"));

    {
        ZMsg msg("EZX/Application/addrbk", "raise()");
        PhoneData::writeInt32(msg, 0x1004);
        msg.send();
    }
    // The first line printed is already the new message, so the queued "old()" was not replayed
    // ahead of it.
    QCOMPARE(peer.nextLine(), QByteArray("raise() 00001004"));
    QVERIFY(!QFile::exists(path));
}

void TestZMsg::localFlagDeliversInProcess()
{
    const QString path = tmp(QStringLiteral("qcop-msg-Lumora"));
    writeFile(path, record("EZX/Application/Lumora", "old()", QByteArray()));
    QCopChannel listener("EZX/Application/Lumora");
    QSignalSpy spy(&listener, &QCopChannel::received);
    BusSpy bus;

    ZMsg msg("EZX/Application/Lumora", "UPDATE_MUSIC", true);
    msg.send();
    // No event loop has run since send(), so the listener was called from within it. The count is
    // checked again after the bus has settled, to catch a second delivery by that way.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("UPDATE_MUSIC"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(bus.settled().isEmpty());
    QCOMPARE(spy.count(), 1);
}

void TestZMsg::lockHeldElsewhereDropsMessage()
{
    const QString path = tmp(QStringLiteral("qcop-msg-addrbk"));
    const QByteArray old = record("EZX/Application/addrbk", "old()", QByteArray());
    writeFile(path, old);
    // Old enough to be emptied as stale, so unchanged contents show that without the lock the
    // queue is neither emptied nor appended to.
    setAge(path, 3600);
    Peer locker({QStringLiteral("lock"), path});
    QCOMPARE(locker.nextLine(), QByteArray("locked"));
    BusSpy bus;

    ZMsg msg("EZX/Application/addrbk", "raise()");
    msg.send();
    // Returned while the other process still holds the lock: it did not wait.
    QVERIFY(locker.running());
    QCOMPARE(readAll(path).toHex(), old.toHex());
    // A held lock loses the message, unlike a queue that cannot be opened, where it goes out on
    // the bus.
    QVERIFY(bus.settled().isEmpty());
    locker.closeInput();
    QVERIFY(locker.finish());
}

void TestZMsg::unsafeApplicationNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QStringList>("folders");
    // The folders make each unchecked path openable, so a missing check shows.
    QTest::newRow("parent") << QByteArray("../x") << QStringList{QStringLiteral("tmp/qcop-msg-..")};
    // Here the path would be tmp/qcop-msg-/../../x, which climbs out of tmp to a file x in the
    // root. In the first row it would be a file x inside the folder "qcop-msg-..".
    QTest::newRow("up and out") << QByteArray("/../../x") << QStringList{QStringLiteral("tmp/qcop-msg-")};
    QTest::newRow("sub folder") << QByteArray("a/b") << QStringList{QStringLiteral("tmp/qcop-msg-a")};
}

void TestZMsg::unsafeApplicationNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QStringList, folders);
    for (const QString &folder : folders)
        QVERIFY(QDir(m_root->path()).mkpath(folder));
    // Taken after the folders are made, so that they are not counted as a change.
    const QMap<QString, QByteArray> before = snapshot(m_root->path());
    const QByteArray channel = "EZX/Application/" + name;
    BusSpy bus;

    ZMsg msg(channel, "raise()");
    msg.send();
    QCOMPARE(snapshot(m_root->path()), before);
    QCOMPARE(channelsOf(bus.settled()),
             QStringList{QString::fromLatin1(channel) + QStringLiteral(" raise() ")});
}

void TestZMsg::unopenableQueueSendsNormally()
{
    QVERIFY(QDir(tmp()).removeRecursively());
    BusSpy bus;
    ZMsg msg("EZX/Application/addrbk", "raise()");
    msg.send();
    QCOMPARE(channelsOf(bus.settled()),
             QStringList{QStringLiteral("EZX/Application/addrbk raise() ")});
    // The missing folder must not be created just to hold a queue.
    QVERIFY(!QFileInfo::exists(tmp()));
}

void TestZMsg::dotNamesAreOrdinaryQueueFiles_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("dot") << QByteArray(".");
    QTest::newRow("dot dot") << QByteArray("..");
}

// "/tmp/qcop-msg-", "/tmp/qcop-msg-." and "/tmp/qcop-msg-.." are plain names in /tmp.
void TestZMsg::dotNamesAreOrdinaryQueueFiles()
{
    QFETCH(QByteArray, name);
    const QByteArray channel = "EZX/Application/" + name;
    BusSpy bus;
    ZMsg msg(channel, "raise()");
    msg.send();
    QCOMPARE(readAll(tmp(QStringLiteral("qcop-msg-") + QString::fromLatin1(name))).toHex(),
             record(channel, "raise()", QByteArray()).toHex());
    // The listing must hold this one name and nothing else. The filter drops only the real "." and
    // ".." entries, not names that merely end in dots.
    QCOMPARE(QDir(tmp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("qcop-msg-") + QString::fromLatin1(name)});
    QVERIFY(bus.settled().isEmpty());
}

void TestZMsg::channelWithZeroByteIsRefused_data()
{
    QTest::addColumn<QByteArray>("channel");
    // The size is given because a constructor without it would stop at the 0 byte: 22 characters,
    // the 0 and 4 more make 27.
    QTest::newRow("queued channel") << QByteArray("EZX/Application/addrbk\0evil", 27);
    QTest::newRow("plain channel") << QByteArray("/AM/Launcher\0x", 14);
}

// Cut at its 0 byte, the name is another application's: the message is
// neither queued (in that application's file) nor sent.
void TestZMsg::channelWithZeroByteIsRefused()
{
    QFETCH(QByteArray, channel);
    const QString path = tmp(QStringLiteral("qcop-msg-addrbk"));
    // With a queue already there, an append, a removal or an emptying would each show in the
    // snapshot.
    writeFile(path, record("EZX/Application/addrbk", "old()", QByteArray()));
    const QMap<QString, QByteArray> before = snapshot(m_root->path());
    BusSpy bus;
    ZMsg msg(channel, "raise()");
    msg.send();
    QCOMPARE(snapshot(m_root->path()), before);
    QVERIFY(bus.settled().isEmpty());
}

void TestZMsg::oddQueueFileIsNotWrittenThrough_data()
{
    QTest::addColumn<QString>("atQueue");
    QTest::newRow("link to a file outside") << "link";
    QTest::newRow("link to nothing") << "dangling";
    QTest::newRow("second name of a file outside") << "hard link";
    QTest::newRow("fifo without reader") << "fifo";
    QTest::newRow("fifo with reader") << "fifo+reader";
}

// Another user's trap in /tmp: the queue file is never followed, written or
// emptied through; the message goes out as if there were no queue.
void TestZMsg::oddQueueFileIsNotWrittenThrough()
{
    QFETCH(QString, atQueue);
    const QString outside = m_root->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    const QString precious = outside + QStringLiteral("/precious");
    writeFile(precious, "precious\n");
    // Old enough to be emptied as a stale queue.
    setAge(precious, 3600);
    const QString path = tmp(QStringLiteral("qcop-msg-addrbk"));
    const QByteArray native = QFile::encodeName(path);
    int reader = -1;
    if (atQueue == QLatin1String("link")) {
        QVERIFY(QFile::link(precious, path));
    } else if (atQueue == QLatin1String("dangling")) {
        QVERIFY(QFile::link(outside + QStringLiteral("/new"), path));
    } else if (atQueue == QLatin1String("hard link")) {
        QCOMPARE(::link(QFile::encodeName(precious).constData(), native.constData()), 0);
    } else {
        // Opening a fifo for writing without blocking fails while nobody reads it but succeeds
        // once there is a reader, so the two rows take different ways through the open.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        if (atQueue.endsWith(QLatin1String("reader")))
            reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
    }
    BusSpy bus;
    ZMsg msg("EZX/Application/addrbk", "raise()");
    msg.send();
    // Closed only after the send, so that the fifo has its reader throughout.
    if (reader >= 0)
        ::close(reader);
    QCOMPARE(readAll(precious), QByteArray("precious\n"));
    // Writing through the dangling link would have created "new" beside the precious file, which
    // the check of its contents alone would not notice.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("precious")});
    QCOMPARE(channelsOf(bus.settled()),
             QStringList{QStringLiteral("EZX/Application/addrbk raise() ")});
}

void TestZMsg::launchAppCarriesUuidBytes_data()
{
    // Both ways of writing the id must give the same bytes, so the two rows share one expected
    // line.
    QTest::addColumn<bool>("qtOperator");
    QTest::newRow("phone writer") << false;
    QTest::newRow("stream operator") << true;
}

void TestZMsg::launchAppCarriesUuidBytes()
{
    QFETCH(bool, qtOperator);
    Peer launcher({QStringLiteral("listen"), QStringLiteral("/AM/Launcher")});
    QVERIFY(launcher.listening("/AM/Launcher"));
    {
        ZMsg msg("/AM/Launcher", "launchApp");
        if (qtOperator)
            msg << QUuid(AlarmId);
        else
            PhoneData::writeUuid(msg, QUuid(AlarmId));
        msg.send();
    }
    QCOMPARE(launcher.nextLine(), QByteArray("launchApp 6aff7618c94048d9ad3b3106d9a884c2"));
}

void TestZMsg::eachSendDeliversDataSoFar()
{
    Peer peer({QStringLiteral("listen"), QStringLiteral("UNS/Server")});
    QVERIFY(peer.listening("UNS/Server"));
    ZMsg msg("UNS/Server", "removeItem(int,int)");
    PhoneData::writeInt32(msg, 0);
    msg.send();
    // Sending does not clear the data: the second message carries both integers, 8 bytes, where
    // the first carried 4.
    PhoneData::writeInt32(msg, 0);
    msg.send();
    QCOMPARE(peer.nextLine(), QByteArray("removeItem(int,int) 00000000"));
    QCOMPARE(peer.nextLine(), QByteArray("removeItem(int,int) 0000000000000000"));
}

void TestZMsg::destroyedWithoutSendIsLost()
{
    BusSpy bus;
    const QMap<QString, QByteArray> before = snapshot(m_root->path());
    {
        // One message for the bus and one for a queue file, both with data written, go out of
        // scope unsent; the checks follow their destruction.
        ZMsg launch("/AM/Launcher", "launchApp");
        PhoneData::writeUuid(launch, QUuid(AlarmId));
        ZMsg queued("EZX/Application/addrbk", "raise()");
        queued << qint32(1);
    }
    QVERIFY(bus.settled().isEmpty());
    QCOMPARE(snapshot(m_root->path()), before);
}

// Guiless gives the tests an event loop without needing a display. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZMsg)
#include "tst_zmsg.moc"
