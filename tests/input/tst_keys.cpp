/*
 * Feeds key codes into a KeyHandler and checks what comes out: desktop actions, shell commands and
 * changed state. KeyFixture wires the handler to plain state structs, a temporary phone root and
 * recorders, and a test sets the state fields first, then sends keys, then reads the recorders.
 * RecordingActions turns the requests into texts in one list, so both the choice and the order of
 * actions can be compared. The phone root and the ShellRunner instance are shared by the whole
 * process, so the fixture that was built last decides where files and commands go.
 */
#include "desktop/DesktopContext.h"
#include "desktop/LayoutState.h"
#include "display/IconBarState.h"
#include "display/NowPlayingState.h"
#include "input/DesktopActions.h"
#include "input/KeyHandler.h"
#include "input/KeyLock.h"
#include "input/NoticeState.h"
#include "platform/phone/Clock.h"
#include "platform/bus/PhoneDataStream.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/ShellRunner.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "settings/Settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes down what the keys asked the desktop to do.
class RecordingActions : public DesktopActions
{
public:
    void Izquierda() override { done << "Izquierda"; }
    void Derecha() override { done << "Derecha"; }
    void RecargarIconos() override { done << "RecargarIconos"; }
    void Recargar() override { done << "Recargar"; }
    void AnalogClock() override { done << "AnalogClock"; }
    void SystemInfo() override { done << "SystemInfo"; }
    void ShowClock() override { done << "ShowClock"; }
    void getTrackInfo() override { done << "getTrackInfo"; }
    void getAlbumArt() override { done << "getAlbumArt"; }
    void CheckBT() override { done << "CheckBT"; }
    void DesbloquearAhora() override { done << "DesbloquearAhora"; }
    // Answers from the player field and records nothing, so asking for a player leaves no trace in
    // the compared lists.
    int detectPlayer() override { return player; }
    void playPause() override { done << "playPause"; }
    void musicVolume(bool up) override { done << (up ? "volume up" : "volume down"); }
    void startSlide() override { done << "startSlide"; }
    bool isSliding() const override { return sliding; }
    // The three ways to start a program get different prefixes, "run", "launch" and "id", so a
    // test sees which one the handler chose. launches() depends on these prefixes, trailing space
    // included.
    void runExec(const QString &exec) override { done << "run " + exec; }
    void launchEntry(const QString &exec) override { done << "launch " + exec; }
    void launchById(const QString &id) override { done << "id " + id; }
    void openDialPopup(const QString &typed) override { done << "dial " + typed; }
    void openProfilePopup() override { done << "profile"; }
    bool confirmExit() override
    {
        // The question is recorded before it is answered, so a test can tell "asked and refused"
        // from "not asked".
        done << "exit?";
        return answer;
    }
    void quit() override { done << "quit"; }

    // Keeps the program starts from done, in order, so a test can ignore side actions such as
    // CheckBT or ShowClock. With done holding "CheckBT" and "run {b4}" the result is just "run
    // {b4}".
    QStringList launches() const
    {
        QStringList result;
        for (const QString &entry : done)
            if (entry.startsWith("run ") || entry.startsWith("launch ") || entry.startsWith("id "))
                result << entry;
        return result;
    }

    // Texts in call order. Tests clear it between steps to look at one key press alone.
    QStringList done;
    bool sliding = false;
    bool answer = false;
    // What detectPlayer() reports; the rows named "without a player" leave it at 0.
    int player = 0;
};

// Members are built in declaration order, and that order matters: context needs phone, clock and
// icons, and keys needs the state structs, context and actions. Tests change the state fields
// after construction and expect the handler to notice, so it has to work on these very objects and
// not on copies.
struct KeyFixture
{
    KeyFixture()
        : clock(QDateTime(QDate(2008, 5, 9), QTime(9, 41)))
        , context{QString(), Language(), QString(), phone, clock, icons}
        , keys({layout, iconBar, nowPlaying, lock, notices}, context, actions)
    {
        // The root is set before settingsPath() is asked for, so that the settings belong to the
        // temporary directory and not to an earlier root.
        PhoneRoot::setRoot(root.path());
        QDir().mkpath(root.path() + "/ezxlocal/download/appwrite/setup");
        ZConfig settings(Settings::settingsPath());
        // Gives the eight buttons recognisable programs: Exec5 becomes "{b5}", so an expected "run
        // {b5}" names the button that was hit.
        for (int n = 1; n <= 8; ++n)
            settings.writeEntry("BUTTONS", QString("Exec%1").arg(n), QString("{b%1}").arg(n));
        layout.barPosition = "Up";
        // Slot 2 alone gets a program here. The centre key rows use slot 2 for a launch and slot 3
        // for an empty slot.
        iconBar.programExecs[2] = "{p2}";
        ShellRunner::setInstance(&shell);
    }
    // Runs before the members are destroyed. ShellRunner holds a pointer to the member shell,
    // which would dangle if it were not cleared here.
    ~KeyFixture()
    {
        ShellRunner::setInstance(nullptr);
        PhoneRoot::setRoot(QString());
    }

    // Repeats the press without a release, which is how a held key looks to the handler. The
    // number of presses is what later separates a long press from a short one.
    void press(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            keys.keyPress(key, true);
    }
    // Ends the presses with a release. Keys with a short and a long meaning, such as Camera, are
    // tested through this and not through press() alone.
    void tap(int key, int presses = 1)
    {
        press(key, presses);
        keys.keyRelease(key);
    }

    QTemporaryDir root;
    SimulatedPhone phone;
    SetClock clock;
    RES_ICON_Reader icons;
    DesktopContext context;
    LayoutState layout;
    IconBarState iconBar;
    NowPlayingState nowPlaying;
    LockState lock;
    NoticeState notices;
    RecordingActions actions;
    RecordingShellRunner shell;
    // Declared last, so it is built after everything it is given and destroyed before it.
    KeyHandler keys;
};

} // namespace

// Qt Test runs the private slots as tests and repeats a test for the rows of its _data twin. The
// tests build their own KeyFixture, so no key count or popup flag carries over from one row to the
// next.
class TestKeys : public QObject
{
    Q_OBJECT

private slots:
    void arrows_data();
    void arrows();
    void centreKey_data();
    void centreKey();
    void lockedDesktopIgnoresKeys();
    void longAndShortPresses_data();
    void longAndShortPresses();
    void digitOpensDialPopupOnce();
    void volumeOpensProfileUnlessAirplaneOrMusic();
    void callKey();
    void musicKeyTogglesNowPlaying();
    void hardKeyBroadcast_data();
    void hardKeyBroadcast();
};

void TestKeys::arrows_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<int>("centreMode");
    QTest::addColumn<int>("noSelection");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");

    // Arrows along the bar move the selection, arrows across it run a button: Up is 5, Down 6,
    // Left 7, Right 8. With the bar at "Up" or "Down", Left and Right move; with it at "Left" or
    // "Right", Up and Down move.
    const int L = PhoneKey::Left, R = PhoneKey::Right, U = PhoneKey::Up, D = PhoneKey::Down;
    QTest::newRow("up bar: left moves") << "Up" << 0 << 0 << 1 << L << "Izquierda";
    // The bar position here is "Down", which treats Right as a move just as "Up" treats Left.
    QTest::newRow("up bar: right moves") << "Down" << 0 << 0 << 0 << R << "Derecha";
    QTest::newRow("up bar: up runs button 5") << "Up" << 0 << 0 << 1 << U << "run {b5}";
    QTest::newRow("up bar: down runs button 6") << "Up" << 0 << 0 << 1 << D << "run {b6}";
    // In centre mode an arrow moves only once something is selected. This row and the next differ
    // in noSelection alone: 1 runs button 7, 0 moves left.
    QTest::newRow("centre mode, nothing selected: left is button 7")
        << "Up" << 0 << 1 << 1 << L << "run {b7}";
    QTest::newRow("centre mode, selected: left moves") << "Up" << 0 << 1 << 0 << L << "Izquierda";
    QTest::newRow("left bar: up moves") << "Left" << 0 << 0 << 1 << U << "Izquierda";
    QTest::newRow("right bar: down moves") << "Right" << 0 << 0 << 1 << D << "Derecha";
    QTest::newRow("left bar: right runs button 8") << "Left" << 0 << 0 << 1 << R << "run {b8}";
    QTest::newRow("vertical, centre mode: down is button 6")
        << "Right" << 0 << 1 << 1 << D << "run {b6}";
    // A hidden bar has nothing to move along, so the arrows run their buttons even with
    // noSelection at 0.
    QTest::newRow("hidden bar: left is button 7") << "Up" << 1 << 0 << 0 << L << "run {b7}";
    QTest::newRow("hidden bar: up is button 5") << "Left" << 1 << 0 << 0 << U << "run {b5}";
    QTest::newRow("unknown position: nothing") << "Middle" << 0 << 0 << 1 << L << "";
    // Hidden is decided ahead of the position: "Middle" does nothing while the bar shows, yet
    // still runs button 8 when it is hidden.
    QTest::newRow("unknown position, hidden bar") << "Middle" << 1 << 0 << 1 << R << "run {b8}";
}

void TestKeys::arrows()
{
    QFETCH(QString, bar);
    QFETCH(int, hidden);
    QFETCH(int, centreMode);
    QFETCH(int, noSelection);
    QFETCH(int, key);
    QFETCH(QString, expected);

    KeyFixture f;
    f.layout.barPosition = bar;
    f.layout.centreKeyMode = centreMode;
    f.iconBar.iconBarHidden = hidden;
    f.iconBar.noSelection = noSelection;
    f.press(key);
    QStringList expectedDone;
    if (!expected.isEmpty())
        expectedDone << expected;
    // CheckBT follows the action in these rows, and comes alone where the arrow does nothing.
    expectedDone << "CheckBT";
    QCOMPARE(f.actions.done, expectedDone);
    // Running a button drops the selection. The hidden bar rows show it, as they start with
    // noSelection 0 and must end with 1.
    if (expected.startsWith("run "))
        QCOMPARE(f.iconBar.noSelection, 1);
}

void TestKeys::centreKey_data()
{
    QTest::addColumn<int>("centreMode");
    QTest::addColumn<int>("noSelection");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("sliding");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("hiddenAfter");
    QTest::addColumn<int>("noSelectionAfter");

    QTest::newRow("mode 0, nothing selected: slide the bar out")
        << 0 << 1 << 1 << false << QStringList{"Recargar", "startSlide", "CheckBT"} << 1 << 1;
    // A slide in progress swallows the key completely: not even CheckBT is recorded, and the bar
    // state stays as it was.
    QTest::newRow("sliding: nothing") << 0 << 1 << 1 << true << QStringList{} << 0 << 1;
    QTest::newRow("mode 1, nothing selected: select")
        << 1 << 1 << 1 << false << QStringList{"RecargarIconos", "CheckBT"} << 0 << 0;
    // Slot 2 holds "{p2}". The launch comes first, then the icons are redrawn, and noSelection
    // ends at 1.
    QTest::newRow("selected slot with a program: launch and clear")
        << 1 << 0 << 2 << false << QStringList{"launch {p2}", "RecargarIconos", "CheckBT"} << 0
        << 1;
    QTest::newRow("selected empty slot: nothing") << 1 << 0 << 3 << false << QStringList{} << 0 << 0;
    // A slot number beyond the bar must not lead to a launch, and the selection is left alone.
    QTest::newRow("selection outside the bar: nothing") << 0 << 0 << 7 << false << QStringList{} << 0 << 0;
}

void TestKeys::centreKey()
{
    QFETCH(int, centreMode);
    QFETCH(int, noSelection);
    QFETCH(int, slot);
    QFETCH(bool, sliding);

    KeyFixture f;
    f.layout.centreKeyMode = centreMode;
    f.iconBar.noSelection = noSelection;
    f.iconBar.selectedSlot = slot;
    f.actions.sliding = sliding;
    f.press(PhoneKey::Center);
    // QTEST fetches the named column itself, which is why the expected values have no QFETCH
    // above.
    QTEST(f.actions.done, "expected");
    QTEST(f.iconBar.iconBarHidden, "hiddenAfter");
    QTEST(f.iconBar.noSelection, "noSelectionAfter");
}

void TestKeys::lockedDesktopIgnoresKeys()
{
    KeyFixture f;
    f.lock.lockState = "YES";
    f.lock.idleSeconds = 7;
    f.layout.sysInfoFlag = "Yes";
    f.tap(PhoneKey::Center);
    f.tap(PhoneKey::Digit0 + 5);
    f.tap(PhoneKey::Camera, 8);
    // Ten entries for ten presses: one Center, one digit and eight Camera. With sysInfoFlag set a
    // locked press still refreshes the system info, while the releases add nothing.
    QCOMPARE(f.actions.done, QStringList({"SystemInfo", "SystemInfo", "SystemInfo", "SystemInfo",
                                          "SystemInfo", "SystemInfo", "SystemInfo", "SystemInfo",
                                          "SystemInfo", "SystemInfo"}));
    // The idle count restarts from 7 to 0 although the keys are otherwise ignored.
    QCOMPARE(f.lock.idleSeconds, 0);
    // Eight Camera presses count as long and would start the flash tool on an unlocked desktop.
    QVERIFY(f.shell.commands.isEmpty());
}

void TestKeys::longAndShortPresses_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("launches");
    QTest::addColumn<QString>("shell");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("quits");

    QTest::newRow("camera short runs button 4")
        << PhoneKey::Camera << 1 << false << QStringList{"run {b4}"} << "" << false << false;
    // Together with the next row this pins the limit: 5 presses are still short, 6 are long.
    QTest::newRow("camera held 5 is still short")
        << PhoneKey::Camera << 5 << false << QStringList{"run {b4}"} << "" << false << false;
    QTest::newRow("camera held 6 runs the flash tool")
        << PhoneKey::Camera << 6 << false << QStringList{} << "/ezxlocal/Orvane/usr/bin/cameraflash"
        << false << false;
    // The answer is set to yes, so a missing "quit" shows that a short press did not get as far as
    // the question.
    QTest::newRow("exit short does nothing")
        << PhoneKey::Clear << 3 << true << QStringList{} << "" << false << false;
    QTest::newRow("exit long asks, no")
        << PhoneKey::Clear << 6 << false << QStringList{} << "" << true << false;
    QTest::newRow("exit long asks, yes")
        << PhoneKey::Clear << 6 << true << QStringList{} << "" << true << true;
    QTest::newRow("music short without a player runs button 2")
        << PhoneKey::Music << 1 << false << QStringList{"run {b2}"} << "" << false << false;
    QTest::newRow("music long without a player runs button 2")
        << PhoneKey::Music << 9 << false << QStringList{"run {b2}"} << "" << false << false;
}

void TestKeys::longAndShortPresses()
{
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(bool, answer);
    QFETCH(QString, shell);

    KeyFixture f;
    f.actions.answer = answer;
    f.tap(key, presses);
    QTEST(f.actions.launches(), "launches");
    QTEST(f.actions.done.contains("exit?"), "asked");
    QTEST(f.actions.done.contains("quit"), "quits");
    // The runner gets the path as one quoted word followed by " &", which puts the tool in the
    // background.
    if (shell.isEmpty())
        QVERIFY(f.shell.commands.isEmpty());
    else
        QCOMPARE(f.shell.commands, QStringList{ShellRunner::quote(f.root.path() + shell) + " &"});
    // The release must set the count back to 0, or the next key would start out partly held.
    QCOMPARE(f.keys.pressCount(), 0);
}

void TestKeys::digitOpensDialPopupOnce()
{
    KeyFixture f;
    f.press(PhoneKey::Digit0 + 5);
    QVERIFY(f.actions.done.contains("dial 5"));
    QCOMPARE(f.notices.popupOpen, 1);
    // popupOpen stays 1 on purpose, so the next key meets a popup that is already open.
    f.actions.done.clear();
    f.press(PhoneKey::Hash);
    // The list is joined because contains() on a list matches whole entries, and this must rule
    // out "dial" followed by any key.
    QVERIFY(!f.actions.done.join(",").contains("dial"));
    f.notices.popupOpen = 0;
    f.press(PhoneKey::Star);
    QVERIFY(f.actions.done.contains("dial *"));
}

void TestKeys::volumeOpensProfileUnlessAirplaneOrMusic()
{
    KeyFixture f;
    f.press(PhoneKey::VolumeUp);
    QVERIFY(f.actions.done.contains("profile"));
    // No real popup exists to reset the flag. Without this line the open popup, and not airplane
    // mode, could explain the missing "profile" below.
    f.notices.popupOpen = 0;
    f.actions.done.clear();
    f.phone.setAirplaneMode(true);
    f.press(PhoneKey::VolumeDown);
    QVERIFY(!f.actions.done.contains("profile"));
    f.nowPlaying.nowPlayingOn = 1;
    f.actions.done.clear();
    f.press(PhoneKey::VolumeDown);
    // Tells the player and stops there.
    QCOMPARE(f.actions.done, QStringList({"RecargarIconos", "volume down"}));
}

void TestKeys::callKey()
{
    KeyFixture f;
    f.press(PhoneKey::Call);
    QCOMPARE(f.actions.launches(), QStringList{"id {ce59717d-fb23-4b7c-8800-25ce613f4042}"});
    QVERIFY(f.shell.commands.isEmpty());

    // Building g redirects the root and the shell recorder while f is still alive, so f is not
    // used from here on.
    KeyFixture g;
    SimulatedPhone::setState(SimulatedPhone::State::InCall, "1");
    g.press(PhoneKey::Call);
    QVERIFY(g.actions.launches().isEmpty());
    const QString pid = ShellRunner::quote(g.root.path() + "/tmp/pid");
    QCOMPARE(g.shell.commands.size(), 2);
    // The header is written with ">" and starts the file afresh, and the second command appends
    // with ">>". In the other order the header would wipe out the number.
    QCOMPARE(g.shell.commands[0], "echo \"[LUMORA]\" > " + pid);
    QVERIFY(g.shell.commands[1].startsWith("num=`ps | grep -i \"phone\""));
    QVERIFY(g.shell.commands[1].endsWith(">> " + pid));
}

void TestKeys::musicKeyTogglesNowPlaying()
{
    KeyFixture f;
    f.actions.player = 2;
    f.tap(PhoneKey::Music);
    QCOMPARE(f.nowPlaying.nowPlayingOn, 1);
    QCOMPARE(f.nowPlaying.activePlayer, 2);
    f.actions.done.clear();
    f.press(PhoneKey::Center);
    // While the now playing view is on, the centre key is used up by the player; an exact match
    // shows that no icon action or CheckBT follows.
    QCOMPARE(f.actions.done, QStringList{"playPause"});
    f.keys.keyRelease(PhoneKey::Center);
    f.tap(PhoneKey::Music);
    QCOMPARE(f.nowPlaying.nowPlayingOn, 0);
    QVERIFY(f.actions.launches().isEmpty());
    // The phone's own player is started by a long press.
    f.actions.player = 1;
    f.tap(PhoneKey::Music, 6);
    QCOMPARE(f.actions.launches(), QStringList{"run {ba63e2ca-089c-4a95-8e13-81522eed47a0}"});
}

void TestKeys::hardKeyBroadcast_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QStringList>("launches");

    // QDataStream writes big-endian, so pair(0x1035, 1) is the eight bytes 00 00 10 35 00 00 00
    // 01.
    const auto pair = [](int a, int b) {
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out << qint32(a) << qint32(b);
        return data;
    };
    QTest::newRow("voice key pressed") << QByteArray("keyMsg(int,int)") << pair(0x1035, 1) << "NO"
                                       << QStringList{"run {b3}"};
    QTest::newRow("voice key other kind") << QByteArray("keyMsg(int,int)") << pair(0x1035, 0)
                                          << "NO" << QStringList{};
    QTest::newRow("locked") << QByteArray("keyMsg(int,int)") << pair(0x1035, 1) << "YES"
                            << QStringList{};
    // Six bytes hold the first number and half of the second, so the key must not be acted on
    // although its code can be read.
    QTest::newRow("truncated") << QByteArray("keyMsg(int,int)") << pair(0x1035, 1).left(6) << "NO"
                               << QStringList{};
    QTest::newRow("other message") << QByteArray("other") << pair(0x1035, 1) << "NO"
                                   << QStringList{};
}

void TestKeys::hardKeyBroadcast()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, data);
    QFETCH(QString, lock);
    KeyFixture f;
    f.lock.lockState = lock;
    f.lock.idleSeconds = 4;
    f.keys.hardKey(message, data);
    QTEST(f.actions.launches(), "launches");
    // Holds for all rows, the locked, truncated and unrelated messages included: a broadcast
    // restarts the idle count and shows the clock before its content matters.
    QCOMPARE(f.lock.idleSeconds, 0);
    QVERIFY(f.actions.done.contains("ShowClock"));
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
