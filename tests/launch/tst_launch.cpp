/*
 * Checks what leaves the program when an application or phone tool is started: bus messages to the
 * launcher, calls on the simulated phone, or shell commands. Before a test row, init() makes a
 * fresh phone root and simulated phone, and cleanup() takes them away again. Bus tests create
 * their spy or listener first, start something through Launcher, and then compare the settled
 * records as text. The shell tests swap in a recorder for the time of the calls.
 */
#include "QCopTestSupport.h"
#include "TestBus.h"
#include "TestFiles.h"

#include "launch/Launcher.h"
#include "launch/PhoneCommands.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/ShellRunner.h"
#include "platform/phone/SimulatedPhone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using QCopTest::BusRecord;
using QCopTest::BusSpy;
using QCopTest::Peer;

namespace {

// The alarm's id without braces and dashes: 32 hex digits for the 16 bytes that travel on the bus.
const QString AlarmHex = QStringLiteral("6aff7618c94048d9ad3b3106d9a884c2");

// Writes the registry snapshot directly, so a row controls its exact bytes without a system
// registry behind it.
void writeRegistry(const QByteArray &bytes)
{
    TestFiles::writeFile(PhoneRoot::path(QStringLiteral("/tmp/AMmenu")), bytes);
}

// Flattens a record to channel, message and hex data, which makes a failed comparison readable. No
// channel is filtered out, so a message sent to the wrong place fails the test as well.
QStringList launchesOf(const QList<BusRecord> &records)
{
    QStringList list;
    for (const BusRecord &r : records)
        list << r.channel + QLatin1Char(' ') + r.message + QLatin1Char(' ')
                    + QString::fromLatin1(r.data.toHex());
    return list;
}

QString launch(const QString &hex)
{
    return QStringLiteral("/AM/Launcher launchApp ") + hex;
}

} // namespace

class TestLaunch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void execTest_data();
    void execTest();
    void alarmReachesLauncherAsSixteenBytes();
    void runExec_data();
    void runExec();
    void registryEntry_data();
    void registryEntry();
    void fixedCommands_data();
    void fixedCommands();

private:
    // Pointers, because the same test object lives through all rows while root and phone must be
    // new for each. init() creates them and cleanup() deletes them.
    QTemporaryDir *m_root = nullptr;
    SimulatedPhone *m_phone = nullptr;
};

void TestLaunch::initTestCase()
{
    TestBus::requirePrivate();
}

void TestLaunch::init()
{
    // A root with a space and a quote shows that paths reach the shell as one word.
    m_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/phone root's-XXXXXX"));
    QVERIFY(m_root->isValid());
    PhoneRoot::setRoot(m_root->path());
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("tmp")));
    m_phone = new SimulatedPhone;
}

// Qt Test calls this after a failed row too, so an early return from a check does not leave the
// root set for the next row.
void TestLaunch::cleanup()
{
    delete m_phone;
    m_phone = nullptr;
    PhoneRoot::setRoot(QString());
    delete m_root;
    m_root = nullptr;
}

void TestLaunch::execTest_data()
{
    // A closing brace anywhere in the text is what decides. "}" and "a}b" pass, while a bare id
    // and "{6aff7618" do not; whether the text is a valid id is not asked.
    QTest::addColumn<QString>("exec");
    QTest::addColumn<bool>("launchable");
    QTest::newRow("braced id") << "{6aff7618-c940-48d9-ad3b-3106d9a884c2}" << true;
    QTest::newRow("braces, no id") << "{x}" << true;
    QTest::newRow("only a closing brace") << "}" << true;
    QTest::newRow("brace in the middle") << "a}b" << true;
    QTest::newRow("bare id") << "6aff7618-c940-48d9-ad3b-3106d9a884c2" << false;
    QTest::newRow("program name") << "/usr/bin/prog" << false;
    QTest::newRow("opening brace only") << "{6aff7618" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLaunch::execTest()
{
    QFETCH(QString, exec);
    QFETCH(bool, launchable);
    QCOMPARE(Launcher::isLaunchable(exec), launchable);
}

void TestLaunch::alarmReachesLauncherAsSixteenBytes()
{
    Peer launcher({QStringLiteral("listen"), QStringLiteral("/AM/Launcher")});
    // The listener has to be ready before the launch, since a message sent earlier would find
    // nobody on the channel.
    QVERIFY(launcher.listening("/AM/Launcher"));
    Launcher(*m_phone).runExec(Launcher::AlarmId);
    QCOMPARE(launcher.nextLine(), QByteArray("launchApp ") + AlarmHex.toLatin1());
    // Nothing is queued for the launcher's channel.
    QVERIFY(QDir(PhoneRoot::path(QStringLiteral("/tmp"))).isEmpty());
}

void TestLaunch::runExec_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("alarm") << Launcher::AlarmId << QStringList{launch(AlarmHex)};
    // "{x}" has its closing brace and so is sent, but it yields no id: the launcher receives 16
    // zero bytes, shown as 32 zeros.
    QTest::newRow("not an id") << "{x}" << QStringList{launch(QString(32, QLatin1Char('0')))};
    // A complete id without its closing brace fails the brace test, so nothing is sent.
    QTest::newRow("no closing brace") << "{6aff7618-c940-48d9-ad3b-3106d9a884c2" << QStringList();
    QTest::newRow("program path") << "/usr/bin/prog" << QStringList();
    QTest::newRow("empty") << "" << QStringList();
}

void TestLaunch::runExec()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, sent);
    // The spy must exist before the launch to see it. The spies in the other bus tests are placed
    // early for the same reason.
    BusSpy bus;
    Launcher(*m_phone).runExec(exec);
    QCOMPARE(launchesOf(bus.settled()), sent);
    QVERIFY(m_phone->calls().isEmpty());
}

void TestLaunch::registryEntry_data()
{
    QTest::addColumn<QByteArray>("registry"); // "<none>": no snapshot at all
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("calls");

    const QByteArray camera = "[6aff7618-c940-48d9-ad3b-3106d9a884c2]\nName = Camera\n"
                              "Type = 4\nAction = TakingPhoto\n";
    QTest::newRow("type 4 runs its action")
        << camera << Launcher::AlarmId << QStringList()
        << QStringList{QStringLiteral("AM_ActionData::invoke(\"TakingPhoto\")")};
    // A type 4 entry without an action is still invoked, with empty text, and is not launched by
    // id instead.
    QTest::newRow("type 4 without action")
        << QByteArray("[6aff7618-c940-48d9-ad3b-3106d9a884c2]\nName = X\nType = 4\n")
        << Launcher::AlarmId << QStringList()
        << QStringList{QStringLiteral("AM_ActionData::invoke(\"\")")};
    QTest::newRow("type 2 by id")
        << QByteArray("[6aff7618-c940-48d9-ad3b-3106d9a884c2]\nName = Alarm\nType = 2\n")
        << Launcher::AlarmId << QStringList{launch(AlarmHex)} << QStringList();
    // The registry knows only the camera entry, so this id is not found and falls back to a plain
    // launch by id, as with a missing registry.
    QTest::newRow("no such entry") << camera << Launcher::RecentCallsId
                                   << QStringList{launch(QStringLiteral(
                                          "ce59717dfb234b7c880025ce613f4042"))}
                                   << QStringList();
    QTest::newRow("registry missing") << QByteArray("<none>") << Launcher::AlarmId
                                      << QStringList{launch(AlarmHex)} << QStringList();
    QTest::newRow("empty exec") << camera << QString() << QStringList() << QStringList();
    // Type 2 goes by id, and "/abc" has no closing brace, so nothing is sent.
    QTest::newRow("no brace, type 2 entry")
        << QByteArray("[abc]\nName = A\nType = 2\n") << QStringLiteral("/abc") << QStringList()
        << QStringList();
}

void TestLaunch::registryEntry()
{
    QFETCH(QByteArray, registry);
    QFETCH(QString, exec);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, calls);
    if (registry != "<none>")
        writeRegistry(registry);
    BusSpy bus;
    Launcher(*m_phone).launchRegistryEntry(exec);
    QCOMPARE(launchesOf(bus.settled()), sent);
    QCOMPARE(m_phone->calls(), calls);
}

void TestLaunch::fixedCommands_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("expected"); // "@" stands for the quoted root
    // The closing quote is part of the row, while the opening one arrives with the "@" replacement
    // below.
    QTest::newRow("camera flash") << 0 << QStringList{"@/ezxlocal/Orvane/usr/bin/cameraflash' &"};
    QTest::newRow("key lock") << 1 << QStringList{"@/ezxlocal/Orvane/usr/bin/keylock' &"};
    QTest::newRow("inbox") << 2 << QStringList{"@/ezxlocal/Orvane/usr/bin/inbox' &"};
    QTest::newRow("window server") << 3
                                   << QStringList{"@/usr/SYSqtapp/windowsserver/windowsserver'&"};
    QTest::newRow("pid file")
        << 4
        << QStringList{"echo \"[LUMORA]\" > @/tmp/pid'",
                       "num=`ps | grep -i \"phone\" | sed -e '/grep/d' | awk '{ print $1 }'`; "
                       "echo \"PID = $num\" >> @/tmp/pid'"};
    QTest::newRow("rockbox") << 5
                             << QStringList{"busybox killall rockboxui.portrait",
                                            "busybox killall rockboxui.landscape"};
    QTest::newRow("bluetooth marker") << 6 << QStringList{"rm @/tmp/BT.on'"};
}

void TestLaunch::fixedCommands()
{
    QFETCH(int, which);
    QFETCH(QStringList, expected);
    RecordingShellRunner shell;
    ShellRunner::setInstance(&shell);
    switch (which) {
    case 0: PhoneCommands::startCameraFlash(); break;
    case 1: PhoneCommands::startKeyLock(); break;
    case 2: PhoneCommands::startInbox(); break;
    case 3: PhoneCommands::startWindowServer(); break;
    case 4: PhoneCommands::writePidHeader(); PhoneCommands::appendPhonePid(); break;
    case 5: PhoneCommands::killRockbox(); break;
    case 6: PhoneCommands::removeBluetoothMarker(); break;
    }
    // Cleared before the comparison, which can leave the function early while the recorder is a
    // local about to go away.
    ShellRunner::setInstance(nullptr);

    // The root as the start of one single-quoted word ("'" inside becomes '\'').
    QString root = m_root->path();
    // A root /tmp/phone root's-ab turns into /tmp/phone root'\''s-ab: the quote closes the word,
    // adds an escaped quote and opens the word again.
    root.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    for (QString &command : expected)
        command.replace(QLatin1Char('@'), QLatin1Char('\'') + root);
    QCOMPARE(shell.commands, expected);
}

// No widgets are involved, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
