/*
 * Tests the simulated phone, the reader of theme icons and the shell runner on files in a
 * temporary phone root. init() makes a new root for each test, so no state, theme or marker
 * carries over. The state tests change values through one object or through the static setState()
 * and read them through an object that did not make the change, with the state file as the link
 * between them. The icon tests lay out a theme with setTheme() and writePng() before they ask for
 * an icon. The shell test needs a child process, because a refusal ends the process that asked.
 */
#include "platform/files/PhoneRoot.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/ShellRunner.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

class TestServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stateIsSharedThroughTheStateFile();
    void settersChangeWhatQueriesReport_data();
    void settersChangeWhatQueriesReport();
    void everyCallIsRecorded();
    void bluetoothOnLeavesTheMarker();
    void imeiQueryFailsWhenUnknown();
    void hostShellRefusedInTests();

    void iconComesFromTheCurrentTheme();
    void iconFollowsAChangedFileAndTheme();
    void missingIconIsNull();

private:
    void writePng(const QString &phonePath, QColor colour, int size = 16);
    void setTheme(const QString &folder);

    // Renewed by init(), so a test's folder stays on disk until the next init() or the end of the
    // test object; cleanup() only unsets it as the root.
    QScopedPointer<QTemporaryDir> m_root;
};

void TestServices::init()
{
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    PhoneRoot::setRoot(m_root->path());
}

void TestServices::cleanup()
{
    PhoneRoot::setRoot(QString());
}

void TestServices::writePng(const QString &phonePath, QColor colour, int size)
{
    const QString path = PhoneRoot::path(phonePath);
    // QImage::save() does not create folders, and a fresh root has none.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

void TestServices::setTheme(const QString &folder)
{
    const QString file = PhoneRoot::path("/ezxlocal/download/appwrite/setup/ezx_theme.cfg");
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The temporary store ends with this statement; the icon tests count on the setting being in
    // the file by then.
    ZConfig(file).writeEntry("THEME_GROUP_LOG", "CurrentSkin", folder);
}

void TestServices::stateIsSharedThroughTheStateFile()
{
    SimulatedPhone desktopSide;
    // Nothing has been written to the fresh root yet, so this is the value reported for a state
    // that is not set.
    QCOMPARE(desktopSide.sliderStatus(), 0);
    // The control command writes the state from another process.
    SimulatedPhone::setState(SimulatedPhone::State::Slider, "1");
    SimulatedPhone::setState(SimulatedPhone::State::InCall, "1");
    // The same object answered 0 above, so a 1 shows that it reads again instead of keeping its
    // first answer.
    QCOMPARE(desktopSide.sliderStatus(), 1);
    QCOMPARE(desktopSide.phoneInCall(), 1);
    QVERIFY(QFile::exists(SimulatedPhone::stateFile()));
    QVERIFY(SimulatedPhone::stateFile().startsWith(m_root->path()));
}

// Every row expects all three values, so a setter that also changes one of the other two fails.
void TestServices::settersChangeWhatQueriesReport_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("airplane");
    QTest::addColumn<int>("alert");
    QTest::addColumn<int>("keypad");

    QTest::newRow("airplane on") << "airplane on" << 1 << 0 << 0;
    QTest::newRow("airplane off") << "airplane off" << 0 << 0 << 0;
    QTest::newRow("alert style 3") << "alert 3" << 0 << 3 << 0;
    QTest::newRow("lock keypad") << "lock" << 0 << 0 << 1;
    QTest::newRow("lock then unlock") << "unlock" << 0 << 0 << 0;
}

void TestServices::settersChangeWhatQueriesReport()
{
    QFETCH(QString, action);
    QFETCH(int, airplane);
    QFETCH(int, alert);
    QFETCH(int, keypad);

    SimulatedPhone phone;
    if (action == "airplane on")
        phone.setAirplaneMode(true);
    else if (action == "airplane off") {
        // Switched on first, because off is what a fresh phone reports: a setter that ignores
        // false would otherwise pass.
        phone.setAirplaneMode(true);
        phone.setAirplaneMode(false);
    } else if (action == "alert 3")
        phone.setActiveAlertStyle(3);
    else if (action == "lock")
        phone.lockKeyboard();
    else if (action == "unlock") {
        phone.lockKeyboard();
        phone.unlockKeyboard();
    }
    // A second object, so the values must have gone through the shared state and not through
    // members of phone.
    SimulatedPhone other;
    QCOMPARE(other.isAirplaneModeOn(), airplane);
    QCOMPARE(other.alertStyle(), alert);
    QCOMPARE(other.keypadLockStatus(), keypad);
}

void TestServices::everyCallIsRecorded()
{
    SimulatedPhone phone;
    QSignalSpy spy(&phone, &SimulatedPhone::called);
    phone.makeCall("*#06#");
    phone.invokeAction("TakingPhoto");
    phone.mediaNext();
    phone.showMainMenu();
    // In order of the calls. makeCall() was given one argument above, yet the record has a second
    // one, 0.
    const QStringList expected = {
        "PHONE_VoiceCallSender::makeCall(\"*#06#\", 0)",
        "AM_ActionData::invoke(\"TakingPhoto\")",
        "IDLE_MediaPlayer_Client::sendNextCmd()",
        "AM_MainMenuInterface::ShowMainMenu()",
    };
    QCOMPARE(phone.calls(), expected);
    QCOMPARE(spy.count(), expected.size());
    QCOMPARE(spy.last().at(0).toString(), expected.last());
    // Queries change nothing and are not platform actions.
    phone.sliderStatus();
    QCOMPARE(phone.calls().size(), expected.size());
}

void TestServices::bluetoothOnLeavesTheMarker()
{
    SimulatedPhone phone;
    const QString marker = PhoneRoot::path("/tmp/BT.on");
    // The root is fresh, so a file found afterwards comes from the call.
    QVERIFY(!QFile::exists(marker));
    phone.bluetoothPowerOn();
    QVERIFY(QFileInfo(marker).isFile());
}

void TestServices::imeiQueryFailsWhenUnknown()
{
    SimulatedPhone phone;
    // Starts with other content to show that a failed query empties the argument. A result of 0
    // means success.
    QByteArray imei = "junk";
    QVERIFY(phone.imei(imei) != 0);
    QVERIFY(imei.isEmpty());
    SimulatedPhone::setState(SimulatedPhone::State::Imei, "350000123456789");
    QCOMPARE(phone.imei(imei), 0);
    QCOMPARE(imei, QByteArray("350000123456789"));
}

// The test surroundings forbid the host's shell: a phone command that reaches
// the real runner there ends the test program before anything runs.
void TestServices::hostShellRefusedInTests()
{
    QTemporaryDir dir;
    const QString marker = dir.path() + QStringLiteral("/ran");
    const QString command = QStringLiteral("touch ") + ShellRunner::quote(marker);
    // The refusal is an abort, so it has to happen in a child or it would end this test program
    // too.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child's last words would read as this test's own.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // Set after the fork, so it changes only the child's copy of the environment.
        qputenv(SystemShellRunner::NoHostShellVariable, "1");
        // Must not return. If it does, the child exits with 0 and the check for a signal below
        // fails.
        SystemShellRunner().run(command);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, qPrintable(QString::number(status)));
    // The command would have created this file, so its absence shows that the abort came before
    // the shell ran.
    QVERIFY(!QFile::exists(marker));
}

void TestServices::iconComesFromTheCurrentTheme()
{
    setTheme("/usr/theme/Blue");
    writePng("/usr/theme/Blue/bluetooth_std.png", Qt::blue, 16);
    // The same icon name in a theme that is not chosen, and written last, so neither the name nor
    // the newest file is enough to find the right one.
    writePng("/usr/theme/Red/bluetooth_std.png", Qt::red, 16);
    const QPixmap icon = RES_ICON_Reader().getIcon("bluetooth_std", false);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.toImage().pixelColor(4, 4), QColor(Qt::blue));
}

void TestServices::iconFollowsAChangedFileAndTheme()
{
    setTheme("/usr/theme/Blue");
    writePng("/usr/theme/Blue/lock.png", Qt::blue, 16);
    // One reader for the whole test, so an icon it keeps from an earlier call has to be noticed as
    // outdated.
    RES_ICON_Reader reader;
    QCOMPARE(reader.getIcon("lock").size(), QSize(16, 16));
    // Same size, same second: the new picture must still be seen.
    writePng("/usr/theme/Blue/lock.png", Qt::green, 16);
    QCOMPARE(reader.getIcon("lock").toImage().pixelColor(4, 4), QColor(Qt::green));
    // Only the theme setting changes for the reader: the blue theme's file still exists and would
    // still load.
    writePng("/usr/theme/Red/lock.png", Qt::red, 16);
    setTheme("/usr/theme/Red");
    QCOMPARE(reader.getIcon("lock").toImage().pixelColor(4, 4), QColor(Qt::red));
}

void TestServices::missingIconIsNull()
{
    setTheme("/usr/theme/Blue");
    QVERIFY(RES_ICON_Reader().getIcon("nothing").isNull());
    QVERIFY(RES_ICON_Reader().getIcon("").isNull());
    // No theme settings at all.
    QFile::remove(PhoneRoot::path("/ezxlocal/download/appwrite/setup/ezx_theme.cfg"));
    QVERIFY(RES_ICON_Reader().getIcon("lock").isNull());
}

// The icons are QPixmaps, which need an application with a GUI.
QTEST_MAIN(TestServices)
#include "tst_services.moc"
