/*
 * Tests a phone simulator and its control program in two ways. Some tests start the built programs
 * as child processes on a throw-away copy of the demo phone and judge them by exit code, printed
 * lines, dumped JSON elements and the saved picture. The others build the same parts inside this
 * process and drive them with key events and bus messages. Those share process-wide state: the
 * phone root, the shell runner and the application's key hook. Each test that sets one of these
 * puts it back, because the next test runs in the same process.
 */
#include "KeyRecorder.h"
#include "ProgramRun.h"
#include "QCopTestSupport.h"
#include "TestBus.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/files/PhoneRoot.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "sim/Control.h"
#include "sim/KeyNames.h"
#include "sim/KeyScript.h"
#include "sim/MessageText.h"
#include "sim/NumberedPicture.h"
#include "app/ScreenX.h"
#include "launch/PhoneCommands.h"
#include "platform/application/ZApplication.h"
#include "platform/phone/Clock.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "sim/PhoneKeypad.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/SimulatedPhone.h"
#include "sim/HeldKeys.h"
#include "sim/KeyHelp.h"
#include "sim/PhonePrograms.h"
#include "sim/PhoneScreen.h"
#include "sim/PhoneSide.h"
#include "sim/PhoneSystemFiles.h"
#include "sim/SimRoot.h"
#include "sim/SimScreen.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZLabel.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWidget>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <sys/file.h>
#include <unistd.h>

namespace {

// The two directory macros are string literals from the build, so each path is joined at compile
// time. The programs under test are the freshly built ones, never ones found on PATH, and
// initTestCase checks that both exist before a test relies on them.
const QString Simulator = QStringLiteral(LUMORA_BINARY_DIR "/lumora-sim");
const QString ControlProgram = QStringLiteral(LUMORA_BINARY_DIR "/lumoractl");
const QString DemoPhone = QStringLiteral(LUMORA_SOURCE_DIR "/data/demo-phone");
const QString Backup = QStringLiteral(LUMORA_SOURCE_DIR "/data/ezxlumobackup.cfg");
// The path is relative to a phone root: it starts with a slash and is always appended to a root,
// as in root + SettingsFile. Used alone it would name a place on the host.
const QString SettingsFile = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_lumora.cfg");

// Starts from the environment of the test run, so the private bus address and PATH carry over to
// the child. The phone root variable is taken out because lumoractl falls back on it: a value left
// in a developer's shell would send messages to another phone. controlFindsPhoneRoot puts it back
// on purpose.
QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("LUMORA_PHONE_ROOT"));
    return env;
}

using ProgramRun::Run;

// Runs a program to its end and hands back its exit code and both outputs. It suits runs that stop
// by themselves; a simulator that has to stay up while other programs talk to it goes through
// RunningSim instead.
Run runProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &env = offscreen())
{
    return ProgramRun::run(program, arguments, env);
}

// A simulator running in the background, its output read as it prints.
struct RunningSim
{
    QProcess process;
    // Grows for the whole life of the run and is never cleared. waitFor searches all of it, so a
    // text that was printed before the call counts as found at once, and two waits for the same
    // text do not wait for two printings.
    QString out;

    // A failed QVERIFY returns from the test function at once, so this destructor is what ends the
    // simulator on such a path. Waiting after the kill makes sure the process is gone, with its
    // channels on the bus, before the next test starts its own.
    ~RunningSim()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Starts it and waits until it is ready for keys and messages.
    bool start(const QStringList &arguments, const QProcessEnvironment &env = offscreen())
    {
        // The environment has to be set before start; QProcess hands it over when the child is
        // created, and a later change would not reach it.
        process.setProcessEnvironment(env);
        process.start(Simulator, arguments);
        return process.waitForStarted() && waitFor(QStringLiteral("Ready"));
    }
    // Reads standard output in slices of at most 200 ms until the text shows, the process ends or
    // 60 s have passed. The deadline bounds a hang, and the check of the state ends the wait early
    // when the simulator dies. Callers print out when this returns false.
    bool waitFor(const QString &text)
    {
        QDeadlineTimer deadline(60000);
        while (!out.contains(text) && !deadline.hasExpired()
               && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            out += QString::fromLocal8Bit(process.readAllStandardOutput());
        }
        // Standard error is fetched only when the text is missing, so that the failure message
        // shows why the program stopped. The search after it covers this part too, which means a
        // text printed on standard error also counts as found.
        if (!out.contains(text))
            out += QString::fromLocal8Bit(process.readAllStandardError());
        return out.contains(text);
    }
    // The phone it runs on, as it says at start.
    QString root() const
    {
        // Cuts the rest of the line after the label: from "Phone root: /run/x/phone-7\nReady" the
        // result is "/run/x/phone-7". The line must already be in out, so this is called after
        // start has returned; without it the result is a null string.
        const QLatin1String label("Phone root: ");
        const int at = out.indexOf(label);
        return at < 0 ? QString() : out.mid(at + label.size()).section(QLatin1Char('\n'), 0, 0);
    }
    // Ends it as Ctrl+C would; true when it quit by itself.
    bool stop()
    {
        // terminate asks the process to quit (SIGTERM on Unix) rather than ending it, so its own
        // clean-up runs. The result is false after 30 s without an end, and also when the process
        // had already finished before the call.
        process.terminate();
        return process.waitForFinished(30000);
    }
};

// The desktop's dumped elements by name.
QHash<QString, QJsonObject> desktopElements(const QString &out)
{
    // Picks the JSON lines out of mixed output: a line that does not begin with a brace is some
    // other message. Elements of popups carry another window name and are left out, so
    // contains("optionsMenu") tells of the desktop's own list only. Should a name come twice the
    // later line wins; dumpGivesEachElementOnce is the test that rules this out.
    QHash<QString, QJsonObject> elements;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('{')))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.value(QStringLiteral("window")).toString() == QLatin1String("ScreenX"))
            elements.insert(object.value(QStringLiteral("name")).toString(), object);
    }
    return elements;
}

// Builds the expected bytes of one record in a queue file: the channel, the message and then the
// data, which is empty here. The queue tests compare whole files with it, so the order of the
// three writes is part of what is checked.
QByteArray queueRecord(const QByteArray &channel, const QByteArray &message)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    PhoneData::writeCString(out, channel);
    PhoneData::writeCString(out, message);
    PhoneData::writeBytes(out, QByteArray());
    return bytes;
}

// Programs that leave a mark when anything runs them: the phone's own tools
// under the phone root and, first on PATH, the host tools the desktop's
// command lines name. A played command never touches any of them.
struct HostTraps
{
    QString marks;
    QString bin;

    // Has to run before the code under test, and its result has to be checked: with a trap
    // missing, an empty marks folder would prove nothing. That is why it gives up at the first
    // trap it cannot write.
    bool install(const QString &base, const QString &root)
    {
        marks = base + QStringLiteral("/marks");
        bin = base + QStringLiteral("/bin");
        if (!QDir().mkpath(marks) || !QDir().mkpath(bin))
            return false;
        const QStringList phoneTools = {"/ezxlocal/Orvane/usr/bin/keylock",
                                        "/ezxlocal/Orvane/usr/bin/cameraflash",
                                        "/ezxlocal/Orvane/usr/bin/inbox",
                                        "/usr/SYSqtapp/windowsserver/windowsserver",
                                        "/usr/SYSqtapp/systemsetup/themesetup"};
        for (const QString &tool : phoneTools) {
            if (!trap(root + tool))
                return false;
        }
        // These go into bin rather than under the phone root, since a shell finds them by bare
        // name through PATH. touch and basename, which the trap script itself needs, are not among
        // them, so they are still found further along PATH.
        for (const char *tool : {"busybox", "ps", "grep", "sed", "awk", "cp", "rm", "killall"}) {
            if (!trap(bin + QLatin1Char('/') + QLatin1String(tool)))
                return false;
        }
        return true;
    }

    // Writes a small shell script at the path, replacing a program the phone copy may have there.
    // The script creates a file named after itself in marks: bin/ps leaves marks/ps. The folder is
    // made first because opening a file does not create it, and the execute permission is set last
    // because a new file does not have it.
    bool trap(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("#!/bin/sh\ntouch '" + marks.toLocal8Bit() + "/'\"$(basename \"$0\")\"\n");
        file.close();
        return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Takes the environment by value, so the caller's copy is unchanged. Putting bin before the
    // old PATH makes the traps win over the real tools while everything else is still found.
    QProcessEnvironment environment(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        return env;
    }

    QStringList left() const { return QDir(marks).entryList(QDir::Files); }
};

// The placeholder for a file that cannot be opened differs from an empty result, so a comparison
// fails with a readable text instead of mistaking a missing file for an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

using PhoneCheck = bool (*)();

} // namespace

// QTest stores column values in variants, so the function pointer needs a metatype, declared
// outside the unnamed namespace. As a plain function pointer it takes only lambdas that capture
// nothing, which is why the checks in the table read the phone through PhoneRoot and not through
// local variables.
Q_DECLARE_METATYPE(PhoneCheck)

class TestSim : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before the other slots and skips them all when it fails. A slot whose name
    // ends in _data is not a test: it fills the table for the slot of the same name, which then
    // runs once for each row.
    void initTestCase();

    void screenshotFollowsLayout_data();
    void screenshotFollowsLayout();
    void keysReachDesktopAndPopups();
    void dumpGivesEachElementOnce_data();
    void dumpGivesEachElementOnce();
    void screenShowsWindowsAsStacked();
    void readmeKeySequences_data();
    void readmeKeySequences();
    void badOptionsAreRefused_data();
    void badOptionsAreRefused();
    void controlReachesRunningSimulator();
    void simulatorsKeepTheirOwnPhones();

    void controlCommands_data();
    void controlCommands();
    void controlWithoutSimulator_data();
    void controlWithoutSimulator();
    void controlQueuesForStoppedApplication();
    void controlFindsPhoneRoot_data();
    void controlFindsPhoneRoot();
    void controlSaysWhatBecameOfQueuedMessage_data();
    void controlSaysWhatBecameOfQueuedMessage();
    void controlEncodesArguments_data();
    void controlEncodesArguments();
    void controlRefusesBadArguments_data();
    void controlRefusesBadArguments();
    void rockboxPaths_data();
    void rockboxPaths();
    void messageTexts_data();
    void messageTexts();

    void keyScripts_data();
    void keyScripts();
    void badKeyScripts_data();
    void badKeyScripts();
    void keyScriptEvents_data();
    void keyScriptEvents();
    void xKeyNamesGiveTheSameKeys_data();
    void xKeyNamesGiveTheSameKeys();
    void wrongKeyNameListsValidNames();
    void helpListsOptionsAndKeys();
    void heldKeysAreTimedBySimulator_data();
    void heldKeysAreTimedBySimulator();
    void heldKeysFollowThePhysicalKey_data();
    void heldKeysFollowThePhysicalKey();

    void stillClockHoldsTheScreen_data();
    void stillClockHoldsTheScreen();
    void runEndsWithWhatWasAsked_data();
    void runEndsWithWhatWasAsked();
    void picturesAreNumberedNeverReplaced();

    void launchNamesApplication();
    void copyKeepsLinks();
    void demoPhoneHasNoLinkToHost();
    void kernelFilesArePlayed();

    void phoneProgramsArePlayed_data();
    void phoneProgramsArePlayed();
    void killallEndsSimulatedProgram();
    void themeSetupSwitchesTheme();
    void simulatorRunsNothingOnHost();
    void voiceKeyIsOnlyBroadcast();
    void halfTypedUnlockGoesWithItsPrompt();
    void automaticLockWaitsForUnlockCombination();
    void phoneShowsItsResults_data();
    void phoneShowsItsResults();
    void displayOffDarkensUntilKeyOrDisplayOn();
    void phoneBoxesWearTheTheme_data();
    void phoneBoxesWearTheTheme();
    void phoneEventsShowOnThePhone_data();
    void phoneEventsShowOnThePhone();
    void screenshotWaitsForTheSlide();

private:
    // A fresh copy of the demo phone with the desktop's settings file in place.
    bool makePhone(QTemporaryDir &dir);
    // Runs one command of the desktop on the simulated phone's programs; the
    // lines they print.
    static QStringList play(const std::function<void()> &commands);
};

void TestSim::initTestCase()
{
    // Checked first so that a missing build shows up once, with the path, instead of as an odd
    // failure in every test that starts a program.
    QVERIFY2(QFileInfo(Simulator).isExecutable(), qPrintable(Simulator));
    QVERIFY2(QFileInfo(ControlProgram).isExecutable(), qPrintable(ControlProgram));
    // The simulators started here own the phone's channels on this bus.
    TestBus::requirePrivate();
}

// The copy always lands in the "phone" folder of the given directory, and callers build that same
// path themselves. The directory object must outlive the use of the phone, as its destructor
// deletes the tree. Tests may change the copy freely because the demo phone in the source tree is
// only read.
bool TestSim::makePhone(QTemporaryDir &dir)
{
    QString error;
    const QString root = dir.path() + QStringLiteral("/phone");
    if (!SimRoot::copyTree(DemoPhone, root, &error)) {
        qWarning() << error;
        return false;
    }
    const QString settings = root + SettingsFile;
    // QFile::copy neither overwrites nor creates folders: the demo phone must have the setup
    // folder but not this file, or makePhone fails. The permissions are set because a copy takes
    // over those of its source, and a read-only source tree would leave settings the desktop could
    // not save.
    return QFile::copy(Backup, settings)
           && QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner);
}

void TestSim::screenshotFollowsLayout_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("sysInfo");
    QTest::addColumn<QPoint>("date");
    QTest::addColumn<QPoint>("time");

    // Content-area places with a 30-pixel soft-key bar (S); notes take 24 pixels.
    QTest::newRow("up, notes") << "Up" << "Yes" << "No" << QPoint(8, 218) << QPoint(130, 218);
    // Without notes the texts stand at 242; the 24 pixels of the notes lift them to 242 - 24 = 218
    // in the row above. With system information on, the same step puts the time at 218 over the
    // date at 242, both in the right column at x 130. With the bar at the bottom the texts start
    // at 30 from the top instead.
    QTest::newRow("up") << "Up" << "No" << "No" << QPoint(8, 242) << QPoint(130, 242);
    QTest::newRow("up, system info")
        << "Up" << "No" << "Yes" << QPoint(130, 242) << QPoint(130, 218);
    QTest::newRow("down, notes") << "Down" << "Yes" << "No" << QPoint(8, 30) << QPoint(130, 30);
}

// The picture and the dump come from one run at a fixed moment: the picture
// has the window's size, the dumped elements sit where the layout puts them,
// and the wallpaper shows where no element is.
void TestSim::screenshotFollowsLayout()
{
    QFETCH(QString, bar);
    QFETCH(QString, notes);
    QFETCH(QString, sysInfo);
    QFETCH(QPoint, date);
    QFETCH(QPoint, time);

    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");
    {
        // The settings are written and flushed in a block of their own, so the object is gone and
        // the file complete before the simulator, a separate process, reads it.
        ZConfig settings(root + SettingsFile);
        settings.writeEntry(QStringLiteral("AM"), QStringLiteral("BarPosition"), bar);
        settings.writeEntry(QStringLiteral("AM"), QStringLiteral("Notes"), notes);
        settings.writeEntry(QStringLiteral("AM"), QStringLiteral("SysInfo"), sysInfo);
        settings.writeEntry(QStringLiteral("AM"), QStringLiteral("Clock"), "Digital");
        settings.writeEntry(QStringLiteral("AM"), QStringLiteral("Date"), "Yes");
        QVERIFY(settings.flush());
    }
    const QString png = dir.path() + QStringLiteral("/screen.png");
    // No --quit-after is needed: asked for a picture and a dump, a headless run ends by itself.
    // The clock option pins the date and time labels so that their text can be compared.
    const Run run = runProgram(Simulator, {QStringLiteral("--root"), root,
                                           QStringLiteral("--clock"),
                                           QStringLiteral("2024-03-05 12:05:10"),
                                           QStringLiteral("--screenshot"), png,
                                           QStringLiteral("--dump")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    const QHash<QString, QJsonObject> elements = desktopElements(run.out);
    QVERIFY2(elements.contains(QStringLiteral("header")), qPrintable(run.out));
    QVERIFY(elements.contains(QStringLiteral("softKeyBar")));
    const QJsonObject header = elements.value(QStringLiteral("header"));
    const QJsonObject softKeys = elements.value(QStringLiteral("softKeyBar"));
    const int headerHeight = header.value(QStringLiteral("h")).toInt();
    const int softKeyHeight = softKeys.value(QStringLiteral("h")).toInt();
    // The phone's 240 x 320 screen: header and soft keys over it, the
    // content area (the dump's coordinates) between them.
    QCOMPARE(header.value(QStringLiteral("y")).toInt(), -headerHeight);
    QCOMPARE(softKeyHeight, 30);
    // The header's y is minus its own height, so y 0 of the dump is the first row below the
    // header. With a header of 20 pixels the soft keys start at 320 - 20 - 30 = 270 in these
    // coordinates, which is row 290 of the picture.
    QCOMPARE(softKeys.value(QStringLiteral("y")).toInt(), 320 - headerHeight - softKeyHeight);

    const QImage image(png);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(240, 320));

    // The bar's icons stand in the content area; a bottom bar right above
    // the soft keys (A = 280 - S - H, 30-pixel icons).
    for (int n = 1; n <= 5; ++n) {
        // The icon names count from 1 to 5. A missing icon gives an empty object, whose "visible"
        // reads as false, so the check also catches an element that was not dumped at all.
        const QJsonObject icon = elements.value(QStringLiteral("iconImages[%1]").arg(n));
        QVERIFY2(icon.value(QStringLiteral("visible")).toBool(), qPrintable(run.out));
        const int iconTop = icon.value(QStringLiteral("y")).toInt();
        if (bar == QLatin1String("Down"))
            QCOMPARE(iconTop, 280 - softKeyHeight - headerHeight);
        // Holds for both bar positions: no icon may reach into the soft keys. With a header of 20
        // and a bottom bar the icons start at 280 - 30 - 20 = 230 and end at 260, above the limit
        // of 270.
        QVERIFY(iconTop + 30 <= 320 - headerHeight - softKeyHeight);
    }

    // An element that is missing reads as place (0, 0), since absent JSON values become 0. The
    // visibility checks that come before the comparisons tell such a case apart from a label that
    // stands in the wrong place.
    const auto placeOf = [&](const QString &name) {
        const QJsonObject e = elements.value(name);
        return QPoint(e.value(QStringLiteral("x")).toInt(), e.value(QStringLiteral("y")).toInt());
    };
    QVERIFY(elements.value(QStringLiteral("dateLabel")).value(QStringLiteral("visible")).toBool());
    QVERIFY(elements.value(QStringLiteral("timeLabel")).value(QStringLiteral("visible")).toBool());
    QCOMPARE(placeOf(QStringLiteral("dateLabel")), date);
    QCOMPARE(placeOf(QStringLiteral("timeLabel")), time);
    QVERIFY2(elements.value(QStringLiteral("timeLabel"))
                 .value(QStringLiteral("text"))
                 .toString()
                 .contains(QLatin1String("12:05")),
             qPrintable(elements.value(QStringLiteral("timeLabel")).value("text").toString()));

    // The dump joins the two soft-key labels with a bar, as in "Menu|Main Menu". Only their
    // presence is checked here, not the wording.
    const QStringList keyTexts =
        softKeys.value(QStringLiteral("text")).toString().split(QLatin1Char('|'));
    QCOMPARE(keyTexts.size(), 2);
    QVERIFY(!keyTexts.at(0).isEmpty());
    QVERIFY(!keyTexts.at(1).isEmpty());

    // A band of the content area between the icon bar and the texts holds
    // only wallpaper: a picture, not a flat fill.
    const int top = headerHeight + (bar == QLatin1String("Up") ? 90 : 120);
    // Samples every second pixel of an 80-row band, 40 rows of 120 pixels each, and counts
    // distinct colours. A flat fill would give one colour. The band starts lower for a bottom bar
    // because the texts then stand at the top of the content area.
    QSet<QRgb> colours;
    for (int y = top; y < top + 80; y += 2) {
        for (int x = 0; x < 240; x += 2)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
}

// Keys go to the desktop and then to the popup they open: the left soft key
// opens the options menu, Down and Return choose its second item, which
// takes a photo through the phone.
void TestSim::keysReachDesktopAndPopups()
{
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");

    // The menu is opened in one run and its item chosen in another. Each run is a new process, so
    // the second script has to begin with F9 again. With --quit-after 0 the run ends as soon as
    // the keys are done, while the menu is still open for the dump.
    const Run open = runProgram(Simulator, {QStringLiteral("--root"), root,
                                            QStringLiteral("--keys"), QStringLiteral("F9"),
                                            QStringLiteral("--quit-after"), QStringLiteral("0"),
                                            QStringLiteral("--dump")});
    QVERIFY2(open.exitCode == 0, qPrintable(open.err));
    const QJsonObject menu = desktopElements(open.out).value(QStringLiteral("optionsMenu"));
    QVERIFY2(menu.value(QStringLiteral("visible")).toBool(), qPrintable(open.out));
    QCOMPARE(menu.value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).size(), 7);

    const Run choose = runProgram(Simulator, {QStringLiteral("--root"), root,
                                              QStringLiteral("--keys"),
                                              QStringLiteral("F9,Down,Return"),
                                              QStringLiteral("--quit-after"), QStringLiteral("0"),
                                              QStringLiteral("--dump")});
    QVERIFY2(choose.exitCode == 0, qPrintable(choose.err));
    QVERIFY2(choose.out.contains(QLatin1String("platform: AM_ActionData::invoke(\"TakingPhoto\")")),
             qPrintable(choose.out));
    // After the choice the menu must be gone from the dump altogether. A closed popup is not
    // listed as hidden; it is not listed at all.
    QVERIFY(!desktopElements(choose.out).contains(QStringLiteral("optionsMenu")));
}

// An open popup's elements are dumped once, under the popup, with their
// texts; the desktop's own lines hold none of them (nor of its popups
// waiting unseen for their next run).
void TestSim::dumpGivesEachElementOnce_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The texts are what the element shows after the keys: typing 5 and 1 leaves "51" in the dial
    // window. In the row for alert profiles the text holds one line for each list row, with ">" at
    // the current row and "(*)" at the chosen one.
    QTest::newRow("dialled number") << "5,1" << "zCalls" << "popupInstruct" << "51";
    QTest::newRow("dial title") << "5" << "zCalls" << "zCalls" << "Dial";
    QTest::newRow("alert profile rows") << "PgUp" << "zProfile" << "ZListBox"
                                        << "> (*) Ring\n( ) Vibrate\n( ) Silent\n"
                                           "( ) Ring and vibrate\n( ) Vibrate then ring";
    QTest::newRow("nothing open") << "" << "ScreenX" << "softKeyBar" << "Menu|Main Menu";
}

void TestSim::dumpGivesEachElementOnce()
{
    QFETCH(QString, keys);
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    QStringList arguments{QStringLiteral("--root"), dir.path() + QStringLiteral("/phone"),
                          QStringLiteral("--clock"), QStringLiteral("2024-03-05 12:05:00"),
                          QStringLiteral("--quit-after"), QStringLiteral("100"),
                          QStringLiteral("--dump")};
    // The option is left out for the row without keys, since a script that holds no key is
    // refused, as the "empty" row of badKeyScripts shows.
    if (!keys.isEmpty())
        arguments << QStringLiteral("--keys") << keys;
    const Run run = runProgram(Simulator, arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    // The pair of window and name identifies an element, because the same name may well occur in
    // two windows. A second line with the same pair fails on the spot, with that line as the
    // message.
    QHash<QPair<QString, QString>, QJsonObject> seen;
    for (const QString &line : run.out.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('{')))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        const QPair<QString, QString> id(object.value(QStringLiteral("window")).toString(),
                                         object.value(QStringLiteral("name")).toString());
        QVERIFY2(!seen.contains(id), qPrintable(QStringLiteral("twice: ") + line));
        seen.insert(id, object);
        // Names that begin with "popup" belong to dialogs. One listed under ScreenX would mean
        // that the desktop's part of the dump went on into the dialogs it keeps.
        if (id.first == QLatin1String("ScreenX"))
            QVERIFY2(!id.second.startsWith(QLatin1String("popup")), qPrintable(line));
    }
    // Looking up a missing pair gives an empty object, which the next check turns into a failure
    // that prints the whole output.
    const QJsonObject element = seen.value({window, name});
    QVERIFY2(!element.isEmpty(), qPrintable(run.out));
    QCOMPARE(element.value(QStringLiteral("text")).toString(), text);
    QVERIFY(element.value(QStringLiteral("visible")).toBool());
}

// Dialogs open one over another, as nested editors are: the picture shows
// the one in front, and the dump lists them from the bottom up; closing the
// front one, or bringing another to the front, changes both.
void TestSim::screenShowsWindowsAsStacked()
{
    // Comes before the first window of this test is made, so each of them shows up after the
    // watching has begun. Everything here happens in the test's own process; no simulator is
    // started.
    SimScreen::watchWindows();
    ZKbMainWidget desktop(2);
    desktop.show();
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    std::vector<std::unique_ptr<ZKbMainWidget>> dialogs;
    // Six dialogs are shown one after another, each raised, activated and waited for, so the
    // stacking order is the order of this list. Every dialog is filled by one label that carries
    // its colour twice: as the background, for the picture, and as the text, for the dump. That
    // lets the two be compared with the same list.
    for (const QColor &colour : colours) {
        auto dialog = std::make_unique<ZKbMainWidget>(3);
        auto *content = new ZLabel(dialog.get(), "label");
        content->setObjectName(QStringLiteral("label"));
        content->setText(colour.name());
        // Without this a label does not paint its palette's Window colour, and the picture would
        // show whatever lies behind it instead of the dialog's own colour.
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, colour);
        content->setPalette(palette);
        dialog->setContentWidget(content);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialogs.push_back(std::move(dialog));
    }
    // One pixel in the middle of the screen is enough, since each dialog's content is a single
    // flat colour. The label's short text must not touch that point, or its ink would be read as
    // the front colour.
    const auto front = [&desktop] {
        return QColor(SimScreen::capture(&desktop).pixel(ZMainWidget::ScreenWidth / 2, 200));
    };
    // Collects the labels' texts in the order in which the dump lists the windows, from the bottom
    // up. The other elements of the dialogs and of the desktop have other names and fall out here.
    const auto stacked = [&desktop] {
        QStringList labels;
        for (const QString &line : SimScreen::dump(&desktop)) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (object.value(QStringLiteral("name")).toString() == QLatin1String("label"))
                labels << object.value(QStringLiteral("text")).toString();
        }
        return labels;
    };
    QStringList names;
    for (const QColor &colour : colours)
        names << colour.name();
    QCOMPARE(front(), colours.last());
    QCOMPARE(stacked(), names);

    // Hiding the yellow dialog brings the magenta one, fifth of six, to the front, and the dump
    // loses its last entry while the order of the rest stays as it was.
    dialogs.back()->hide();
    QCOMPARE(front(), colours.at(colours.size() - 2));
    QCOMPARE(stacked(), names.mid(0, names.size() - 1));

    // The red dialog was the bottom one. Hidden, shown and activated again it must be on top in
    // the picture and last in the dump, so the order follows what was shown last and not the order
    // of creation.
    dialogs.front()->hide();
    dialogs.front()->show();
    dialogs.front()->activateWindow();
    QCOMPARE(front(), colours.first());
    QCOMPARE(stacked().last(), names.first());
}

namespace {

// Where a key sequence of README ends: the windows from the bottom up, texts
// of elements of the one in front, and settings (group AM) it leaves.
struct ReadmeEnding
{
    // The list of windows is compared in full. Of texts and settings only the listed ones are
    // checked, so an empty list there means that nothing is asserted about them.
    QStringList windows;
    QList<QPair<QString, QString>> frontTexts;
    QList<QPair<QString, QString>> settings;
};

// The key is the script exactly as README writes it: a changed comma or count there no longer
// matches and needs a new entry here. The table is built on first use and kept, as both the data
// function and the test read it.
const QHash<QString, ReadmeEnding> &readmeEndings()
{
    static const QHash<QString, ReadmeEnding> endings{
        {"F9,Down", {{"ScreenX"}, {{"optionsMenu", "Lock keypad\nTake photo\nNew message\n"
                                                   "Airplane mode on\nBluetooth on\n"
                                                   "Desktop settings\nAlarm clock"}}, {}}},
        {"5,5,5,F1", {{"ScreenX", "PhoneOverlay"}, {{"callNumber", "555"}}, {}}},
        {"F10,Right:8,Left,Return",
         {{"ScreenX", "MyMenu"}, {{"header", "Games"}, {"entryNameLabel", "Snake"}}, {}}},
        {"F9,Down:5,Return,Down,Return",
         {{"ScreenX", "ZScreen", "ZWall"}, {{"header", "Wallpaper"}}, {}}},
        {"F9,Down:5,Return,Down,Return,Return,Down,Return,Down,Return,Down:3,Return,Down,Return,"
         "Down:4,F9,Down,Return,1,Return,Esc,Esc",
         {{"ScreenX"}, {}, {{"Walltype", "Wallchanger"}, {"Wallpath", "/mmc/mmca1/Pictures"},
                            {"Wallinterval", "1"}}}},
    };
    return endings;
}

} // namespace

// Every key sequence README gives the simulator (in its command examples) is
// run on the demo phone, and ends where README says it does.
void TestSim::readmeKeySequences_data()
{
    QTest::addColumn<QString>("keys");
    // The rows come from README itself, not from a list kept here, so an example added to the
    // document is tested without a change to this function; it fails until its ending is known.
    QFile readme(QStringLiteral(LUMORA_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QRegularExpression keys(QStringLiteral("--keys\\s+(\\S+)"));
    // Flips at each fence line, so only text inside code blocks is searched and a mention of
    // --keys in running text makes no row. From "lumora-sim --keys F9,Down --dump" the pattern
    // takes "F9,Down", up to the next blank.
    bool inCode = false;
    int found = 0;
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) {
            inCode = !inCode;
            continue;
        }
        if (!inCode)
            continue;
        for (const QRegularExpressionMatch &m : keys.globalMatch(line)) {
            QTest::newRow(qPrintable(m.captured(1))) << m.captured(1);
            ++found;
        }
    }
    // Catches the opposite drift: examples that were dropped from README, or written so that the
    // pattern no longer finds them, while their endings are still in the table. Without it the
    // test could pass with no rows at all.
    QVERIFY(found >= readmeEndings().size());
}

// Runs one README script as a user would and reads the end state from the dump and from the
// settings file.
void TestSim::readmeKeySequences()
{
    QFETCH(QString, keys);
    QVERIFY2(readmeEndings().contains(keys), "README has a key sequence this test does not know");
    const ReadmeEnding ending = readmeEndings().value(keys);
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");
    // As README runs it, with the settings the desktop restores from its backup.
    QVERIFY(QFile::remove(root + SettingsFile));
    const Run run = runProgram(Simulator, {QStringLiteral("--root"), root, QStringLiteral("--clock"),
                                           QStringLiteral("2024-03-05 12:05:00"),
                                           QStringLiteral("--quit-after"), QStringLiteral("200"),
                                           QStringLiteral("--dump"), QStringLiteral("--keys"), keys});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The dump lists windows from the bottom up, so a new window name starts the next window and
    // clears the texts. When the loop ends, frontTexts holds only the elements of the last window,
    // the one in front. Lines in a row from the same window add only one entry to the list.
    QStringList windows;
    QHash<QString, QString> frontTexts;
    for (const QString &line : run.out.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('{')))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString window = object.value(QStringLiteral("window")).toString();
        if (windows.isEmpty() || windows.last() != window) {
            windows << window;
            frontTexts.clear();
        }
        if (object.value(QStringLiteral("visible")).toBool())
            frontTexts.insert(object.value(QStringLiteral("name")).toString(),
                              object.value(QStringLiteral("text")).toString());
    }
    QCOMPARE(windows, ending.windows);
    // A text that is absent is reported as "<not shown>", which differs from an element that is
    // shown with an empty text.
    for (const auto &[name, text] : ending.frontTexts)
        QCOMPARE(frontTexts.value(name, QStringLiteral("<not shown>")), text);
    // The settings file was removed before the run, so what is read here was written during the
    // run. The values show that the choices made in the dialogs were saved and not only displayed.
    const ZConfig settings(root + SettingsFile, false);
    for (const auto &[key, value] : ending.settings)
        QCOMPARE(settings.readEntry(QStringLiteral("AM"), key), value);
}

void TestSim::badOptionsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row holds one mistake. A valid key before the wrong one shows that the whole script is
    // checked before a key is played, and "2x" shows that a number with something after it is not
    // taken as 2.
    QTest::newRow("unknown key") << QStringList{"--keys", "Return,Nokey"};
    QTest::newRow("bad clock") << QStringList{"--clock", "2024-13-05 12:00:00"};
    QTest::newRow("still clock, no moment") << QStringList{"--still-clock"};
    QTest::newRow("negative wait") << QStringList{"--quit-after", "-5"};
    QTest::newRow("missing root") << QStringList{"--root", "<missing>"};
    QTest::newRow("scale zero") << QStringList{"--scale", "0"};
    QTest::newRow("scale too large") << QStringList{"--scale", "5"};
    QTest::newRow("scale not a number") << QStringList{"--scale", "2x"};
}

// A mistake on the command line stops the simulator before it starts a desktop.
void TestSim::badOptionsAreRefused()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    // The row's arguments are completed only where they do not already have an option, so the
    // mistake under test stays the one that was written in the row.
    QStringList all = arguments;
    // Inside the test's own folder: should the check fail, nothing is made elsewhere.
    all.replaceInStrings(QStringLiteral("<missing>"), dir.path() + QStringLiteral("/missing/phone"));
    if (!all.contains(QLatin1String("--root")))
        all << QStringLiteral("--root") << dir.path() + QStringLiteral("/phone");
    // Should the mistake go unnoticed, the run still ends.
    if (!all.contains(QLatin1String("--quit-after")))
        all << QStringLiteral("--quit-after") << QStringLiteral("0");
    const Run run = runProgram(Simulator, all);
    // Exit code 2 stands for a wrong command line. The line with the phone root is printed at
    // start, so its absence shows that the run ended before that. The last check makes sure that a
    // wrong --root is not quietly created.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.out.contains(QLatin1String("Phone root:")));
    QVERIFY(!run.err.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/missing")));
}

// Headless, a run ends with the screenshot and the dump it was asked for,
// quietly:
// also when the desktop ends it (Yes at the exit question, a long clear key),
// and a dump alone is printed once the keys are done, the run ending there.
// A still clock is a still moment however long the run: the desktop's tick
// (every 5 s) would turn the note on a machine slow enough to reach it, as an
// emulated ARM one is; a running clock does turn it.
void TestSim::stillClockHoldsTheScreen_data()
{
    // The second column tells whether the note shown at the end must differ from the first one.
    QTest::addColumn<QStringList>("clock");
    QTest::addColumn<bool>("turns");
    QTest::newRow("still") << QStringList{QStringLiteral("--still-clock")} << false;
    QTest::newRow("running") << QStringList() << true;
}

void TestSim::stillClockHoldsTheScreen()
{
    QFETCH(QStringList, clock);
    QFETCH(bool, turns);
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    // 5600 ms is long enough for one 5 s tick of the desktop and too short for a second, so the
    // running clock turns the note once. A shorter wait would make the two rows look alike.
    const QStringList arguments = QStringList{QStringLiteral("--root"),
                                              dir.path() + QStringLiteral("/phone"),
                                              QStringLiteral("--clock"),
                                              QStringLiteral("2024-03-05 12:05:00"),
                                              QStringLiteral("--quit-after"),
                                              QStringLiteral("5600"), QStringLiteral("--dump")}
                                  + clock;
    const Run run = runProgram(Simulator, arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QString shown;
    // Each line goes through the JSON parser. One that is not JSON gives an empty object with an
    // empty name, so no check of the first character is needed.
    for (const QString &line : run.out.split(QLatin1Char('\n'))) {
        const QJsonObject e = QJsonDocument::fromJson(line.toUtf8()).object();
        if (e.value(QStringLiteral("name")).toString() == QLatin1String("notesLabel"))
            shown = e.value(QStringLiteral("text")).toString();
    }
    // Needed for the running row: an empty text also differs from "Call Mum back", so a note that
    // was never dumped would otherwise count as one that had turned.
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown != QLatin1String("Call Mum back"), turns);
}

void TestSim::runEndsWithWhatWasAsked_data()
{
    // The columns are the options, whether a picture file must exist afterwards, and a text the
    // output must hold. No row has --quit-after: that the run ends without it is part of the test.
    // The long Backspace brings up the exit question, where F9 answers yes and F10 no.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("screenshot");
    QTest::addColumn<QString>("said");
    QTest::newRow("yes at the exit question")
        << QStringList{"--keys", "Backspace:long,F9", "--screenshot", "<shot>", "--dump"} << true
        << "The desktop quit";
    QTest::newRow("no at the exit question")
        << QStringList{"--keys", "Backspace:long,F10", "--screenshot", "<shot>"} << true
        << "Screenshot: ";
    QTest::newRow("a dump alone") << QStringList{"--keys", "F9", "--dump"} << false
                                  << "\"name\": \"optionsMenu\"";
}

void TestSim::runEndsWithWhatWasAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, screenshot);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString shot = dir.path() + QStringLiteral("/shot.png");
    // The placeholder stands in the table because the temporary folder, and with it the picture's
    // path, exists only once the test runs.
    arguments.replaceInStrings(QStringLiteral("<shot>"), shot);
    arguments << QStringLiteral("--root") << dir.path() + QStringLiteral("/phone");
    const Run run = runProgram(Simulator, arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(said), qPrintable(run.out));
    // Headless, windows shown and put in front print nothing of the platform's.
    QVERIFY2(!(run.out + run.err).contains(QLatin1String("raise()")), qPrintable(run.err));
    // Compared both ways: a picture that was asked for must exist, and a run that asked for a dump
    // alone must not leave one.
    QCOMPARE(QFileInfo::exists(shot), screenshot);
    if (screenshot)
        QCOMPARE(QImage(shot).size(), QSize(240, 320));
    if (arguments.contains(QLatin1String("--dump")))
        QVERIFY2(run.out.contains(QLatin1String("\"name\": \"softKeyBar\"")), qPrintable(run.out));
}

// The window's saved pictures: the next free number, an existing file kept as
// it is, a folder that cannot take the file reported.
void TestSim::picturesAreNumberedNeverReplaced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(240, 320, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QString error;
    // save returns the path it wrote, or an empty string with the reason in error. The first free
    // number in an empty folder is 001. The picture is read back to show that its size and colour
    // survive.
    const QString first = NumberedPicture::save(picture, dir.path(), QStringLiteral("shot"), &error);
    QCOMPARE(first, dir.filePath(QStringLiteral("shot-001.png")));
    QCOMPARE(QImage(first).size(), picture.size());
    QCOMPARE(QImage(first).pixel(5, 5), picture.pixel(5, 5));

    // Someone else's file in the row of numbers stays as it is.
    QFile other(dir.filePath(QStringLiteral("shot-002.png")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not ours");
    other.close();
    // 001 is taken by the first picture and 002 by the foreign file, so the next save goes to 003.
    // Reading 002 afterwards proves that it was passed over and not rewritten.
    QCOMPARE(NumberedPicture::save(picture, dir.path(), QStringLiteral("shot"), &error),
             dir.filePath(QStringLiteral("shot-003.png")));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("not ours"));

    // The folder is not created for the caller. The error names the full file that could not be
    // written, so the user sees which folder is meant.
    QVERIFY(NumberedPicture::save(picture, dir.filePath(QStringLiteral("missing")),
                                  QStringLiteral("shot"), &error)
                .isEmpty());
    QVERIFY2(error.contains(QLatin1String("missing/shot-001.png")), qPrintable(error));
}

// The simulator publishes its bus in the phone root; lumoractl, given only the
// root, finds it there and its notice reaches the simulator's channel.
void TestSim::controlReachesRunningSimulator()
{
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");

    RunningSim sim;
    QVERIFY2(sim.start({QStringLiteral("--root"), root}), qPrintable(sim.out));
    // The simulator inherits the private bus of this test run, so the address it leaves in the
    // phone root must equal the one in this process's environment.
    QCOMPARE(SimRoot::readBusAddress(root), qgetenv("DBUS_SESSION_BUS_ADDRESS"));

    // With the variable gone, lumoractl cannot fall back on the session bus it would inherit. If
    // its notice still arrives, it took the address from the phone root.
    QProcessEnvironment noBus = offscreen();
    noBus.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const Run ctl = runProgram(ControlProgram, {QStringLiteral("--root"), root,
                                         QStringLiteral("missed-call")}, noBus);
    // The exit code is tested first, so a failed command is reported at once instead of after the
    // 60 s that waitFor may take. The printed arguments "0, 1" are the call kind and a count of
    // one.
    const bool received = ctl.exitCode == 0
                          && sim.waitFor(QStringLiteral("UNS/Server <- addItem(int,...) 0, 1"));
    QVERIFY2(received, qPrintable(ctl.out + ctl.err + sim.out));
    QVERIFY2(ctl.out.startsWith(QLatin1String("sent UNS/Server")), qPrintable(ctl.out));
}

// Without --root each simulator runs on a phone of its own, made fresh for the
// run and removed when it quits (a left-over one of a simulator that died is
// removed by the next start); lumoractl without --root plays the newest.
void TestSim::simulatorsKeepTheirOwnPhones()
{
    // A runtime folder of its own keeps these phones away from those of simulators that may be
    // running on the same account. Both programs get the same environment, as they find each other
    // through that folder.
    QTemporaryDir runtime;
    QProcessEnvironment env = offscreen();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString folder = runtime.path() + QStringLiteral("/lumora-sim-") + QString::number(::getuid());

    const auto control = [&](const QStringList &arguments) { return runProgram(ControlProgram, arguments, env); };
    const Run none = control({QStringLiteral("missed-call")});
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains(QLatin1String("no simulator is running")), qPrintable(none.err));

    // A phone left by a simulator that no longer runs.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForFinished());
    const QString stale = folder + QStringLiteral("/phone-") + QString::number(ended.processId());
    QVERIFY(QDir().mkpath(stale + QStringLiteral("/tmp")));

    // The order of the two starts matters: the second one is the newest, which is the one
    // lumoractl must pick when no root is given.
    RunningSim first;
    QVERIFY2(first.start({}, env), qPrintable(first.out));
    RunningSim second;
    QVERIFY2(second.start({}, env), qPrintable(second.out));
    const QString firstRoot = first.root();
    const QString secondRoot = second.root();
    QCOMPARE(QFileInfo(firstRoot).absolutePath(), folder);
    QVERIFY(firstRoot != secondRoot);
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo::exists(firstRoot + SettingsFile));
    QVERIFY(QFileInfo::exists(secondRoot + SettingsFile));

    // Reads the signal strength straight from a phone's files by pointing this process's root at
    // it. The root stays where the last call left it and is reset further down, after the last
    // use.
    const auto signal = [](const QString &root) {
        PhoneRoot::setRoot(root);
        return SimulatedPhone::stateNumber(SimulatedPhone::State::Signal, -1);
    };
    const int firstSignal = signal(firstRoot);
    // The new value is chosen to differ from the first phone's: a strength of 3 becomes 4, and 5
    // wraps round to 0. That way the two reads below can tell which phone was changed.
    const Run newest = control({QStringLiteral("state"), QStringLiteral("Signal"),
                                QString::number((firstSignal + 1) % 6)});
    QVERIFY2(newest.exitCode == 0, qPrintable(newest.err));
    QCOMPARE(signal(secondRoot), (firstSignal + 1) % 6);
    QCOMPARE(signal(firstRoot), firstSignal);

    // Stopping the second simulator must remove its phone and leave the first alone. From then on
    // the first is the newest one running, so the same command without a root now reaches it. Once
    // that has stopped too, the command fails with 1 as it did at the start.
    QVERIFY(second.stop());
    QVERIFY(!QFileInfo::exists(secondRoot));
    QVERIFY(QFileInfo::exists(firstRoot + SettingsFile));
    QCOMPARE(control({QStringLiteral("state"), QStringLiteral("Signal"), QStringLiteral("0")}).exitCode, 0);
    QCOMPARE(signal(firstRoot), 0);
    PhoneRoot::setRoot(QString());

    QVERIFY(first.stop());
    QVERIFY(!QFileInfo::exists(firstRoot));
    QCOMPARE(control({QStringLiteral("missed-call")}).exitCode, 1);
}

void TestSim::controlCommands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // What reaches the bus, as "channel message hex-data"; empty: nothing.
    QTest::addColumn<QString>("sent");
    // What else must hold afterwards: "state KEY=VALUE" of the simulated phone,
    // "file PATH=CONTENT" of the phone, "out TEXT" or "err TEXT" printed.
    QTest::addColumn<QString>("after");

    // A shorthand for rows in which the last column may be left out. A message without data still
    // ends in a blank in the sent column, because the test joins channel, message and hex with one
    // blank each.
    const auto row = [](const char *name, const QStringList &arguments, int exitCode,
                        const QString &sent, const QString &after = QString()) {
        QTest::newRow(name) << arguments << exitCode << sent << after;
    };
    // The hex is big-endian 32-bit integers, eight digits each: 0 and 1 here. Comparing the rows
    // shows the first number to be the kind of notice, 0 for calls and 3 for messages.
    row("missed call", {"missed-call"}, 0, "UNS/Server addItem(int,...) 0000000000000001");
    row("new message", {"new-message"}, 0, "UNS/Server addItem(int,...) 0000000300000001");
    row("call seen", {"seen-call"}, 0, "UNS/Server removeItem(int,int) 0000000000000000");
    row("message seen", {"seen-message"}, 0, "UNS/Server removeItem(int,int) 0000000300000003");
    row("display off", {"display", "off"}, 0, "EZX/System LCDOff ");
    row("display on", {"display", "on"}, 0, "EZX/System LCDOn ");
    // Closed is 1 and open is 0, both in the message and in the saved state. The command changes
    // the two together, so a desktop that starts later reads the same position.
    row("slider closed", {"slider", "closed"}, 0,
        "EZX/Application/Lumora sliderStatusChanged(int) 00000001", "state Slider=1");
    row("slider open", {"slider", "open"}, 0,
        "EZX/Application/Lumora sliderStatusChanged(int) 00000000", "state Slider=0");
    row("key by name", {"key", "voice"}, 0, "/hardkey/bc keyMsg(int,int) 0000103500000001");
    row("key by code and kind", {"key", "0x1004", "0"}, 0,
        "/hardkey/bc keyMsg(int,int) 0000100400000000");
    // The path that is stored is the one Rockbox would use, not the one given: the card's folder
    // becomes /MMC. The rockboxPaths test has the other cases.
    row("track", {"track", "/mmc/mmca1/Music/a.mp3"}, 0, "EZX/Application/Lumora UPDATE_MUSIC ",
        "file /tmp/rbcurrent=/MMC/Music/a.mp3\n");
    row("theme change", {"theme-change"}, 0, "EZX/Application/Lumora signalThemeChange() ");
    row("language", {"language", "es-es"}, 0,
        "EZX/Application/Lumora signalLanguageChange() ",
        "file /ezxlocal/download/appwrite/setup/ezx_system.cfg=[SYS_SYSTEM_SET]\nLanguageType = es-es\n");
    row("return to idle", {"return-to-idle"}, 0,
        "EZX/Application/Lumora askReturnToIdle(int) 00000000");
    row("return to idle with a reason", {"return-to-idle", "2"}, 0,
        "EZX/Application/Lumora askReturnToIdle(int) 00000002");
    // The data is the arguments one after another: 00000001 for the integer, then 00000002 6100
    // for the C string, whose length counts its closing zero byte.
    row("any message", {"send", "Test/Channel", "hello", "int:1", "cstr:a"}, 0,
        "Test/Channel hello 00000001000000026100");
    row("state changed", {"state", "InCall", "1"}, 0, "", "state InCall=1");
    row("state key in any case", {"state", "airplane", "1"}, 0, "", "state Airplane=1");
    row("help", {"help"}, 0, "", "out lumoractl [--root DIR] COMMAND");
    // The number is a Qt string: a length of 0x10 bytes for eight UTF-16 characters, then the
    // characters. The ringing time follows in milliseconds: 5 s is 5000, hex 1388. Left out, as in
    // the next row, it is 20000, hex 4e20.
    row("incoming call", {"incoming-call", "555 0142", "5"}, 0,
        "/simulator/phone incomingCall(QString,int) 000000100035003500350020003000310034003200001388");
    row("incoming call rings 20 s", {"incoming-call", "555"}, 0,
        "/simulator/phone incomingCall(QString,int) 00000006003500350035" "00004e20");
    row("text message", {"message", "555", "Hi"}, 0,
        "/simulator/phone textMessage(QString,QString) 000000060035003500350000000400480069");
    // The text has 19 characters of two bytes each, 38 bytes, which is the 0x26 at the front. It
    // travels as text, not as a number of seconds.
    row("clock", {"clock", "2024-03-05 13:00:00"}, 0,
        "/simulator/phone setClock(QString) 000000260032003000320034002d00300033002d00300035002000310033"
        "003a00300030003a00300030");
    row("clock speed", {"clock-speed", "60"}, 0, "/simulator/phone clockSpeed(int) 0000003c");
    row("press a key", {"press", "centre"}, 0, "/simulator/phone pressKey(int) 00001004");
    // These shorthands write the phone's state and send nothing. bluetooth differs in that it
    // leaves an empty marker file instead of a state entry.
    row("charging", {"charging", "on"}, 0, "", "state Charging=1");
    row("airplane", {"airplane", "on"}, 0, "", "state Airplane=1");
    row("in call", {"in-call", "off"}, 0, "", "state InCall=0");
    row("bluetooth", {"bluetooth", "on"}, 0, "", "file /tmp/BT.on=");
    // Exit code 1, not 2: the command line is right, but the phone of this test is an empty folder
    // with no music in it.
    row("next track", {"next-track"}, 1, "", "err no .mp3 files");

    // Usage errors: status 2, a line saying what is wrong, nothing sent.
    row("no command", {}, 2, "", "err no command");
    row("unknown command", {"ring"}, 2, "", "err unknown command \"ring\"");
    row("notice with an argument", {"missed-call", "2"}, 2, "", "err takes no arguments");
    row("display without a state", {"display"}, 2, "", "err display on|off");
    row("display dimmed", {"display", "dim"}, 2, "", "err display on|off");
    row("slider half open", {"slider", "half"}, 2, "", "err slider open|closed");
    row("unknown key", {"key", "Hyper"}, 2, "", "err unknown key \"Hyper\"");
    row("key kind not a number", {"key", "voice", "x"}, 2, "", "err KIND must be a number");
    row("track without a path", {"track"}, 2, "", "err track PATH");
    row("return to idle, bad reason", {"return-to-idle", "soon"}, 2, "",
        "err return-to-idle [REASON]");
    // The language is stored as one line of a settings file, as the language row above shows, so a
    // line break in it would split that entry in two.
    row("language with a line break", {"language", "es\nx"}, 2, "", "err language LANG");
    row("send without a message", {"send", "Test/Channel"}, 2, "",
        "err send needs a channel and a message");
    row("send, bad argument", {"send", "Test/Channel", "hello", "float:1"}, 2, "",
        "err unknown argument \"float:1\"");
    row("unknown state key", {"state", "Colour", "red"}, 2, "", "err unknown state key");
    row("state without a value", {"state", "InCall"}, 2, "", "err state [KEY VALUE]");
    row("incoming call without a number", {"incoming-call"}, 2, "", "err incoming-call NUMBER [SECONDS]");
    row("incoming call, ring not a number", {"incoming-call", "555", "long"}, 2, "",
        "err incoming-call NUMBER [SECONDS]");
    row("message without a text", {"message", "555"}, 2, "", "err message NUMBER TEXT");
    row("clock in another format", {"clock", "05/03/2024 13:00"}, 2, "", "err clock \"YYYY-MM-DD HH:MM:SS\"");
    row("clock speed below still", {"clock-speed", "-1"}, 2, "", "err clock-speed N");
    row("charging half", {"charging", "half"}, 2, "", "err charging on|off");
    row("press an unknown key", {"press", "Hyper"}, 2, "", "err unknown key \"Hyper\"");
}

// Every command of lumoractl, run in this process on its private bus, with
// the desktop's and the phone's channels listened to.
void TestSim::controlCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, sent);
    QFETCH(QString, after);

    QTemporaryDir dir;
    // An empty folder serves as the phone. The root is set before the channels and the command, as
    // both state and files go below it.
    PhoneRoot::setRoot(dir.path());
    // Registering these channels here plays the part of a running simulator. Without receivers the
    // same commands end with "no simulator runs", as controlWithoutSimulator shows. The spy is
    // made before the command runs, so that it sees what the command sends.
    QCopChannel desktop("EZX/Application/Lumora");
    QCopChannel notices("UNS/Server");
    QCopChannel system("EZX/System");
    QCopChannel keys("/hardkey/bc");
    QCopChannel simulator(Control::SimulatorChannel);
    QCopTest::BusSpy bus;

    QString out;
    QString err;
    int status;
    {
        // The streams live in a block of their own, so they are finished with before the strings
        // they write to are read.
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        status = Control::run(arguments, outStream, errStream);
    }
    QStringList messages;
    for (const QCopTest::BusRecord &r : bus.settled())
        messages << r.channel + QLatin1Char(' ') + r.message + QLatin1Char(' ')
                        + QString::fromLatin1(r.data.toHex());
    const QString root = PhoneRoot::root();
    // Read now, while the root still points at this phone. From "state InCall=1" the first cut
    // leaves "InCall=1" and the second "InCall". For rows of another kind the result is not used.
    const QString state = SimulatedPhone::state(after.section(QLatin1Char(' '), 1)
                                                     .section(QLatin1Char('='), 0, 0)
                                                     .toLatin1()
                                                     .constData());
    // Reset before the first check, because a failed check returns at once and would leave the
    // next test with a root that no longer exists.
    PhoneRoot::setRoot(QString());

    QVERIFY2(status == exitCode, qPrintable(out + err));
    // The whole list is compared, so a row expects exactly one message or none, and an extra
    // message fails as much as a missing one.
    QCOMPARE(messages, sent.isEmpty() ? QStringList() : QStringList{sent});
    // A usage error must also say which program is speaking and how to get help. Other failures,
    // such as the one with exit code 1, are not held to this.
    if (exitCode == 2) {
        QVERIFY2(err.startsWith(QLatin1String("lumoractl: ")), qPrintable(err));
        QVERIFY(err.contains(QLatin1String("lumoractl help")));
    }
    // The cut is made at the first blank only, so the rest may hold blanks. In the same way the
    // part after the first equals sign is taken whole: "LanguageType = es-es" inside a file's
    // content survives, although it has an equals sign of its own.
    const QString kind = after.section(QLatin1Char(' '), 0, 0);
    const QString what = after.section(QLatin1Char(' '), 1);
    if (kind == QLatin1String("state")) {
        QCOMPARE(state, what.section(QLatin1Char('='), 1));
    } else if (kind == QLatin1String("file")) {
        QFile file(root + what.section(QLatin1Char('='), 0, 0));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QCOMPARE(QString::fromUtf8(file.readAll()), what.section(QLatin1Char('='), 1));
    } else if (kind == QLatin1String("out")) {
        QVERIFY2(out.contains(what), qPrintable(out));
    } else if (kind == QLatin1String("err")) {
        QVERIFY2(err.contains(what), qPrintable(err));
    } else {
        QVERIFY(after.isEmpty());
    }
}

// With no simulator on the bus a message for the phone or the desktop reaches
// nobody: lumoractl says so and fails. A queued message and a change of the
// phone's state need no simulator.
void TestSim::controlWithoutSimulator_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // Exit code 1 means that nobody was there to receive the message. A channel of the form
    // EZX/Application/NAME differs: its message can wait in a file, so the command succeeds with
    // 0. The state row expects no particular text, since an empty string is contained in every
    // output.
    QTest::newRow("missed call") << QStringList{"missed-call"} << 1 << "no simulator runs";
    QTest::newRow("display off") << QStringList{"display", "off"} << 1 << "no simulator runs";
    QTest::newRow("any channel") << QStringList{"send", "Test/Channel", "hello"} << 1
                                 << "no simulator runs";
    QTest::newRow("queued for an application")
        << QStringList{"send", "EZX/Application/addrbk", "raise()"} << 0 << "queued";
    QTest::newRow("language, queued for the desktop") << QStringList{"language", "es-es"} << 0
                                                      << "queued";
    QTest::newRow("phone state") << QStringList{"state", "InCall", "1"} << 0 << "";
}

void TestSim::controlWithoutSimulator()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir dir;
    PhoneRoot::setRoot(dir.path());
    QString out;
    QString err;
    int status;
    {
        // No channel is registered in this test; that absence is the case under test. The command
        // runs inside this process, on the private bus.
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        status = Control::run(arguments, outStream, errStream);
    }
    PhoneRoot::setRoot(QString());
    QVERIFY2(status == exitCode, qPrintable(out + err));
    QVERIFY2((out + err).contains(said), qPrintable(out + err));
    // "sent" is the word for a message that was received. A command that only queued its message,
    // or failed, must not claim it.
    QCOMPARE(out.contains(QLatin1String("sent")), false);
}

// An application that is not running gets its message in its queue file.
void TestSim::controlQueuesForStoppedApplication()
{
    QTemporaryDir dir;
    const Run run = runProgram(ControlProgram, {QStringLiteral("--root"), dir.path(),
                                         QStringLiteral("send"),
                                         QStringLiteral("EZX/Application/addrbk"),
                                         QStringLiteral("raise()")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The file's name ends in the last part of the channel's name: EZX/Application/addrbk gives
    // qcop-msg-addrbk. The tmp folder did not exist before, so the command made it.
    QFile queue(dir.path() + QStringLiteral("/tmp/qcop-msg-addrbk"));
    QVERIFY(queue.open(QIODevice::ReadOnly));
    const QByteArray bytes = queue.readAll();
    // Each text has a 4-byte length that counts its closing zero: 4 + 23 bytes for the channel, 4
    // + 8 for the message, and 4 for the length of the empty data, 43 together. The size is
    // checked on its own so that a change of format shows as a number first.
    QCOMPARE(bytes.size(), 43);
    QCOMPARE(bytes, queueRecord("EZX/Application/addrbk", "raise()"));
}

void TestSim::controlFindsPhoneRoot_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("variable");
    QTest::newRow("variable") << false << true;
    QTest::newRow("option before variable") << true << true;
    QTest::newRow("option") << true << false;
}

// --root first, then LUMORA_PHONE_ROOT: the message is queued on that phone.
void TestSim::controlFindsPhoneRoot()
{
    QFETCH(bool, option);
    QFETCH(bool, variable);
    QTemporaryDir byOption;
    QTemporaryDir byVariable;
    // offscreen has already removed the root variable, so it is present only in the rows that ask
    // for it.
    QProcessEnvironment env = offscreen();
    if (variable)
        env.insert(QStringLiteral("LUMORA_PHONE_ROOT"), byVariable.path());
    QStringList arguments;
    if (option)
        arguments << QStringLiteral("--root") << byOption.path();
    arguments << QStringLiteral("send") << QStringLiteral("EZX/Application/addrbk")
              << QStringLiteral("raise()");
    const Run run = runProgram(ControlProgram, arguments, env);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // One of the two folders must get the queue file and the other must stay untouched. In the row
    // without the variable the second folder is unknown to the program, so there the last check
    // holds in any case.
    const QString chosen = option ? byOption.path() : byVariable.path();
    const QString other = option ? byVariable.path() : byOption.path();
    QVERIFY2(run.out.contains(chosen + QStringLiteral("/tmp/qcop-msg-addrbk")), qPrintable(run.out));
    QVERIFY(QFileInfo::exists(chosen + QStringLiteral("/tmp/qcop-msg-addrbk")));
    QVERIFY(!QFileInfo::exists(other + QStringLiteral("/tmp")));
}

void TestSim::controlSaysWhatBecameOfQueuedMessage_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("records");
    // Each case starts with one record in the file. A stale file is emptied and gets the new
    // record, which leaves one record and the same size as before; a fresh one keeps its record
    // and gets a second. When the file is locked the message is lost, and the exit code says so.
    QTest::newRow("stale file emptied, same size again") << "stale" << 0 << "queued" << 1;
    QTest::newRow("fresh file appended") << "fresh" << 0 << "queued" << 2;
    QTest::newRow("locked by another process") << "locked" << 1 << "dropped" << 1;
    // Maybe another program's file: left alone, and the message goes on the
    // bus, where no simulator runs to receive it.
    QTest::newRow("second hard link") << "linked" << 1 << "no simulator runs" << 1;
}

void TestSim::controlSaysWhatBecameOfQueuedMessage()
{
    QFETCH(QString, queue);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(int, records);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("tmp")));
    const QString path = dir.path() + QStringLiteral("/tmp/qcop-msg-addrbk");
    const QByteArray record = queueRecord("EZX/Application/addrbk", "raise()");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(record), record.size());
    // The flush comes before the time is set. Bytes still in the buffer would otherwise be written
    // later and give the file a new modification time, which would make it fresh again.
    QVERIFY(file.flush());
    // An hour back makes the file stale. This holds for the locked and the linked case as well, so
    // that those would be emptied if the lock or the second link were ignored.
    if (queue != QLatin1String("fresh"))
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    // The lock belongs to this open file and lasts until the close after the run. The child opens
    // the file for itself, so its own attempt to lock meets this one although both come from the
    // same test.
    if (queue == QLatin1String("locked"))
        QCOMPARE(::flock(file.handle(), LOCK_EX), 0);
    // A second name for the same file raises its link count to 2. Emptying the file would then
    // change what the other name shows too.
    if (queue == QLatin1String("linked"))
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir.path() + QStringLiteral("/other")).constData()), 0);

    const Run run = runProgram(ControlProgram, {QStringLiteral("--root"), dir.path(),
                                                QStringLiteral("send"),
                                                QStringLiteral("EZX/Application/addrbk"),
                                                QStringLiteral("raise()")});
    file.close();
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The content is compared byte by byte with one or two copies of the record, so a partly
    // written or damaged file fails even when its size happens to fit.
    QCOMPARE(after.readAll(), record.repeated(records));
}

void TestSim::controlEncodesArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("bytes");
    // The expected bytes follow Qt's stream format: integers are 32 bits, high byte first, so 4149
    // is 00001035 and -1 is ffffffff. A str is UTF-16 with its length in bytes, 4 for two letters;
    // a cstr counts its closing zero, 3 for "ab". An empty str has length 0, which is not the
    // ffffffff of a null string.
    QTest::newRow("none") << QStringList{} << QByteArray();
    QTest::newRow("ints") << QStringList{"int:4149", "int:-1", "int:0x1004"}
                          << QByteArray::fromHex("00001035ffffffff00001004");
    QTest::newRow("text") << QStringList{"str:Hé"} << QByteArray::fromHex("000000040048" "00e9");
    QTest::newRow("empty text") << QStringList{"str:"} << QByteArray::fromHex("00000000");
    QTest::newRow("c text") << QStringList{"cstr:ab"} << QByteArray::fromHex("00000003616200");
    QTest::newRow("uuid") << QStringList{"uuid:{6aff7618-c940-48d9-ad3b-3106d9a884c2}"}
                          << QByteArray::fromHex("6aff7618c94048d9ad3b3106d9a884c2");
    // Blanks and colons between the pairs of digits are skipped. Nothing is put between one
    // argument and the next either, as the row below shows: one byte is followed directly by an
    // integer.
    QTest::newRow("hex with separators")
        << QStringList{"hex:01 02:ff"} << QByteArray::fromHex("0102ff");
    QTest::newRow("in order") << QStringList{"hex:aa", "int:1"}
                              << QByteArray::fromHex("aa00000001");
}

void TestSim::controlEncodesArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, bytes);
    QString error;
    // No value means that an argument was refused, and the reason is in error. An empty list of
    // arguments is valid and gives empty data, which is why the result is an optional and not just
    // bytes.
    const std::optional<QByteArray> encoded = Control::encodeArguments(arguments, &error);
    QVERIFY2(encoded.has_value(), qPrintable(error));
    QCOMPARE(*encoded, bytes);
}

void TestSim::controlRefusesBadArguments_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("no type") << "1234";
    QTest::newRow("unknown type") << "float:1.5";
    QTest::newRow("not a number") << "int:12a";
    // 0x100000000 is the first number that needs 33 bits. It must be refused rather than cut down
    // to 0. In the same spirit "abc" is refused for its half byte, not padded.
    QTest::newRow("too big") << "int:0x100000000";
    QTest::newRow("bad id") << "uuid:not-an-id";
    QTest::newRow("odd hex") << "hex:abc";
    QTest::newRow("not hex") << "hex:zz";
}

void TestSim::controlRefusesBadArguments()
{
    QFETCH(QString, argument);
    QString error;
    // A good argument stands in front, so the list must be refused as a whole and the error must
    // name the bad one, not merely the first.
    QVERIFY(!Control::encodeArguments({QStringLiteral("int:1"), argument}, &error));
    QVERIFY(error.contains(argument));
}

void TestSim::rockboxPaths_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("rockbox");
    // Two folders of the phone have another name in Rockbox and are replaced at the front of the
    // path. Other paths pass unchanged, including one that is already in Rockbox's form. The
    // card's folder without a slash after it is not a file on the card, so it stays as it is.
    QTest::newRow("card") << "/mmc/mmca1/Music/a.mp3" << "/MMC/Music/a.mp3";
    QTest::newRow("storage") << "/ezxlocal/download/mystuff/b.mp3" << "/Phone/b.mp3";
    QTest::newRow("already rockbox") << "/MMC/Music/a.mp3" << "/MMC/Music/a.mp3";
    QTest::newRow("elsewhere") << "/usr/c.mp3" << "/usr/c.mp3";
    QTest::newRow("card folder name only") << "/mmc/mmca1" << "/mmc/mmca1";
}

void TestSim::rockboxPaths()
{
    QFETCH(QString, phone);
    QFETCH(QString, rockbox);
    QCOMPARE(Control::rockboxPath(phone), rockbox);
}

// How the simulator prints a message: known arguments decoded, other data in
// hex, and a long payload only as its size and first bytes, so a burst of
// large messages never becomes megabytes of console text.
void TestSim::messageTexts_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    // 4 << 20 is 4194304 bytes, all the same value, so the expected text can be built from the
    // first 32. voice holds the two integers of a key message, 8 bytes, which the last row puts in
    // front of that load.
    const QByteArray big(4 << 20, '\x5a');
    QByteArray voice;
    QDataStream out(&voice, QIODevice::WriteOnly);
    out << qint32(0x1035) << qint32(1);
    QTest::newRow("no data") << QByteArray("raise()") << QByteArray() << "raise()";
    QTest::newRow("short data") << QByteArray("x()") << QByteArray("\x01\xff", 2) << "x() [01 ff]";
    const QString first32 = QString::fromLatin1(big.first(32).toHex(' '));
    // 32 bytes is the largest payload that is printed whole. Longer ones show their size and the
    // first 32 bytes. For a message whose arguments are known, those are printed and only the
    // surplus is counted: 8 + 4194304 bytes give "+4194304 more bytes".
    QTest::newRow("32 bytes in full") << QByteArray("x()") << big.first(32)
                                      << "x() [" + first32 + "]";
    QTest::newRow("4 MiB") << QByteArray("x()") << big
                           << "x() [4194304 bytes: " + first32 + " …]";
    QTest::newRow("key with 4 MiB more") << QByteArray("keyMsg(int,int)") << voice + big
                                         << QString("keyMsg(int,int) 0x1035, 1 [+4194304 more bytes]");
}

void TestSim::messageTexts()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QCOMPARE(MessageText::describe(message, data), text);
}

void TestSim::keyScripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<int>>("presses");
    // A step gives the phone's code of the key and how many presses it makes. The same key may be
    // written by the host's name, the phone's name or its code: Return, centre and 0x1004 all give
    // 0x1004. Case and blanks around a name do not matter.
    QTest::newRow("host names") << "Return,Left,F9" << QList<int>{0x1004, 0x1012, 0x1038}
                                << QList<int>{1, 1, 1};
    QTest::newRow("any case, spaces") << " return , pgup" << QList<int>{0x1004, 0x1016}
                                      << QList<int>{1, 1};
    QTest::newRow("phone names") << "voice,soft-right,centre" << QList<int>{0x1035, 0x103A, 0x1004}
                                 << QList<int>{1, 1, 1};
    QTest::newRow("codes") << "0x1032,0X30" << QList<int>{0x1032, 0x30} << QList<int>{1, 1};
    QTest::newRow("dial keys") << "5,*,#" << QList<int>{0x35, 0x2A, 0x23} << QList<int>{1, 1, 1};
    // A count after the colon is the number of presses, and "long" stands for 8. The two are
    // delivered differently, which the numbers here do not show; see keyScriptEvents.
    QTest::newRow("held") << "Backspace:long,Down:3" << QList<int>{0x1032, 0x1015}
                          << QList<int>{8, 3};
}

void TestSim::keyScripts()
{
    QFETCH(QString, script);
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, presses);
    QString error;
    const auto steps = KeyNames::parseScript(script, &error);
    QVERIFY2(steps.has_value(), qPrintable(error));
    QList<int> gotCodes;
    QList<int> gotPresses;
    for (const KeyNames::Step &step : *steps) {
        gotCodes << step.key.phoneCode;
        gotPresses << step.presses;
    }
    QCOMPARE(gotCodes, codes);
    QCOMPARE(gotPresses, presses);
}

// What a played script delivers: "P"/"R" for press and release, "+" for an
// auto-repeated press.
void TestSim::keyScriptEvents_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("events");
    // Events are written as the kind and the key's code in hex. A count of 3 makes three full
    // clicks, each with its own release. A long press is one press, seven repeats and one release,
    // so 1 + 7 gives the 8 presses that the parser reports for it.
    QTest::newRow("one key") << "5" << QStringList{"P 35", "R 35"};
    QTest::newRow("pressed three times")
        << "5:3,Return"
        << QStringList{"P 35", "R 35", "P 35", "R 35", "P 35", "R 35", "P 1004", "R 1004"};
    QStringList held{"P 1015"};
    for (int i = 1; i < 8; ++i)
        held << "+ 1015";
    held << "R 1015";
    QTest::newRow("held") << "Down:long" << held;
}

void TestSim::keyScriptEvents()
{
    QFETCH(QString, script);
    QFETCH(QStringList, events);

    KeyRecorder target;

    QString error;
    const auto steps = KeyNames::parseScript(script, &error);
    QVERIFY2(steps.has_value(), qPrintable(error));
    KeyScript play(*steps, &target, 0);
    // The spy is connected before the script starts, so the end cannot be missed even when the
    // script is over quickly. The 5 s are only a limit for a script that never ends.
    QSignalSpy finished(&play, &KeyScript::finished);
    play.start();
    QVERIFY(finished.wait(5000));
    QStringList got;
    for (const KeyRecorder::Seen &s : std::as_const(target.seen)) {
        // The kind of event is looked at before the repeat flag, so a release is written "R"
        // whether or not it was marked as a repeat.
        const QString kind = s.type == QEvent::KeyRelease ? QStringLiteral("R")
                             : s.autoRepeat               ? QStringLiteral("+")
                                                          : QStringLiteral("P");
        got << kind + QLatin1Char(' ') + QString::number(s.key, 16);
    }
    QCOMPARE(got, events);
}

void TestSim::badKeyScripts_data()
{
    QTest::addColumn<QString>("script");
    // A lone comma has no step in it, and that is an error rather than an empty script. Codes must
    // be above 0 and below 0x10000, and a count must be a number of at least 1 or the word "long".
    QTest::newRow("empty") << ",";
    QTest::newRow("unknown") << "Return,Hyper";
    QTest::newRow("zero code") << "0x0";
    QTest::newRow("code too big") << "0x10000";
    QTest::newRow("no presses") << "Return:0";
    QTest::newRow("bad count") << "Return:often";
}

void TestSim::badKeyScripts()
{
    QFETCH(QString, script);
    QString error;
    QVERIFY(!KeyNames::parseScript(script, &error).has_value());
    QVERIFY(!error.isEmpty());
}

// The X server's name of a key gives what the key map's name gives: the same
// phone code and the same host key, so a script presses the same key.
void TestSim::xKeyNamesGiveTheSameKeys_data()
{
    QTest::addColumn<QString>("xName");
    QTest::addColumn<QString>("mapName");
    // Enter and KP_Enter are two different keys: the first is the main one, which the key map
    // calls Return, the second the one on the keypad. The comparison covers the host key as well
    // as the phone's code, so mixing up two host keys is noticed even where they press the same
    // phone key.
    QTest::newRow("Escape") << "Escape" << "Esc";
    QTest::newRow("Enter") << "Enter" << "Return";
    QTest::newRow("KP_Enter") << "KP_Enter" << "Enter (keypad)";
    QTest::newRow("Prior") << "Prior" << "PgUp";
    QTest::newRow("Page_Up") << "Page_Up" << "PgUp";
    QTest::newRow("Next") << "Next" << "PgDn";
    QTest::newRow("Page_Down") << "Page_Down" << "PgDn";
    QTest::newRow("BackSpace") << "BackSpace" << "Backspace";
    QTest::newRow("asterisk") << "asterisk" << "*";
    QTest::newRow("KP_Multiply") << "KP_Multiply" << "*";
    QTest::newRow("numbersign") << "numbersign" << "#";
    QTest::newRow("raise volume") << "XF86AudioRaiseVolume" << "Volume up";
    QTest::newRow("any case") << "escape" << "Esc";
}

void TestSim::xKeyNamesGiveTheSameKeys()
{
    QFETCH(QString, xName);
    QFETCH(QString, mapName);
    const std::optional<KeyNames::Key> x = KeyNames::resolve(xName);
    const std::optional<KeyNames::Key> mapped = KeyNames::resolve(mapName);
    QVERIFY(x.has_value());
    QVERIFY(mapped.has_value());
    QCOMPARE(x->phoneCode, mapped->phoneCode);
    QCOMPARE(x->hostKey, mapped->hostKey);
}

// A wrong name is refused with the names that would do, and each listed name
// presses a key.
void TestSim::wrongKeyNameListsValidNames()
{
    QString error;
    QVERIFY(!KeyNames::parseScript(QStringLiteral("Return,Escpe"), &error).has_value());
    // The message must quote the wrong name and offer names of each sort: the key map's, the X
    // server's, the phone's, and a code.
    for (const char *name : {"\"Escpe\"", "Return", "Esc", "Escape", "Prior", "soft-left", "0x1004"})
        QVERIFY2(error.contains(QLatin1String(name)), qPrintable(error));
    const QStringList names = KeyNames::validNames();
    for (const QString &name : names)
        QVERIFY2(KeyNames::resolve(name).has_value(), qPrintable(name));
    // Names are matched without regard to case, so two that differ only in case would be one and
    // the same. Lower-casing them and dropping duplicates must therefore leave the count
    // unchanged.
    QStringList folded = names;
    for (QString &name : folded)
        name = name.toLower();
    folded.removeDuplicates();
    QCOMPARE(folded.size(), names.size());

    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    // The same mistake through the program itself: the list of names has to arrive on standard
    // error, with the exit code of a wrong command line.
    const Run run = runProgram(Simulator, {QStringLiteral("--root"), dir.path() + QStringLiteral("/phone"),
                                           QStringLiteral("--keys"), QStringLiteral("Escpe"),
                                           QStringLiteral("--quit-after"), QStringLiteral("0")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QLatin1String("Escape")), qPrintable(run.err));
}

// --help needs no display and no phone: it lists every option and every key
// of the key map with its phone code.
void TestSim::helpListsOptionsAndKeys()
{
    // Without a platform setting and a display, a program that first set up its windows would fail
    // here. Help therefore has to be answered before that point.
    QProcessEnvironment env = offscreen();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    const Run run = runProgram(Simulator, {QStringLiteral("--help")}, env);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.out.contains(QLatin1String("Phone root:")));
    for (const char *option : {"--root", "--screenshot", "--keys", "--clock", "--dump",
                               "--quit-after", "--key-interval", "--version"})
        QVERIFY2(run.out.contains(QLatin1String(option)), option);
    // Each row of the key map has to fill a whole printed line: two blanks, the host key, the code
    // and the meaning, with any number of blanks between. The names are escaped because some hold
    // characters with a meaning in a pattern, such as "*" or the brackets in "Enter (keypad)".
    for (const PhoneKey::MapRow &row : PhoneKey::keyMap()) {
        const QRegularExpression line(QStringLiteral("\n  %1 +%2 +%3\n")
                                          .arg(QRegularExpression::escape(row.hostName),
                                               PhoneKey::codeText(row.phoneKey),
                                               QRegularExpression::escape(row.meaning)));
        QVERIFY2(line.match(run.out).hasMatch(), qPrintable(row.hostName));
    }
    QVERIFY(run.out.contains(QLatin1String("F12 or ?")));
}

namespace {

// Records the phone keys it receives with the moment they came.
class TimedKeys : public QWidget
{
public:
    // One letter for each event: "P" a press, "+" a repeated press, "R" a release, "r" a release
    // marked as a repeat. The last kind should never come from a real key, so it has a letter of
    // its own.
    QStringList seen;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        seen << (e->isAutoRepeat() ? QStringLiteral("+") : QStringLiteral("P"));
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        seen << (e->isAutoRepeat() ? QStringLiteral("r") : QStringLiteral("R"));
    }
};

} // namespace

void TestSim::heldKeysAreTimedBySimulator_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("keyboardRepeatMs"); // 0: the keyboard does not repeat
    QTest::addColumn<bool>("fromKeyboard");    // with the keyboard's scan code
    QTest::addColumn<bool>("marked");          // the keyboard's repeats are marked as such
    // The rows differ in what the host's keyboard does during the hold, while the expected result
    // is the same for all that come from a keyboard. The last row has no scan code, as scripted
    // keys have none, and its repeats must come through untouched.
    QTest::newRow("tap") << 100 << 0 << true << true;
    QTest::newRow("hold, keyboard repeat off") << 1300 << 0 << true << true;
    QTest::newRow("hold, fast keyboard repeat") << 1300 << 20 << true << true;
    QTest::newRow("hold, slow keyboard repeat") << 1300 << 400 << true << true;
    QTest::newRow("hold, unmarked keyboard repeat") << 1300 << 40 << true << false;
    QTest::newRow("scripted keys pass as they are") << 1300 << 100 << false << true;
}

// A key held down: the keyboard's repeats (release and press pairs, as the X
// server sends them, marked as repeats or not) never reach the phone; the phone
// repeats the key itself, as many times as the hold's length gives, and
// releases it once, at the real release. A hold of 1.3 s is a long press for
// the desktop (more than five presses) whatever the keyboard did.
void TestSim::heldKeysAreTimedBySimulator()
{
    QFETCH(int, holdMs);
    QFETCH(int, keyboardRepeatMs);
    QFETCH(bool, fromKeyboard);
    QFETCH(bool, marked);

    TimedKeys target;
    target.setFocusPolicy(Qt::StrongFocus);
    target.show();
    target.activateWindow();
    target.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&target));
    // The hook holds a reference to this object, so it has to be cleared before the function ends.
    // It sits in the application, which sees an event on its way to the widget and can keep it
    // back.
    HeldKeys held(&target);
    auto *app = static_cast<ZApplication *>(qApp);
    app->setKeyHook([&held](QKeyEvent *event) { return held.handle(event); });
    const quint32 scanCode = fromKeyboard ? 117 : 0; // the X server's code of PgDn
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_PageDown, Qt::NoModifier, scanCode, 0, 0, QString(), repeat);
        QApplication::sendEvent(&target, &event);
    };

    QElapsedTimer clock;
    clock.start();
    send(QEvent::KeyPress, false);
    int pairs = 0;
    while (clock.elapsed() < holdMs) {
        // With a repeating keyboard each round waits one repeat interval, otherwise 10 ms. The
        // time is looked at again after the wait, so no pair is sent once the hold is over: the
        // real release comes next.
        QTest::qWait(keyboardRepeatMs ? keyboardRepeatMs : 10);
        if (keyboardRepeatMs && clock.elapsed() < holdMs) {
            send(QEvent::KeyRelease, marked);
            send(QEvent::KeyPress, marked);
            ++pairs;
        }
    }
    // The time is taken just before and just after the release, so the hold as the program saw it
    // lies between the two. The number of repeats is later compared with the range these two
    // values allow, as an exact number would depend on the machine's speed.
    const qint64 heldAtLeast = clock.elapsed();
    send(QEvent::KeyRelease, false);
    const qint64 heldAtMost = clock.elapsed();
    // The release may reach the target some time after it was sent, hence the wait for it. The
    // further wait of PairMs gives a stray second event the chance to show up before the list is
    // judged.
    QVERIFY(QTest::qWaitFor([&] { return target.seen.endsWith(QStringLiteral("R")); }, 5000));
    QTest::qWait(HeldKeys::PairMs);
    app->setKeyHook({});

    QCOMPARE(target.seen.first(), QStringLiteral("P"));
    QCOMPARE(target.seen.last(), QStringLiteral("R"));
    const int repeats = int(target.seen.count(QStringLiteral("+")));
    // Scripted keys already carry their own repeats, so timing them again would change the script.
    // Every repeat pair that was sent must arrive, as "r" and "+".
    if (!fromKeyboard) {
        QCOMPARE(repeats, pairs);
        QCOMPARE(int(target.seen.count(QStringLiteral("r"))), pairs);
        return;
    }
    // For a key from the keyboard the list must be exactly one press, the repeats and one release.
    // The size check, repeats + 2, excludes a second "P", which is what an unmarked repeat pair
    // would leave.
    QCOMPARE(target.seen.count(QStringLiteral("R")), 1);
    QCOMPARE(target.seen.count(QStringLiteral("r")), 0);
    QCOMPARE(target.seen.size(), repeats + 2);
    // The two clocks start and stop a moment apart.
    QVERIFY2(repeats >= HeldKeys::repeatsFor(heldAtLeast - 2)
                 && repeats <= HeldKeys::repeatsFor(heldAtMost + 2),
             qPrintable(QStringLiteral("%1 repeats in %2..%3 ms").arg(repeats).arg(heldAtLeast).arg(heldAtMost)));
    // The presses are the first one and its repeats. A hold of 1300 ms must give more than five
    // and the 100 ms tap at most five, since more than five is where the desktop sees a long
    // press.
    QCOMPARE(repeats + 1 > 5, holdMs >= 1000);
}

void TestSim::heldKeysFollowThePhysicalKey_data()
{
    // Keyboard events: "p" press, "r" release, then the character the key
    // types, its scan code and the X server's timestamp; "lost" is the
    // simulator losing the keyboard. What the phone gets: P/R and the key.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("phone");
    // The scan code tells that this is one key: it is pressed as "*" and let go as "8", both with
    // code 17, and the phone must get the release of "*". Otherwise "*" would stay down for ever.
    QTest::newRow("Shift+8 let go as 8 after Shift") << "p*/17@100 r8/17@180" << "P* R*";
    // Release at 40 and press at 80 are 40 apart, so these are two real presses. In the next row
    // both carry the time 30: that is the X server's repeat, and the phone sees one key held from
    // 0 to 60.
    QTest::newRow("quick second press of a key") << "p2/11@0 r2/11@40 p2/11@80 r2/11@120"
                                                 << "P2 R2 P2 R2";
    QTest::newRow("the X server's repeat pair") << "p2/11@0 r2/11@30 p2/11@30 r2/11@60" << "P2 R2";
    QTest::newRow("two keys overlapping") << "p1/10@0 p2/11@20 r1/10@40 r2/11@60" << "P1 P2 R1 R2";
    QTest::newRow("keyboard lost while held") << "p8/17@0 lost r8/17@900" << "P8 R8";
    // When the keyboard is lost, the keys still down are released, the last one pressed first: "R2
    // R1". The real releases that come afterwards belong to no key that is down and must add
    // nothing.
    QTest::newRow("keyboard lost with two down") << "p1/10@0 p2/11@20 lost r1/10@40 r2/11@60"
                                                  << "P1 P2 R2 R1";
}

// A key is one physical key from its press to its release, whatever it types
// in between (Shift let go first) and however soon it is pressed again; the
// keyboard's repeat pairs (a release and a press at the same moment) are not
// presses; a key never stays down once the simulator lost the keyboard.
void TestSim::heldKeysFollowThePhysicalKey()
{
    QFETCH(QString, events);
    QFETCH(QString, phone);

    struct Keys : QWidget
    {
        QStringList seen;
        void keyPressEvent(QKeyEvent *e) override
        {
            // For the keys used here the code is the character itself, so it can be written behind
            // the letter as it is: "P2" for a press of 2.
            seen << (e->isAutoRepeat() ? QStringLiteral("+") : QStringLiteral("P")) + QChar(e->key());
        }
        void keyReleaseEvent(QKeyEvent *e) override
        {
            seen << (e->isAutoRepeat() ? QStringLiteral("r") : QStringLiteral("R")) + QChar(e->key());
        }
    } target;
    target.setFocusPolicy(Qt::StrongFocus);
    target.show();
    target.activateWindow();
    target.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&target));
    HeldKeys held(&target);
    auto *app = static_cast<ZApplication *>(qApp);
    app->setKeyHook([&held](QKeyEvent *event) { return held.handle(event); });
    static const QRegularExpression event(QStringLiteral("^([pr])(.)/(\\d+)@(\\d+)$"));
    for (const QString &step : events.split(QLatin1Char(' '))) {
        // This word stands for the moment at which the simulator loses the keyboard. It is not a
        // key event, so it goes straight to the object instead of through the hook.
        if (step == QLatin1String("lost")) {
            held.releaseAll();
            continue;
        }
        const QRegularExpressionMatch m = event.match(step);
        QVERIFY2(m.hasMatch(), qPrintable(step));
        const QChar typed = m.captured(2).at(0);
        QKeyEvent key(m.captured(1) == QLatin1String("p") ? QEvent::KeyPress : QEvent::KeyRelease,
                      typed.unicode(), Qt::NoModifier, m.captured(3).toUInt(), 0, 0, QString(typed));
        // The timestamp comes from the row, not from the clock. The steps follow each other about
        // 5 ms apart whatever the row says, so telling a repeat pair from two presses has to rest
        // on these values.
        key.setTimestamp(m.captured(4).toULongLong());
        QApplication::sendEvent(&target, &key);
        QTest::qWait(5);
    }
    // Leaves time for a release that was held back to see whether a press would follow. Only then
    // is the list complete, and the hook, which refers to a local object, can go.
    QTest::qWait(HeldKeys::PairMs * 3);
    app->setKeyHook({});
    QCOMPARE(target.seen.join(QLatin1Char(' ')), phone);
}

// What the simulator prints for a launch: the id and the registry's name.
void TestSim::launchNamesApplication()
{
    QTemporaryDir dir;
    PhoneRoot::setRoot(dir.path());
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/tmp")));
    {
        // The registry of this test has a single entry: a group named by the program's id, with
        // its name inside. It is flushed and closed before describe looks the id up.
        ZConfig registry(dir.path() + QStringLiteral("/tmp/AMmenu"));
        registry.writeEntry(QStringLiteral("6aff7618-c940-48d9-ad3b-3106d9a884c2"),
                            QStringLiteral("Name"), "Alarm Clock");
        QVERIFY(registry.flush());
    }
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    PhoneData::writeUuid(out, QUuid(QStringLiteral("{6aff7618-c940-48d9-ad3b-3106d9a884c2}")));

    QCOMPARE(PhoneSide::describe("/AM/Launcher", "launchApp", data),
             QStringLiteral("/AM/Launcher <- launchApp {6aff7618-c940-48d9-ad3b-3106d9a884c2}: "
                            "starts \"Alarm Clock\""));
    // An id the registry lacks is still printed, with a remark where it was looked for. Data cut
    // short, 7 of the 16 bytes of an id, must be reported as truncated instead of being read as
    // some other id.
    const QByteArray unknown = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QVERIFY(PhoneSide::describe("/AM/Launcher", "launchApp", unknown)
                .endsWith(QLatin1String(": not in /tmp/AMmenu")));
    QVERIFY(PhoneSide::describe("/AM/Launcher", "launchApp", data.left(7))
                .contains(QLatin1String("truncated")));
    PhoneRoot::setRoot(QString());
}

// A link with an absolute target stays a link (the phone resolves it inside
// its root); a link inside the tree points into the copy, not back to the original.
void TestSim::copyKeepsLinks()
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/source");
    QVERIFY(QDir().mkpath(source + QStringLiteral("/proc")));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/etc")));
    // The link's target need not exist, and on a phone it means the phone's own /proc. Were it
    // followed while copying, the host's memory report would end up in the copy as a file.
    QVERIFY(QFile::link(QStringLiteral("/proc/meminfo"), source + QStringLiteral("/proc/meminfo")));
    {
        QFile file(source + QStringLiteral("/etc/version"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1.0\n");
    }
    // The source file is made read-only, as in a source tree without write permission. The copy
    // has to be writable all the same, because the simulator changes its phone; the check of
    // isWritable below rests on this.
    QVERIFY(QFile::setPermissions(source + QStringLiteral("/etc/version"), QFile::ReadOwner));
    QVERIFY(QFile::link(QStringLiteral("../etc/version"), source + QStringLiteral("/proc/version")));

    const QString copy = dir.path() + QStringLiteral("/copy");
    // Something is already at the destination. The copy replaces it, so a folder that the source
    // does not have must be gone afterwards.
    QVERIFY(QDir().mkpath(copy + QStringLiteral("/old")));
    QString error;
    QVERIFY2(SimRoot::copyTree(source, copy, &error), qPrintable(error));

    QVERIFY(!QFileInfo::exists(copy + QStringLiteral("/old")));
    QVERIFY(QFileInfo(copy + QStringLiteral("/proc/meminfo")).isSymLink());
    QCOMPARE(QFileInfo(copy + QStringLiteral("/proc/meminfo")).symLinkTarget(),
             QStringLiteral("/proc/meminfo"));
    QVERIFY(QFileInfo(copy + QStringLiteral("/proc/version")).isSymLink());
    // The relative link leads from proc to ../etc/version, and inside the copy that has to be the
    // copy's own file. Comparing absolute paths shows that it does not lead back to the source.
    QCOMPARE(QFileInfo(copy + QStringLiteral("/proc/version")).symLinkTarget(),
             QFileInfo(copy + QStringLiteral("/etc/version")).absoluteFilePath());
    QVERIFY(QFileInfo(copy + QStringLiteral("/etc/version")).isWritable());

    // A missing source fails, and what is at the destination survives. So a mistyped path does not
    // cost the user the phone that was there.
    QVERIFY(!SimRoot::copyTree(dir.path() + QStringLiteral("/none"), copy, &error));
    QVERIFY(QFileInfo(copy + QStringLiteral("/etc/version")).exists());
}

// Puts a PhonePrograms object in place of the shell runner for just as long as the commands run,
// and collects each line it reports. The runner is cleared before the function returns because the
// object is a local one. Lines that would come later are not seen, so the commands must do their
// work before they return.
QStringList TestSim::play(const std::function<void()> &commands)
{
    PhonePrograms programs("EZX/Application/Lumora");
    QStringList lines;
    connect(&programs, &PhonePrograms::line, [&](const QString &text) { lines << text; });
    ShellRunner::setInstance(&programs);
    commands();
    ShellRunner::setInstance(nullptr);
    return lines;
}

void TestSim::phoneProgramsArePlayed_data()
{
    // The number picks the case in the test's switch, because a lambda with several commands would
    // be harder to keep in a table. A number without a case would run nothing and fail at the
    // first check, which needs a "shell: " line.
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<PhoneCheck>("check");

    using S = SimulatedPhone::State;
    QTest::newRow("camera flash")
        << 0 << QStringList{"cameraflash turns the flash on"}
        << PhoneCheck([] { return SimulatedPhone::stateNumber(S::Flash) == 1; });
    // The tool toggles: run once it leaves the flash on, run twice it is off again. Both lines
    // must be reported, not only the final state.
    QTest::newRow("camera flash twice")
        << 1 << QStringList{"flash on", "flash off"}
        << PhoneCheck([] { return SimulatedPhone::stateNumber(S::Flash) == 0; });
    QTest::newRow("keylock")
        << 2 << QStringList{"keylock locks the keypad; F10 (right soft key), then * unlocks it"}
        << PhoneCheck([] { return SimulatedPhone::stateNumber(S::KeypadLock) == 1; });
    QTest::newRow("inbox") << 3 << QStringList{"inbox opens the message inbox"}
                           << PhoneCheck([] { return true; });
    QTest::newRow("window server") << 4 << QStringList{"window server is already running"}
                                   << PhoneCheck([] { return true; });
    // A link left at /tmp/pid is replaced, never written through.
    QTest::newRow("phone application's pid")
        << 5 << QStringList{"/tmp/pid starts with [LUMORA]", "pid 412"}
        << PhoneCheck([] {
               return fileBytes(PhoneRoot::path("/tmp/pid")) == "[LUMORA]\nPID = 412\n"
                      && fileBytes(PhoneRoot::path("/outside")) == "keep";
           });
    // With nothing running under these names, each command must say so and succeed; the desktop
    // gives them without asking first.
    QTest::newRow("nothing to kill")
        << 6 << QStringList{"no process named bluetooth", "no process named addrbk"}
        << PhoneCheck([] { return true; });
    QTest::newRow("bluetooth marker")
        << 7 << QStringList{"rm removes /tmp/BT.on"}
        << PhoneCheck([] { return !QFileInfo::exists(PhoneRoot::path("/tmp/BT.on")); });
    // A command line the simulator does not know, naming real tools of the host. It must be
    // reported as not run, which is the case in which the traps matter most.
    QTest::newRow("anything else")
        << 10 << QStringList{"not a program of the phone; nothing runs"}
        << PhoneCheck([] { return true; });
}

// Each command the desktop can hand to the phone's shell is printed and played
// on the simulated phone; none reaches a shell of the host, where each of the
// phone's tools and the host tools the command lines name would leave a mark.
void TestSim::phoneProgramsArePlayed()
{
    QFETCH(int, which);
    QFETCH(QStringList, said);
    QFETCH(PhoneCheck, check);

    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");
    HostTraps traps;
    QVERIFY(traps.install(dir.path(), root));
    // The PATH of this very process is changed, since the commands run inside it: a shell started
    // from here would find the traps first. The old value is kept to be put back.
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", traps.bin.toLocal8Bit() + ':' + oldPath);
    PhoneRoot::setRoot(root);
    {
        QFile outside(root + QStringLiteral("/outside"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("keep");
    }
    QVERIFY(QDir().mkpath(root + QStringLiteral("/tmp")));
    // The link is laid so that a careless write to /tmp/pid would end up in the file outside. The
    // check of the pid row reads both files to see that the link was replaced and "keep" is still
    // there.
    QVERIFY(QFile::link(root + QStringLiteral("/outside"), root + QStringLiteral("/tmp/pid")));
    {
        QFile marker(root + QStringLiteral("/tmp/BT.on"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }

    const QStringList lines = play([which] {
        switch (which) {
        case 0: PhoneCommands::startCameraFlash(); break;
        case 1: PhoneCommands::startCameraFlash(); PhoneCommands::startCameraFlash(); break;
        case 2: PhoneCommands::startKeyLock(); break;
        case 3: PhoneCommands::startInbox(); break;
        case 4: PhoneCommands::startWindowServer(); break;
        case 5: PhoneCommands::writePidHeader(); PhoneCommands::appendPhonePid(); break;
        case 6: PhoneCommands::killBluetooth(); PhoneCommands::killAddressBook(); break;
        case 7: PhoneCommands::removeBluetoothMarker(); break;
        case 10: ShellRunner::instance().run(QStringLiteral("busybox killall sh; ps")); break;
        }
    });
    // The check reads the phone's files and state, so it has to come before the root is reset. The
    // assertions wait until PATH and root are back, because a failing one leaves the function at
    // once.
    const bool checked = check();
    qputenv("PATH", oldPath);
    PhoneRoot::setRoot(QString());

    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(lines.value(0).startsWith(QLatin1String("shell: ")), qPrintable(all));
    for (const QString &text : said)
        QVERIFY2(all.contains(QStringLiteral("phone: ")) && all.contains(text), qPrintable(all));
    QVERIFY2(checked, qPrintable(all));
    // A program started in the background would need a moment to leave its mark, so the folder is
    // looked at only after a short wait.
    QTest::qWait(100);
    QVERIFY2(traps.left().isEmpty(), qPrintable(traps.left().join(QLatin1Char(' '))));
}

// "busybox killall NAME" ends the simulated program of that name: a Rockbox
// played by lumoractl stops; a name nothing runs under is reported.
void TestSim::killallEndsSimulatedProgram()
{
    QTemporaryDir phone;
    QProcess rockbox;
    rockbox.setProcessEnvironment(offscreen());
    rockbox.start(ControlProgram, {QStringLiteral("--root"), phone.path(), QStringLiteral("rockbox")});
    QVERIFY(rockbox.waitForStarted());
    // Only once its channel is on the bus is there something that can be found by name. Killing it
    // earlier would report no such process, and the child would run on.
    QVERIFY2(QTest::qWaitFor([] { return QCopChannel::isRegistered("EZX/Application/rockboxui.portrait"); },
                             30000),
             qPrintable(QString::fromLocal8Bit(rockbox.readAllStandardError())));

    const QStringList lines = play([] { PhoneCommands::killRockbox(); });
    const bool ended = rockbox.waitForFinished(30000);
    // If it did not stop within 30 s it is ended here, before the first check, so that a failure
    // leaves no process behind on the bus.
    if (!ended)
        rockbox.kill();
    const QString out = QString::fromLocal8Bit(rockbox.readAllStandardOutput());
    QVERIFY2(ended, qPrintable(out));
    QCOMPARE(rockbox.exitCode(), 0);
    QVERIFY2(out.contains(QLatin1String("Rockbox stopped")), qPrintable(out));
    // The desktop does not know which of the two Rockbox programs runs, so it tries both names.
    // One is ended and the other reported as missing, and the order of the lines is part of the
    // check.
    QCOMPARE(lines, (QStringList{"shell: busybox killall rockboxui.portrait",
                                 "phone: killall ends rockboxui.portrait",
                                 "shell: busybox killall rockboxui.landscape",
                                 "phone: killall: no process named rockboxui.landscape"}));
}

// The theme set-up, which Desktop settings starts through the phone services,
// moves the phone to its next theme (and round again), with the theme's
// wallpaper, and the simulator tells the desktop that the theme changed.
void TestSim::themeSetupSwitchesTheme()
{
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");
    PhoneRoot::setRoot(root);
    // Sorted by name, as the expected first theme is the first of this list. At least two are
    // needed, or a switch could not be told from standing still.
    const QStringList themes =
        QDir(root + SimulatedPhone::ThemeFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY2(themes.size() >= 2, qPrintable(themes.join(' ')));
    // Opens the file anew at each call, because the switch writes it through another object and an
    // old one might still hold what it read before.
    const auto currentSkin = [&] {
        return ZConfig(root + QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_theme.cfg"), false)
            .readEntry(QStringLiteral("THEME_GROUP_LOG"), QStringLiteral("CurrentSkin"));
    };
    const QString first = currentSkin();
    QCOMPARE(first, QStringLiteral("/usr/theme/") + themes.first());

    QCopChannel desktop("EZX/Application/Lumora");
    QList<QByteArray> received;
    connect(&desktop, &QCopChannel::received,
            [&](const QByteArray &message, const QByteArray &) { received << message; });

    SimulatedPhone phone;
    PhonePrograms programs("EZX/Application/Lumora");
    // This connection is what carries the news: the phone switches the theme and signals that it
    // is done, and the programs object then prints the line and tells the desktop over the bus.
    connect(&phone, &SimulatedPhone::themeSetupDone, &programs, &PhonePrograms::themeSetupDone);
    QStringList lines;
    connect(&programs, &PhonePrograms::line, [&](const QString &text) { lines << text; });
    QStringList seen{first};
    // As many switches as there are themes make one full round. With two themes A and B the list
    // ends up as A, B, A: the last equals the first, and the set of all names has two members, so
    // no theme was skipped.
    for (int n = 1; n <= themes.size(); ++n) {
        lines.clear();
        phone.runThemeSetup();
        const QString skin = currentSkin();
        QCOMPARE(lines, QStringList{"phone: themesetup switches the theme to " + skin});
        QCOMPARE(phone.calls().last(), QStringLiteral("SETUP_THEME: /usr/SYSqtapp/systemsetup/themesetup"));
        QCOMPARE(SimulatedPhone::state(SimulatedPhone::State::ThemeWallpaper),
                 skin + QStringLiteral("/wallpaper.png"));
        QVERIFY(QFileInfo::exists(root + skin + QStringLiteral("/wallpaper.png")));
        // Bus messages arrive through the event loop, hence the wait. Comparing the size with n
        // asks for exactly one message for each switch.
        QVERIFY(QTest::qWaitFor([&] { return received.size() == n; }, 10000));
        QCOMPARE(received.last(), QByteArray("signalThemeChange()"));
        seen << skin;
    }
    PhoneRoot::setRoot(QString());
    QCOMPARE(seen.last(), first);
    QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), themes.size());
}

// A phone root whose programs would leave a mark on the host: the desktop
// starts the window server (the root asks for it), the held camera key starts
// the flash tool and the call key in a call asks ps for the phone's process.
// Each is reported and played; no mark is left.
void TestSim::simulatorRunsNothingOnHost()
{
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");
    HostTraps traps;
    QVERIFY(traps.install(dir.path(), root));
    {
        // Both files must be there before the start: the marker makes the desktop ask for the
        // window server, and the saved state puts the phone in a call, which changes what the call
        // key does.
        QFile marker(root + QStringLiteral("/ezxlocal/lumora.qws"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        ZConfig state(root + QStringLiteral("/.simulator/phone.cfg"));
        state.writeEntry(QStringLiteral("Phone"), QStringLiteral("InCall"), QStringLiteral("1"));
        QVERIFY(state.flush());
    }
    // The traps are first on the child's PATH, while the phone's own tools were replaced under its
    // root. A program started either way would leave a mark.
    const Run run = runProgram(Simulator,
                               {QStringLiteral("--root"), root, QStringLiteral("--keys"),
                                QStringLiteral("F5:long,F1"), QStringLiteral("--quit-after"),
                                QStringLiteral("0")},
                               traps.environment(offscreen()));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    for (const char *text : {"phone: windowsserver: the phone's window server is already running",
                             "phone: cameraflash turns the flash on",
                             "phone: ps finds the phone application, pid 412"}) {
        QVERIFY2(run.out.contains(QLatin1String(text)), qPrintable(run.out));
    }
    // Each command is printed once as "shell: " and answered once as "phone: ", so equal counts
    // mean that none was left without an answer. The texts above would not show a further command
    // that nobody played.
    QCOMPARE(run.out.count(QLatin1String("shell: ")), run.out.count(QLatin1String("phone: ")));
    QCOMPARE(fileBytes(root + QStringLiteral("/tmp/pid")), QByteArray("[LUMORA]\nPID = 412\n"));
    QVERIFY2(traps.left().isEmpty(), qPrintable(traps.left().join(QLatin1Char(' '))));
}

namespace {

// Counts the keys that reach it.
class KeyCounter : public QWidget
{
public:
    // Presses are stored as the key's code and releases as its negative, so one list tells the
    // order of both: a click of 5 is 0x35, then -0x35.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
    void keyReleaseEvent(QKeyEvent *event) override { keys << -event->key(); }
};

// A phone root of its own and the simulated keypad between the keys and a
// widget that counts what reaches it; undone when it goes.
struct KeypadOnWidget
{
    // The hook captures this object, so it must stay where it was made; it is used only as a local
    // variable. From here on every key event of the process passes the keypad first and goes on to
    // the widget only when the keypad does not take it.
    KeypadOnWidget()
    {
        PhoneRoot::setRoot(dir.path());
        static_cast<ZApplication *>(qApp)->setKeyHook(
            [this](QKeyEvent *event) { return keypad.handle(event); });
        widget.show();
    }
    // The body of the destructor runs before the members go, so the hook is removed while the
    // keypad it refers to still exists. The folder is declared first and therefore deleted last.
    ~KeypadOnWidget()
    {
        static_cast<ZApplication *>(qApp)->setKeyHook({});
        PhoneRoot::setRoot(QString());
    }

    QTemporaryDir dir;
    PhoneKeypad keypad;
    KeyCounter widget;
};

// Turns each raw payload into its two integers, the key's code and the kind, so that a failed
// comparison prints numbers and not bytes.
QList<QList<int>> keyMessages(const QList<QByteArray> &data)
{
    QList<QList<int>> pairs;
    for (const QByteArray &bytes : data) {
        PayloadReader in(bytes);
        const int code = in.readInt32();
        const int kind = in.readInt32();
        pairs << QList<int>{code, kind};
    }
    return pairs;
}

} // namespace

// The voice key never reaches a widget: the phone reports it on the hardware
// key broadcast, 1 on press and 0 on release. With the keypad locked, the
// keylock program has it and nothing is broadcast.
void TestSim::voiceKeyIsOnlyBroadcast()
{
    KeypadOnWidget f;
    QCopChannel broadcast("/hardkey/bc");
    QList<QByteArray> received;
    // Only key messages are kept; another message on this channel would otherwise spoil the
    // counts.
    connect(&broadcast, &QCopChannel::received, [&](const QByteArray &message, const QByteArray &data) {
        if (message == "keyMsg(int,int)")
            received << data;
    });
    QVERIFY(QTest::qWaitForWindowExposed(&f.widget));

    // A click is a press and a release, so F6 gives two broadcasts and nothing for the widget,
    // while 5 goes to the widget and is not broadcast. The second key shows that the keypad holds
    // back only what it should.
    QTest::keyClick(&f.widget, Qt::Key_F6);
    QTest::keyClick(&f.widget, Qt::Key_5);
    QVERIFY(QTest::qWaitFor([&] { return received.size() == 2; }, 10000));
    QCOMPARE(keyMessages(received), (QList<QList<int>>{{0x1035, 1}, {0x1035, 0}}));
    QCOMPARE(f.widget.keys, (QList<int>{0x35, -0x35}));

    // Now the keypad is locked, and the same two clicks must change neither list. Nothing can be
    // waited for when nothing should come, so a fixed 200 ms is given for a wrong broadcast to
    // arrive.
    SimulatedPhone::setState(SimulatedPhone::State::KeypadLock, QStringLiteral("1"));
    QTest::keyClick(&f.widget, Qt::Key_F6);
    QTest::keyClick(&f.widget, Qt::Key_5);
    QTest::qWait(200);
    QCOMPARE(received.size(), 2);
    QCOMPARE(f.widget.keys.size(), 2);
}

// The unlock combination is typed while its prompt shows: the first key
// pressed now and the second after the prompt has gone do not unlock.
void TestSim::halfTypedUnlockGoesWithItsPrompt()
{
    KeypadOnWidget f;
    QList<int> prompts;
    // The number says how many keys of the combination have been typed when a prompt shows. The
    // list of them is compared at the end as a whole.
    connect(&f.keypad, &PhoneKeypad::prompted, [&](int matched) { prompts << matched; });
    QVERIFY(QTest::qWaitForWindowExposed(&f.widget));
    const auto locked = [] {
        return SimulatedPhone::stateNumber(SimulatedPhone::State::KeypadLock) == 1;
    };
    SimulatedPhone::setState(SimulatedPhone::State::KeypadLock, QStringLiteral("1"));

    QTest::keyClick(&f.widget, Qt::Key_F10);
    // Waits a little longer than the prompt stays, so that the F10 typed before it no longer
    // counts.
    QTest::qWait(PhoneKeypad::PromptMs + 300);
    QTest::keyClick(&f.widget, Qt::Key_Asterisk);
    QVERIFY(locked());
    QTest::keyClick(&f.widget, Qt::Key_F10);
    QTest::keyClick(&f.widget, Qt::Key_Asterisk);
    // F10 prompts with 1; the star after the wait starts from nothing and prompts with 0; the
    // second F10 prompts with 1 again. The star right after it unlocks and brings no prompt, so
    // there are three entries and not four.
    QCOMPARE(prompts, (QList<int>{1, 0, 1}));
    QVERIFY(!locked());
    // The keys that unlock belong to the keypad too: not even the last star may reach the widget
    // behind it.
    QVERIFY(f.widget.keys.isEmpty());
}

// The slider closed and no key: the desktop's tick starts the keylock program,
// which locks the simulated keypad. Keys then go to the keylock, not to the
// desktop; only the printed combination unlocks, and the desktop follows at
// its next repaint.
void TestSim::automaticLockWaitsForUnlockCombination()
{
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");
    PhoneRoot::setRoot(root);
    using S = SimulatedPhone::State;
    // The closed slider is one of the conditions of the automatic lock, so it is set before the
    // desktop is made.
    SimulatedPhone::setState(S::Slider, QStringLiteral("1"));

    PhonePrograms programs("EZX/Application/Lumora");
    QStringList lines;
    connect(&programs, &PhonePrograms::line, [&](const QString &text) { lines << text; });
    ShellRunner::setInstance(&programs);
    PhoneKeypad keypad;
    connect(&keypad, &PhoneKeypad::line, [&](const QString &text) { lines << text; });
    auto *app = static_cast<ZApplication *>(qApp);
    app->setKeyHook([&keypad](QKeyEvent *event) { return keypad.handle(event); });
    SimulatedPhone phone;
    SetClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 5)));
    // The results are collected in these variables and compared only after hook, runner and root
    // are reset. They live outside the block because the desktop they are taken from is gone by
    // then.
    QString lockAfterTicks;
    QString lockAfterWrongKeys;
    QString lockAfterUnlock;
    bool menuOpened = false;
    {
        ScreenX desktop(QStringLiteral(LUMORA_BINARY_DIR "/lumora-sim"), *app, phone, clock);
        // The unlock happens in the keypad, and the desktop looks at the lock when it repaints.
        // This connection asks for that repaint, as the desktop gets no key that would cause one.
        connect(&keypad, &PhoneKeypad::unlocked, &desktop, [&desktop] { desktop.update(); });
        QVERIFY(QTest::qWaitForWindowActive(&desktop));
        // The tick is called directly, so the test need not wait for the real timer. It stops as
        // soon as the desktop is locked, and three ticks without a lock lead to a failure further
        // down.
        for (int tick = 0; tick < 3 && !desktop.lockState().locked(); ++tick)
            desktop.Clocktick();
        lockAfterTicks = desktop.lockState().lockState;

        // Keys that would open the menu, slide the bar, or unlock in the wrong order.
        for (int key : {int(Qt::Key_F9), int(Qt::Key_Return), int(Qt::Key_Asterisk), int(Qt::Key_F10),
                        int(Qt::Key_Return), int(Qt::Key_Asterisk)}) {
            // The last three keys are F10, Return and the star. The Return in between breaks the
            // combination, so the star after it must not unlock.
            QTest::keyClick(&desktop, Qt::Key(key));
            QTest::qWait(50);
        }
        for (const ZOptionsMenu *menu : desktop.findChildren<ZOptionsMenu *>())
            menuOpened = menuOpened || menu->isVisible();
        // Joins what the phone says with what the desktop says: "1YES" means locked on both sides,
        // "0NO" unlocked on both. If the two disagree, the text shows which one is wrong.
        lockAfterWrongKeys = SimulatedPhone::state(S::KeypadLock) + desktop.lockState().lockState;

        QTest::keyClick(&desktop, Qt::Key_F10);
        QTest::keyClick(&desktop, Qt::Key_Asterisk);
        (void)QTest::qWaitFor([&] { return !desktop.lockState().locked(); }, 5000);
        lockAfterUnlock = SimulatedPhone::state(S::KeypadLock) + desktop.lockState().lockState;
    }
    app->setKeyHook({});
    ShellRunner::setInstance(nullptr);
    PhoneRoot::setRoot(QString());

    const QString all = lines.join(QLatin1Char('\n'));
    QCOMPARE(lockAfterTicks, QStringLiteral("YES"));
    QVERIFY2(all.contains(QLatin1String("phone: keylock locks the keypad; F10 (right soft key), then * unlocks it")),
             qPrintable(all));
    QVERIFY(!menuOpened);
    QCOMPARE(lockAfterWrongKeys, QStringLiteral("1YES"));
    QVERIFY2(all.contains(QLatin1String("keylock: the keypad is locked; F10 (right soft key), then * unlocks it")),
             qPrintable(all));
    QCOMPARE(lockAfterUnlock, QStringLiteral("0NO"));
    QVERIFY(all.contains(QLatin1String("keylock: keypad unlocked")));
}

void TestSim::phoneShowsItsResults_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("quitAfter");
    QTest::addColumn<QStringList>("windows"); // the phone's own windows that show
    QTest::addColumn<QStringList>("texts");   // "element=text" among them
    QTest::addColumn<bool>("menu");           // the desktop's options menu is open
    QTest::addColumn<QString>("inCall");
    QTest::addColumn<QString>("keypadLock");
    QTest::addColumn<QString>("language"); // the phone's

    const QStringList none;
    // Typing 555 and then the call key F1 places a call. The call screen then shows the number,
    // and the phone's saved state says that it is in a call after the run has ended.
    QTest::newRow("a placed call") << "5,5,5,F1" << 0 << QStringList{"callScreen"}
                                   << QStringList{"callNumber=555"} << false << "1" << "0" << "en-us";
    QTest::newRow("keys stay with the call") << "5,5,5,F1,F9,Return" << 0 << QStringList{"callScreen"}
                                             << QStringList{"callNumber=555"} << false << "1" << "0" << "en-us";
    // Esc ends the call, and the F9 after it must open the desktop's menu again. In the row above
    // the same F9 comes during the call and must not.
    QTest::newRow("the red key ends it") << "5,5,5,F1,Esc,F9" << 0 << none << none << true << "0"
                                         << "0" << "en-us";
    // F9 opens the options menu and Return takes its first item, which locks the keypad. The 5 is
    // then the first key that meets the lock, and it brings up the prompt.
    QTest::newRow("locked keypad") << "F9,Return,5" << 0 << QStringList{"unlockPrompt"}
                                   << QStringList{"unlockText=Unlock"} << false << "0" << "1" << "en-us";
    QTest::newRow("after the unlock key") << "F9,Return,5,F10" << 0 << QStringList{"unlockPrompt"}
                                          << QStringList{"unlockText=Press *"} << false << "0"
                                          << "1" << "en-us";
    // Runs half a second longer than the prompt stays. The prompt is gone, but the keypad is still
    // locked: the two are separate things.
    QTest::newRow("the prompt goes") << "F9,Return,5" << PhoneScreen::PromptMs + 500 << none << none
                                     << false << "0" << "1" << "en-us";
    QTest::newRow("unlocked") << "F9,Return,5,F10,*,F9" << 0 << none << none << true << "0" << "0" << "en-us";
    QTest::newRow("a launched program") << "F7" << 0 << QStringList{"launchNotice"}
                                        << QStringList{"noticeText=Starting Notes"} << false << "0"
                                        << "0" << "en-us";
    // Down and Return take the second item of the menu, the camera. The menu has closed by then,
    // so only the notice is left on the screen.
    QTest::newRow("a program of the phone") << "F9,Down,Return" << 0 << QStringList{"launchNotice"}
                                            << QStringList{"noticeText=Starting Camera"}
                                            << false << "0" << "0" << "en-us";
    QTest::newRow("a played shell program") << "F5:long" << 0 << QStringList{"launchNotice"}
                                            << QStringList{"noticeText=Flash on"} << false << "0"
                                            << "0" << "en-us";
    QTest::newRow("the notice goes") << "F7" << PhoneScreen::NoticeMs + 500 << none << none << false
                                     << "0" << "0" << "en-us";
    QTest::newRow("key help") << "F12" << 0 << QStringList{"keyHelp"}
                              << QStringList{"keyHelpTitle=Keys"} << false << "0" << "0" << "en-us";
    QTest::newRow("key help on ?") << "question" << 0 << QStringList{"keyHelp"} << none << false
                                   << "0" << "0" << "en-us";
    // The F9 closes the help and does nothing else, so the options menu must not be open at the
    // end.
    QTest::newRow("any key closes it") << "F12,F9" << 0 << none << none << false << "0" << "0" << "en-us";
    // The phone speaks its language.
    QTest::newRow("locked keypad, Spanish") << "F9,Return,5" << 0 << QStringList{"unlockPrompt"}
                                            << QStringList{"unlockText=Desbloquear"} << false << "0"
                                            << "1" << "es-es";
    QTest::newRow("after the unlock key, Spanish")
        << "F9,Return,5,F10" << 0 << QStringList{"unlockPrompt"} << QStringList{"unlockText=Pulse *"}
        << false << "0" << "1" << "es-es";
    QTest::newRow("a program of the phone, Spanish")
        << "F9,Down,Return" << 0 << QStringList{"launchNotice"}
        << QStringList{QString::fromUtf8("noticeText=Abriendo Cámara")} << false << "0" << "0" << "es-es";
}

namespace {

// The luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is turned from
// its stored value back to linear light before the three are weighted; the weights add up to 1.
double relativeLuminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// A text's contrast as drawn: the colour most of its box shows (what is
// behind the glyphs) against the pixel of the box that differs most from it
// (the glyphs' ink), as WCAG computes a ratio.
double textContrast(const QImage &image, const QRect &box)
{
    QHash<QRgb, int> counts;
    // Cut to the picture, because reading a pixel outside it is an error. A box that lies wholly
    // outside leaves no colours, and the result is then 1, which fails any test for readable text.
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    QRgb back = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            back = it.key();
        }
    }
    // The ratio is the lighter luminance plus 0.05 over the darker plus 0.05: black on white gives
    // 1.05 / 0.05 = 21, and a box of a single colour gives 1. Trying each colour against the
    // background finds the ink without knowing whether the text is lighter or darker.
    const double b = relativeLuminance(back);
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = relativeLuminance(it.key());
        best = qMax(best, (qMax(l, b) + 0.05) / (qMin(l, b) + 0.05));
    }
    return best;
}

} // namespace

// What the simulated phone does shows on its screen, over the desktop, in
// the dump and the screenshot of a run; the keys the phone takes never reach
// the desktop, and the desktop has them again once the phone is done.
void TestSim::phoneShowsItsResults()
{
    QFETCH(QString, keys);
    QFETCH(int, quitAfter);
    QFETCH(QStringList, windows);
    QFETCH(QStringList, texts);
    QFETCH(bool, menu);
    QFETCH(QString, inCall);
    QFETCH(QString, keypadLock);
    QFETCH(QString, language);

    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");
    ZConfig(root + QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_system.cfg"))
        .writeEntry(QStringLiteral("SYS_SYSTEM_SET"), QStringLiteral("LanguageType"), language);
    const QString picture = dir.path() + QStringLiteral("/screen.png");
    const Run run = runProgram(Simulator, {QStringLiteral("--root"), root, QStringLiteral("--keys"), keys,
                                           QStringLiteral("--quit-after"), QString::number(quitAfter),
                                           QStringLiteral("--screenshot"), picture,
                                           QStringLiteral("--dump")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    // Only visible elements of the phone's own layer count. One without a text is a window of the
    // phone; one with a text is stored as "name=text", the form the table uses. The place of both
    // kinds is kept for the look at the picture.
    QStringList shownWindows;
    QStringList shownTexts;
    QHash<QString, QRect> places;
    for (const QString &line : run.out.split(QLatin1Char('\n'))) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.value(QStringLiteral("window")).toString() != QLatin1String("PhoneOverlay")
            || !object.value(QStringLiteral("visible")).toBool())
            continue;
        const QString name = object.value(QStringLiteral("name")).toString();
        const QString text = object.value(QStringLiteral("text")).toString();
        if (text.isEmpty())
            shownWindows << name;
        else
            shownTexts << name + QLatin1Char('=') + text;
        places.insert(name, QRect(object.value(QStringLiteral("x")).toInt(),
                                  object.value(QStringLiteral("y")).toInt(),
                                  object.value(QStringLiteral("w")).toInt(),
                                  object.value(QStringLiteral("h")).toInt()));
    }
    // The windows must match exactly, so a leftover prompt or notice fails, while the texts only
    // need to include the listed ones.
    QCOMPARE(shownWindows, windows);
    for (const QString &text : texts)
        QVERIFY2(shownTexts.contains(text), qPrintable(shownTexts.join(QLatin1Char('\n'))));
    // When the menu is closed the dump has no such element, and the empty object reads as not
    // visible. That is the value the rows without a menu expect.
    const QJsonObject options = desktopElements(run.out).value(QStringLiteral("optionsMenu"));
    QCOMPARE(options.value(QStringLiteral("visible")).toBool(), menu);

    // The screenshot shows the phone's window where the dump places it, in
    // the theme's colours rather than a plain box of its own, and each of its
    // texts reads on what is behind it.
    const QImage image(picture);
    QCOMPARE(image.size(), QSize(240, 320));
    for (const QString &window : windows) {
        // The dump counts rows from below the header and the picture from the top of the screen,
        // so 20 is added: an element at y 0 is in row 20 of the picture.
        const QRect place = places.value(window).translated(0, 20);
        QVERIFY2(image.rect().contains(place.topLeft()), qPrintable(window));
        // One pixel in from the corner, so that an outer edge is not taken for the fill. The mask
        // drops the alpha byte before the comparison.
        const QRgb corner = image.pixel(place.topLeft() + QPoint(1, 1)) & 0xffffff;
        QVERIFY2(corner != 0x202020 && corner != 0x103050, qPrintable(window));
    }
    // Goes through every text that was shown, not only those in the table, so a new label on a
    // phone window is measured without a change here.
    for (const QString &text : std::as_const(shownTexts)) {
        const QString name = text.section(QLatin1Char('='), 0, 0);
        const double contrast = textContrast(image, places.value(name).translated(0, 20));
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(name).arg(contrast)));
    }

    PhoneRoot::setRoot(root);
    const QString call = SimulatedPhone::state(SimulatedPhone::State::InCall, QStringLiteral("0"));
    const QString lock = SimulatedPhone::state(SimulatedPhone::State::KeypadLock, QStringLiteral("0"));
    PhoneRoot::setRoot(QString());
    QCOMPARE(call, inCall);
    QCOMPARE(lock, keypadLock);
}

namespace {

// Alpha is masked off, so only the colour counts, and a single lit pixel is enough for false. The
// whole picture is looked at because the header and the soft keys have to be dark too.
bool allBlack(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

void TestSim::phoneBoxesWearTheTheme_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("window");
    // A point of the window on its box, in the window's coordinates.
    QTest::addColumn<QPoint>("onBox");
    // The points are chosen by window: the notices are boxes from their corner on, so 4 pixels in
    // is enough, while on the call screen the box begins further inside.
    QTest::newRow("call screen") << "5,5,5,F1" << "callScreen" << QPoint(30, 60);
    QTest::newRow("starting notice") << "F7" << "launchNotice" << QPoint(4, 4);
    QTest::newRow("keylock prompt") << "F9,Return,5" << "unlockPrompt" << QPoint(4, 4);
}

// The phone's own boxes and call screen take the theme's colours, as the
// desktop's popups do, in each theme; every text on them reads (4.5:1 or
// more, measured from the drawn pixels).
void TestSim::phoneBoxesWearTheTheme()
{
    QFETCH(QString, keys);
    QFETCH(QString, window);
    QFETCH(QPoint, onBox);

    QList<QRgb> fills;
    // Two full runs, each on a fresh phone: first with the theme the demo phone has, then after
    // one switch. The fill colour of each is kept so that they can be compared at the end.
    for (const bool sunset : {false, true}) {
        QTemporaryDir dir;
        QVERIFY(makePhone(dir));
        const QString root = dir.path() + QStringLiteral("/phone");
        if (sunset) {
            // The switch writes to the copied phone before the simulator starts, so the run begins
            // in the new theme. The root is reset at once, as the simulator gets it by its option.
            PhoneRoot::setRoot(root);
            const QString theme = SimulatedPhone::switchTheme();
            PhoneRoot::setRoot(QString());
            // The second run is meant to be the other theme. Were the order of the themes to
            // change, this stops the test before it compares two pictures of the same one.
            QVERIFY(theme.endsWith(QLatin1String("Sunset")));
        }
        const QString picture = dir.path() + QStringLiteral("/screen.png");
        const Run run = runProgram(Simulator, {QStringLiteral("--root"), root, QStringLiteral("--keys"), keys,
                                               QStringLiteral("--screenshot"), picture, QStringLiteral("--dump")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QImage image(picture);
        QRect place;
        int texts = 0;
        for (const QString &line : run.out.split(QLatin1Char('\n'))) {
            const QJsonObject e = QJsonDocument::fromJson(line.toUtf8()).object();
            if (e.value(QStringLiteral("window")).toString() != QLatin1String("PhoneOverlay")
                || !e.value(QStringLiteral("visible")).toBool())
                continue;
            const QRect box(e.value(QStringLiteral("x")).toInt(), e.value(QStringLiteral("y")).toInt() + 20,
                            e.value(QStringLiteral("w")).toInt(), e.value(QStringLiteral("h")).toInt());
            if (e.value(QStringLiteral("name")).toString() == window)
                place = box;
            if (e.value(QStringLiteral("text")).toString().isEmpty())
                continue;
            ++texts;
            const double contrast = textContrast(image, box);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 in %2: %3:1")
                                                     .arg(e.value(QStringLiteral("name")).toString(),
                                                          sunset ? QStringLiteral("Sunset") : QStringLiteral("Ocean"))
                                                     .arg(contrast)));
        }
        // Without this check a run that did not show the window at all would pass the contrast
        // part, as there would be no text to measure.
        QVERIFY2(!place.isEmpty() && texts > 0, qPrintable(run.out.right(2000)));
        fills << (image.pixel(place.topLeft() + onBox) & 0xffffff);
    }
    // Ocean's box is not Sunset's.
    QVERIFY2(fills.at(0) != fills.at(1), qPrintable(QString::number(fills.at(0), 16)));
}

void TestSim::phoneEventsShowOnThePhone_data()
{
    // Steps: "ctl ARGS" (arguments split at "|") runs lumoractl on the
    // simulator's phone; "wait TEXT" waits for the simulator to print it;
    // "sleep MS".
    QTest::addColumn<QStringList>("steps");
    // At the end: "NAME=TEXT" of a shown phone window or desktop element,
    // "window NAME" shown, "!window NAME" not shown, "!out TEXT" never printed.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("inCall");

    // The call is named only if its number is in the demo phone's book. It is left ringing for 30
    // s, which is longer than the rest of the row takes, so the screen still shows it when the run
    // is stopped.
    QTest::newRow("incoming call, named by the phone book")
        << QStringList{"ctl incoming-call|+44 7700 900123|30", "wait calls; the call key answers"}
        << QStringList{"window callScreen", "callTitle=Incoming call", "callName=Mum",
                       "callNumber=+44 7700 900123"}
        << "1";
    QTest::newRow("a stranger's call")
        << QStringList{"ctl incoming-call|0123 456|30", "wait calls; the call key answers"}
        << QStringList{"callTitle=Incoming call", "callNumber=0123 456"} << "1";
    // The number is given without its blank here and with one in the row for the text message, and
    // both are expected to find the same entry in the phone book.
    QTest::newRow("answered with the call key")
        << QStringList{"ctl incoming-call|5550142|30", "wait calls;", "ctl press|call", "wait is answered"}
        << QStringList{"callTitle=In call", "callName=Ana Lima", "!window zMissed"} << "1";
    QTest::newRow("answered, then ended with the red key")
        << QStringList{"ctl incoming-call|5550142|30", "wait calls;", "ctl press|call", "wait is answered",
                       "ctl press|red", "wait call with Ana Lima (5550142) ends"}
        << QStringList{"!window callScreen", "!window zMissed"} << "0";
    // A refused call is not a missed one: the desktop must not be told of it. The pause gives a
    // wrong notice time to appear before the output is searched.
    QTest::newRow("refused with the red key")
        << QStringList{"ctl incoming-call|5550142|30", "wait calls;", "ctl press|red", "wait is refused",
                       "sleep 500"}
        << QStringList{"!window callScreen", "!window zMissed", "!out UNS/Server <- addItem"} << "0";
    // A ringing time of 1 s lets the call run out. The phone reports it as missed, and then the
    // notice with kind 0 and count 1 goes to the desktop.
    QTest::newRow("missed when left ringing")
        << QStringList{"ctl incoming-call|555 9999|1", "wait is missed",
                       "wait UNS/Server <- addItem(int,...) 0, 1", "sleep 500"}
        << QStringList{"!window callScreen"} << "0";
    QTest::newRow("a text message, then the desktop's notice")
        << QStringList{"ctl message|555 0142|Running late, see you at 8",
                       "wait UNS/Server <- addItem(int,...) 3, 1", "sleep 500"}
        << QStringList{"window messageScreen", "messageFrom=From Ana Lima (555 0142)",
                       "messageText=Running late, see you at 8"}
        << "0";
    // The wait for LCDOff makes sure that the display is dark before the event comes. Without it
    // the event might arrive first, and the display would go dark after it.
    QTest::newRow("a missed call lights a dark display")
        << QStringList{"ctl display|off", "wait EZX/System <- LCDOff", "ctl missed-call",
                       "wait a missed call lights the display", "sleep 500"}
        << QStringList{"!window displayOff"} << "0";
    QTest::newRow("a message lights a dark display")
        << QStringList{"ctl display|off", "wait EZX/System <- LCDOff", "ctl message|555|Hi",
                       "wait lights the display", "sleep 500"}
        << QStringList{"!window displayOff", "window messageScreen", "messageText=Hi"} << "0";
    QTest::newRow("a call lights a dark display")
        << QStringList{"ctl display|off", "wait EZX/System <- LCDOff", "ctl incoming-call|555|30",
                       "wait a call lights the display"}
        << QStringList{"!window displayOff", "window callScreen"} << "1";
    // The clock starts 90 s before midnight and runs 60 times as fast, so the new year is reached
    // after 1.5 s. The 3.5 s of waiting are 210 s on the phone, about two minutes into 2025, and
    // the date label must have followed.
    QTest::newRow("the clock set, then run an hour a minute")
        << QStringList{"ctl clock|2024-12-31 23:58:30", "wait the clock is set", "ctl clock-speed|60",
                       "wait 60 times", "sleep 3500"}
        << QStringList{"dateLabel=01/01/2025"} << "0";
}

// The phone's own events from lumoractl, on a running simulator: a call
// comes in with its caller's name from the phone book, is answered, refused
// or missed (then the desktop shows the missed call); a text message shows
// with its sender and text before the desktop's notice; what the phone shows
// a person lights a dark display; the clock is set and run fast.
void TestSim::phoneEventsShowOnThePhone()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QFETCH(QString, inCall);

    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    const QString root = dir.path() + QStringLiteral("/phone");
    RunningSim sim;
    // Headless, a dump alone would end the run once started: it runs until stopped.
    QVERIFY2(sim.start({QStringLiteral("--root"), root, QStringLiteral("--dump"), QStringLiteral("--clock"),
                        QStringLiteral("2024-03-05 12:05:00"), QStringLiteral("--quit-after"),
                        QStringLiteral("600000")}),
             qPrintable(sim.out));
    // The steps are played in order against the one running simulator. The first word says what to
    // do and the rest is its argument; a word other than ctl and wait is taken as a pause in
    // milliseconds.
    for (const QString &step : steps) {
        const QString what = step.section(QLatin1Char(' '), 0, 0);
        const QString rest = step.section(QLatin1Char(' '), 1);
        if (what == QLatin1String("ctl")) {
            // Arguments are split at the bar and not at blanks, since phone numbers and texts
            // contain blanks themselves.
            const Run ctl = runProgram(ControlProgram, QStringList{QStringLiteral("--root"), root}
                                                           + rest.split(QLatin1Char('|')));
            QVERIFY2(ctl.exitCode == 0, qPrintable(ctl.out + ctl.err));
        } else if (what == QLatin1String("wait")) {
            QVERIFY2(sim.waitFor(rest), qPrintable(sim.out));
        } else {
            QTest::qWait(rest.toInt());
        }
    }
    // Stopping comes before the evaluation because the dump is printed as the run ends. What the
    // process still wrote after the last wait is then added to the output.
    QVERIFY(sim.stop());
    sim.out += QString::fromLocal8Bit(sim.process.readAllStandardOutput());

    QSet<QString> windows;
    QSet<QString> texts;
    for (const QString &line : sim.out.split(QLatin1Char('\n'))) {
        const QJsonObject e = QJsonDocument::fromJson(line.toUtf8()).object();
        if (e.isEmpty() || !e.value(QStringLiteral("visible")).toBool())
            continue;
        const QString window = e.value(QStringLiteral("window")).toString();
        const QString name = e.value(QStringLiteral("name")).toString();
        // A window of the desktop is known by its window name. The phone's windows all share the
        // name PhoneOverlay, so these are told apart by the element's name; as in
        // phoneShowsItsResults, an element without a text is taken for a window.
        if (window != QLatin1String("PhoneOverlay") || name == window)
            windows.insert(window == QLatin1String("PhoneOverlay") ? name : window);
        if (window == QLatin1String("PhoneOverlay") && e.value(QStringLiteral("text")).toString().isEmpty())
            windows.insert(name);
        texts.insert(name + QLatin1Char('=') + e.value(QStringLiteral("text")).toString());
    }
    // The prefixes are cut off by their length: 7 for "window ", 8 for "!window ", 5 for "!out ".
    // The last kind searches the whole output of the run, so it also finds something that was
    // shown for a moment and then taken away.
    for (const QString &expected : shown) {
        if (expected.startsWith(QLatin1String("window ")))
            QVERIFY2(windows.contains(expected.mid(7)), qPrintable(expected + QLatin1Char('\n') + QStringList(windows.values()).join(QLatin1Char(' '))));
        else if (expected.startsWith(QLatin1String("!window ")))
            QVERIFY2(!windows.contains(expected.mid(8)), qPrintable(expected));
        else if (expected.startsWith(QLatin1String("!out ")))
            QVERIFY2(!sim.out.contains(expected.mid(5)), qPrintable(sim.out));
        else
            QVERIFY2(texts.contains(expected), qPrintable(expected + QLatin1Char('\n') + sim.out.right(3000)));
    }
    // The saved state outlives the simulator, since a phone given by --root is not removed at its
    // end. It is read directly from there.
    PhoneRoot::setRoot(root);
    const QString call = SimulatedPhone::state(SimulatedPhone::State::InCall, QStringLiteral("0"));
    PhoneRoot::setRoot(QString());
    QCOMPARE(call, inCall);
}

// "LCDOff" darkens the whole phone screen while the desktop behind it does
// what it does with the display off; a key lights it again (and does nothing
// else, as on the phone), and the desktop hears "LCDOn"; "LCDOn" alone does
// it too.
void TestSim::displayOffDarkensUntilKeyOrDisplayOn()
{
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    PhoneRoot::setRoot(dir.path() + QStringLiteral("/phone"));
    PhonePrograms programs("EZX/Application/Lumora");
    ShellRunner::setInstance(&programs);
    PhoneKeypad keypad;
    PhoneSide side;
    SimulatedPhone phone;
    SetClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 5)));
    auto *app = static_cast<ZApplication *>(qApp);
    // Each variable starts with the value that would fail, so a step that was never reached cannot
    // count as passed.
    bool darkAfterOff = false;
    bool desktopOff = false;
    bool darkAfterKey = true;
    bool desktopOnAfterKey = false;
    bool menuAfterWakingKey = true;
    bool menuAfterNextKey = false;
    bool darkAfterOn = true;
    {
        ScreenX desktop(QStringLiteral(LUMORA_BINARY_DIR "/lumora-sim"), *app, phone, clock);
        PhoneScreen screen(&desktop);
        // Connects the screen with the parts whose doings it shows. This has to be done before the
        // first message is sent, or the screen would not hear of the display going off.
        screen.follow(side, phone, programs, keypad);
        // The screen is asked first and the keypad only when the screen did not take the key. That
        // order is what lets the key that lights the display be used up before it can do something
        // else.
        app->setKeyHook([&](QKeyEvent *event) { return screen.handleKey(event) || keypad.handle(event); });
        QVERIFY(QTest::qWaitForWindowActive(&desktop));
        // The menus are searched below the desktop each time, as the one that opens need not have
        // existed before.
        const auto menuOpen = [&desktop] {
            bool open = false;
            for (const ZOptionsMenu *menu : desktop.findChildren<ZOptionsMenu *>())
                open = open || menu->isVisible();
            return open;
        };

        QCopChannel::send("EZX/System", "LCDOff");
        darkAfterOff = QTest::qWaitFor([&] { return allBlack(SimScreen::capture(&desktop)); }, 10000);
        // The desktop reacts in two ways that can be seen: it notes that the display is off, and
        // it empties its time label.
        desktopOff = desktop.noticeState().displayOff == 1
                     && desktop.widgets().timeLabel->text().isEmpty();

        // The same key twice: the first F9 only lights the display, the second opens the menu. The
        // wait for the desktop's state comes before the look at the menu, so that the message had
        // time to arrive.
        QTest::keyClick(&desktop, Qt::Key_F9);
        desktopOnAfterKey = QTest::qWaitFor([&] { return desktop.noticeState().displayOff == 0; }, 10000);
        darkAfterKey = allBlack(SimScreen::capture(&desktop));
        menuAfterWakingKey = menuOpen();
        QTest::keyClick(&desktop, Qt::Key_F9);
        menuAfterNextKey = QTest::qWaitFor(menuOpen, 5000);
        // Closes the menu again before the second half. An open popup takes the keys, so the
        // Escape goes to it if there is one and to the desktop otherwise.
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                          : static_cast<QWidget *>(&desktop),
                        Qt::Key_Escape);

        QCopChannel::send("EZX/System", "LCDOff");
        QVERIFY(QTest::qWaitFor([&] { return allBlack(SimScreen::capture(&desktop)); }, 10000));
        QCopChannel::send("EZX/System", "LCDOn");
        darkAfterOn = !QTest::qWaitFor([&] { return !allBlack(SimScreen::capture(&desktop)); }, 10000);
        // Cleared inside the block because the hook refers to the screen, which is destroyed with
        // the desktop at the closing brace.
        app->setKeyHook({});
    }
    ShellRunner::setInstance(nullptr);
    PhoneRoot::setRoot(QString());

    QVERIFY(darkAfterOff);
    QVERIFY(desktopOff);
    QVERIFY(desktopOnAfterKey);
    QVERIFY(!darkAfterKey);
    QVERIFY(!menuAfterWakingKey);
    QVERIFY(menuAfterNextKey);
    QVERIFY(!darkAfterOn);
}

// Nothing of the demo phone is the PC's: no link anywhere in it.
// A picture is taken once the slide the keys started has ended: the centre
// key slides the icon bar off the screen in 25 steps, and the picture shows
// it gone, not half-way.
void TestSim::screenshotWaitsForTheSlide()
{
    // Follows the slide inside this process, where the timer that moves the icons can be looked at
    // directly.
    QTemporaryDir dir;
    QVERIFY(makePhone(dir));
    PhoneRoot::setRoot(dir.path() + QStringLiteral("/phone"));
    PhonePrograms programs("EZX/Application/Lumora");
    ShellRunner::setInstance(&programs);
    SimulatedPhone phone;
    SetClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 5)), false);
    auto *app = static_cast<ZApplication *>(qApp);
    bool slid = false;
    bool still = false;
    bool taken = false;
    int iconAtPicture = 0;
    {
        ScreenX desktop(QStringLiteral(LUMORA_BINARY_DIR "/lumora-sim"), *app, phone, clock);
        QVERIFY(QTest::qWaitForWindowActive(&desktop));
        QTest::keyClick(&desktop, Qt::Key_Return);
        // Looked at right after the key, before the event loop runs again: the slide must have
        // begun, or the rest would prove nothing about waiting for its end.
        slid = desktop.widgets().iconTimer->isActive();
        // The function is handed over now and called once nothing moves any more. It notes whether
        // the timer has stopped and where the first icon stands at that moment, which is the
        // moment a picture is taken.
        SimScreen::whenStill(&desktop, [&] {
            still = !desktop.widgets().iconTimer->isActive();
            iconAtPicture = desktop.widgets().iconImages[1]->x();
            SimScreen::capture(&desktop);
            taken = true;
        });
        // Runs the event loop until the function above has been called. This happens inside the
        // block, so the desktop and the variables it refers to still exist.
        QTRY_VERIFY(taken);
    }
    ShellRunner::setInstance(nullptr);
    PhoneRoot::setRoot(QString());
    QVERIFY(slid);
    QVERIFY(still);
    // The screen is 240 pixels wide, so an icon whose left edge is at 240 or beyond has left it on
    // the right. A picture taken half-way would show a smaller number.
    QVERIFY(iconAtPicture >= 240);
}

void TestSim::demoPhoneHasNoLinkToHost()
{
    // Hidden and System have to be asked for: without System, Qt leaves out links whose target
    // does not exist, and those matter here as much as the others. The iterator lists links but
    // does not go into them.
    QDirIterator it(SimRoot::demoPhone(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList links;
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink())
            links << it.filePath();
    }
    // Compares the list and not a count, so a failure names the first link that should not be
    // there.
    QCOMPARE(links, QStringList());
}

// The simulated phone plays its kernel's memory report and processor speed:
// phone-sized figures that move a little, fixed by the phone's state.
void TestSim::kernelFilesArePlayed()
{
    QTemporaryDir root;
    PhoneRoot::setRoot(root.path());
    // The figure on line n (from 0) of the memory report.
    const auto figure = [&](int line) {
        QFile file(root.path() + QStringLiteral("/proc/meminfo"));
        if (!file.open(QIODevice::ReadOnly))
            return qint64(-1);
        // From a line such as "MemFree:   12345 kB" the second word is taken, 12345. A missing
        // file or a report that is too short gives -1, which fails the range checks.
        const QList<QByteArray> lines = file.readAll().split('\n');
        return lines.size() > line ? lines.at(line).simplified().split(' ').value(1).toLongLong()
                                   : qint64(-1);
    };
    const auto memory = [&] { return figure(1) + figure(3); }; // lines 2 and 4
    const auto speed = [&] {
        QFile file(root.path() + QStringLiteral("/sys/mpm/op"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    QSet<qint64> figures;
    for (qint64 second = 0; second < 600; second += 60) {
        QVERIFY(PhoneSystemFiles::write(1700000000 + second));
        QVERIFY2(memory() > 8 * 1024 && memory() < 48 * 1024, qPrintable(QString::number(memory())));
        QVERIFY(figure(12) >= 0 && figure(12) <= 16384); // line 13: the swap
        QVERIFY(speed().endsWith(" MHz\n"));
        figures << memory();
    }
    QVERIFY2(figures.size() > 1, "the figures never move");

    QString text;
    QTextStream out(&text);
    // A figure set by hand takes effect at once, without another write of the files. The value
    // lies far outside the range that is played by itself, so it cannot be there by chance.
    QCOMPARE(Control::run({"state", "MemFree", "999999"}, out, out), 0);
    QCOMPARE(Control::run({"state", "CpuSpeed", "520"}, out, out), 0);
    QCOMPARE(memory(), qint64(999999));
    QCOMPARE(speed(), QByteArray("520 MHz\n"));
    // The same write that made the figures move before must now leave the fixed one alone: a value
    // set by the user wins over the played one.
    QVERIFY(PhoneSystemFiles::write(1700000000));
    QCOMPARE(memory(), qint64(999999));
    PhoneRoot::setRoot(QString());
}

// The application object has to exist before the tests make widgets, and it must be a
// ZApplication, since the tests cast qApp to that type to set the key hook. The result is the
// number of failed tests, so 0 tells the test runner that all went well.
int main(int argc, char **argv)
{
    // The keypad's hook sits in the phone application object.
    ZApplication app(argc, argv);
    TestSim test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sim.moc"
