/*
 * Runs the desktop, ScreenX, on simulated phones and checks its layout, locking, signals, popups
 * and keys. A case usually writes its settings through a DesktopFixture first, because start()
 * builds the desktop from what lies on disk; then it calls slots, sends bus messages or lets a
 * Journey press keys, and compares labels and state. Dialogs and popups run loops of their own, so
 * they are watched from timers or journey steps. Phone root and shell runner are process-wide: a
 * case that installs a recorder puts nullptr back before the recorder dies.
 */
#include "DesktopFixture.h"
#include "Journey.h"
#include "TestBus.h"
#include "TestPictures.h"

#include "dialogs/MyBaseDlg.h"
#include "dialogs/MyMenu.h"
#include "dialogs/ZScreen.h"
#include "settings/Texts.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/ShellRunner.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZMessageDlg.h"
#include "input/zMissed.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZNoticeDlg.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "platform/widgets/ZSoftKey.h"
#include "platform/widgets/PhoneKeys.h"
#include "display/NowPlaying.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QSet>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

// Test rows keep their values as QVariant, so a type used in addColumn() and QFETCH() has to be
// known to Qt's meta-type system.
Q_DECLARE_METATYPE(Qt::Alignment)

namespace {

// The layout hides an element by moving it here, so the cases recognise a hidden element by its
// position and not by isVisible().
const QPoint HiddenPoint(Hidden, Hidden);

// One step of a key journey: a key pressed once its window has the keyboard
// (the desktop, or a popup or dialog over it), or instead something the
// desktop does on its turn.
struct KeyStep
{
    // Not looked at when action is set; such steps pass 0.
    int key = 0;
    // How often the key is pressed in this one step. The clear key uses it: six presses bring up
    // the exit question.
    int presses = 1;
    // Who must have the keyboard before the step is carried out: the desktop, or a window over it.
    bool onDesktop = true;
    // A plain function pointer, so the step can stand in a test row before any desktop exists. The
    // lambdas given here therefore capture nothing and get the desktop as their argument.
    void (*action)(ScreenX &) = nullptr;
};

using KeySteps = QList<KeyStep>;
using DesktopStep = void (*)(ScreenX &);

KeyStep desktopKey(int key, int presses = 1)
{
    return {key, presses, true, nullptr};
}

// A popup key is pressed once and waits for a window over the desktop.
KeyStep popupKey(int key)
{
    return {key, 1, false, nullptr};
}

// Turns each step into two journey entries: a wait for the right owner of the keyboard, then the
// press or the action. They are queued here and carried out by the journey's run(), so the desktop
// must live until then.
void addSteps(Journey &journey, ScreenX &desktop, const KeySteps &steps)
{
    for (const KeyStep &step : steps) {
        if (step.onDesktop) {
            // Qt sends keys to an open popup even if the desktop still counts as focused, so both
            // conditions are asked.
            journey.expect("the desktop has the keyboard", [&desktop] {
                return desktop.hasFocus() && !QApplication::activePopupWidget();
            });
        } else {
            journey.expect("a popup or dialog has the keyboard", [&desktop] {
                // A Qt popup is not the active window, so popups are looked for first and dialogs
                // after them.
                QWidget *active = QApplication::activePopupWidget();
                if (!active)
                    active = QApplication::activeWindow();
                return active && active != &desktop && active->isVisible();
            });
        }
        // The action is copied into the lambda, not reached through step: the list may be gone
        // when the journey runs, as with the temporary list that keysComeBackAfterPopups() passes
        // for its notice.
        if (step.action)
            journey.act("the desktop's step", [&desktop, action = step.action] { action(desktop); });
        else
            journey.press(step.key, step.presses);
    }
}

// Data of a notice message: two 32-bit numbers in QDataStream's default big-endian order, eight
// bytes in all. noticeData(0) is eight zero bytes; truncatedNoticeIsNoNotice() sends fewer.
QByteArray noticeData(int kind)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << qint32(kind) << qint32(0);
    return data;
}

// Leaves the settings dialog that the desktop opens next.
void closeDialogWhenOpen(ScreenX &desktop)
{
    // Call this before the dialog is opened: opening blocks the caller, and the timer then fires
    // from the dialog's own event loop. The desktop is its parent, so the timer goes with it if no
    // dialog comes.
    auto *poll = new QTimer(&desktop);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<MyBaseDlg *>(window);
            if (dialog && dialog->isRunning()) {
                // The timer is inside its own timeout signal here, so it may not be deleted
                // directly. It is stopped before reject(), so it cannot close a second dialog.
                poll->deleteLater();
                poll->stop();
                dialog->reject();
                return;
            }
        }
    });
    poll->start(1);
}

} // namespace

// The macro specialises a Qt template and has to stand outside the unnamed namespace that holds
// the two types.
Q_DECLARE_METATYPE(KeySteps)
Q_DECLARE_METATYPE(DesktopStep)

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() first and the other slots in this order. A slot ending in _data
    // runs before its namesake and fills the rows for it; the namesake is then called once a row.
    void initTestCase();
    void barLayout_data();
    void barLayout();
    void settingsTypedByHand_data();
    void settingsTypedByHand();
    void unreadableSettingsShowDefaultsAndSaySo_data();
    void unreadableSettingsShowDefaultsAndSaySo();

    void skinIconsBottomIsDown();
    void skinIconTextNeedsBothCoordinates();
    void skinArrows_data();
    void skinArrows();
    void skinPlainTextWithoutOutline();
    void skinOwnsDateAndTime();
    void themeTextSizeIsCapped();
    void secondLayoutChangesNothing();

    void languageFallsBackToEnglish();
    void settingsRestoredFromBackup();
    void photoDecodingAtStartComesOnScreen();
    void startsWithoutSettingsOrBackup();
    void listenersOnlyForRegisteredChannels();
    void windowServerOnlyWithMarker_data();
    void windowServerOnlyWithMarker();
    void signalsWhileADialogIsOpen_data();
    void signalsWhileADialogIsOpen();
    void menuFollowsLanguageOverTheDesktop();
    void languageChangeRelabelsSoftKeys_data();
    void languageChangeRelabelsSoftKeys();
    void openOptionsMenuFollowsPhoneSignals_data();
    void openOptionsMenuFollowsPhoneSignals();
    void openPopupFollowsLanguage_data();
    void openPopupFollowsLanguage();
    void busBurstIsHandledInTurn();

    void ticksCountIdleSecondsToTheLock_data();
    void ticksCountIdleSecondsToTheLock();
    void openingTheSliderUnlocks();
    void lockRefreshesSystemInformation();
    void repaintUnlocksOutsideThePaint();
    void phoneUnlockReachesTheDesktopUnpainted_data();
    void phoneUnlockReachesTheDesktopUnpainted();
    void lockedSoftKeysStayBlank_data();
    void lockedSoftKeysStayBlank();
    void displayOffStopsTheTick();
    void noticeOpensPopup();
    void exitQuestionSpeaksTheLanguage_data();
    void exitQuestionSpeaksTheLanguage();
    void keysComeBackAfterPopups_data();
    void keysComeBackAfterPopups();
    void truncatedNoticeIsNoNotice();
    void menuItemsFollowPhoneState();
    void albumArtFollowsPlayerWithoutRemote();
    void themeChangeReachesEveryMenuIcon_data();
    void themeChangeReachesEveryMenuIcon();
    void quietTickRepaintsNothing();
};

void TestDesktop::initTestCase()
{
    // Done before the first case, because the cases register channels and send messages on the
    // session bus.
    TestBus::requirePrivate();
}

// Bar position x notes x date x clock x system information: where every
// text goes, where the bar is, and the clock position written back.
void TestDesktop::barLayout_data()
{
    // The first five columns are the settings a row writes, the others what the desktop must make
    // of them.
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("sysInfo");
    QTest::addColumn<QPoint>("time");
    QTest::addColumn<QPoint>("datePos");
    QTest::addColumn<Qt::Alignment>("dateAlign");
    QTest::addColumn<QPoint>("line1");
    QTest::addColumn<QPoint>("line3");
    QTest::addColumn<QRect>("notesRect");
    QTest::addColumn<int>("clockPos");
    QTest::addColumn<QPoint>("icon1");
    QTest::addColumn<QPoint>("icon5");
    QTest::addColumn<QPoint>("iconText");
    QTest::addColumn<QPoint>("arrow1");
    QTest::addColumn<QPoint>("arrow2");

    // Notes that are switched off leave their label 10 by 10 at the hidden point, so the whole
    // rectangle can be compared.
    const QRect noNotes(Hidden, Hidden, 10, 10);
    // Header 20, soft keys 30: a bottom bar stands at 230.
    QTest::newRow("up, date, digital")
        << "Up" << "No" << "Yes" << "Digital" << "No"
        << QPoint(130, 242) << QPoint(8, 242) << Qt::Alignment(Qt::AlignLeft)
        << HiddenPoint << HiddenPoint << noNotes << 242
        << QPoint(23, 10) << QPoint(187, 10) << QPoint(20, 50) << QPoint(6, 20) << QPoint(227, 20);
    QTest::newRow("up, notes, date, digital, sysinfo")
        << "Up" << "Yes" << "Yes" << "Digital" << "Yes"
        << QPoint(130, 194) << QPoint(130, 218) << Qt::Alignment(Qt::AlignRight)
        << QPoint(8, 218) << QPoint(8, 170) << QRect(30, 262, 200, 26) << 218
        << QPoint(23, 10) << QPoint(187, 10) << QPoint(20, 50) << QPoint(6, 20) << QPoint(227, 20);
    // An analogue clock has no text, so the time label is hidden and the date takes the row at
    // 242; the system information starts one row above it, at 218.
    QTest::newRow("up, analog with date, sysinfo")
        << "Up" << "No" << "Yes" << "Analog" << "Yes"
        << HiddenPoint << QPoint(8, 242) << Qt::Alignment(Qt::AlignLeft)
        << QPoint(8, 218) << QPoint(8, 170) << noNotes << 242
        << QPoint(23, 10) << QPoint(187, 10) << QPoint(20, 50) << QPoint(6, 20) << QPoint(227, 20);
    QTest::newRow("down, notes, date, analog, sysinfo")
        << "Down" << "Yes" << "Yes" << "Analog" << "Yes"
        << HiddenPoint << QPoint(8, 30) << Qt::Alignment(Qt::AlignLeft)
        << QPoint(8, 54) << QPoint(8, 102) << QRect(30, 26, 200, 26) << 30
        << QPoint(23, 230) << QPoint(187, 230) << QPoint(20, 194) << QPoint(6, 240)
        << QPoint(227, 240);
    // Date and time share the right side, one row of 24 apart: 6 and 30. The system information
    // starts beside the date, at 6, and ends at 54.
    QTest::newRow("down, date, digital, sysinfo")
        << "Down" << "No" << "Yes" << "Digital" << "Yes"
        << QPoint(130, 30) << QPoint(130, 6) << Qt::Alignment(Qt::AlignRight)
        << QPoint(8, 6) << QPoint(8, 54) << noNotes << 6
        << QPoint(23, 230) << QPoint(187, 230) << QPoint(20, 194) << QPoint(6, 240)
        << QPoint(227, 240);
    QTest::newRow("left, date, digital, sysinfo")
        << "Left" << "No" << "Yes" << "Digital" << "Yes"
        << QPoint(130, 104) << QPoint(130, 80) << Qt::Alignment(Qt::AlignRight)
        << QPoint(112, 6) << QPoint(102, 54) << noNotes << 6
        << QPoint(10, 30) << QPoint(10, 214) << QPoint(55, 126) << QPoint(20, 10)
        << QPoint(20, 253);
    // The bar at the right leaves less room: the notes are 120 wide instead of 200. The name under
    // the icons may start left of the screen, at -15.
    QTest::newRow("right, notes, digital")
        << "Right" << "Yes" << "No" << "Digital" << "No"
        << QPoint(8, 54) << HiddenPoint << Qt::Alignment(Qt::AlignLeft)
        << HiddenPoint << HiddenPoint << QRect(30, 26, 120, 26) << 30
        << QPoint(200, 30) << QPoint(200, 214) << QPoint(-15, 130) << QPoint(210, 10)
        << QPoint(210, 253);
    // The clock position is written back even when neither clock nor date is shown.
    QTest::newRow("up, nothing shown")
        << "Up" << "No" << "No" << "" << "No"
        << HiddenPoint << HiddenPoint << Qt::Alignment(Qt::AlignLeft)
        << HiddenPoint << HiddenPoint << noNotes << 242
        << QPoint(23, 10) << QPoint(187, 10) << QPoint(20, 50) << QPoint(6, 20) << QPoint(227, 20);
    // An empty bar here means that barLayout() leaves the key out of the file. The expected values
    // are those of the first row.
    QTest::newRow("no bar position means up")
        << "" << "No" << "Yes" << "Digital" << "No"
        << QPoint(130, 242) << QPoint(8, 242) << Qt::Alignment(Qt::AlignLeft)
        << HiddenPoint << HiddenPoint << noNotes << 242
        << QPoint(23, 10) << QPoint(187, 10) << QPoint(20, 50) << QPoint(6, 20) << QPoint(227, 20);
}

// Writes one row's settings, starts the desktop and compares the places of the elements with the
// row. The settings must be on disk before start(), which lays the desktop out from them.
void TestDesktop::barLayout()
{
    QFETCH(QString, bar);
    QFETCH(QString, notes);
    QFETCH(QString, date);
    QFETCH(QString, clock);
    QFETCH(QString, sysInfo);

    DesktopFixture f;
    // An empty value would be a key with nothing after it; settingsTypedByHand() covers that. Here
    // the key has to be missing.
    if (!bar.isEmpty())
        f.am("BarPosition", bar);
    f.am("Notes", notes);
    f.am("Date", date);
    f.am("Clock", clock);
    f.am("SysInfo", sysInfo);
    const ScreenX &desktop = f.start();
    const DesktopWidgets &w = desktop.widgets();
    const LayoutState &s = desktop.layoutState();

    QTEST(f.at(w.timeLabel), "time");
    QTEST(f.at(w.dateLabel), "datePos");
    // A hidden date has no alignment worth checking, so rows without a date skip it.
    if (date == "Yes")
        QTEST(w.dateLabel->alignment(), "dateAlign");
    QTEST(f.at(w.sysInfoLabels[0]), "line1");
    QTEST(f.at(w.sysInfoLabels[2]), "line3");
    QTEST(w.notesLabel->geometry(), "notesRect");
    // Read from the file, because the desktop writes the position there. The fallback of -1
    // matches no row, so a position that was not written fails.
    QTEST(ZConfig(f.settingsPath()).readNumEntry("AM", "ClockPos", -1), "clockPos");
    QTEST(QPoint(s.iconLeft[1], s.iconTop[1]), "icon1");
    QTEST(QPoint(s.iconLeft[5], s.iconTop[5]), "icon5");
    QTEST(f.at(w.iconTextLabel), "iconText");
    QTEST(f.at(w.arrowImages[0]), "arrow1");
    QTEST(f.at(w.arrowImages[1]), "arrow2");
    // What the layout hides stays out of the content area.
    QCOMPARE(f.at(w.albumArtImage), HiddenPoint);
}

// Bar positions and wallpaper types written by hand: any case reads as the
// value it names, and an empty or unknown one as the default, so the icons,
// the clock and the skin are always laid out. A clock skin "t" with its bar
// at the bottom is on the phone, and is in force only in Wallclock mode.
void TestDesktop::settingsTypedByHand_data()
{
    QTest::addColumn<QString>("barPosition");
    QTest::addColumn<QString>("wallType");
    QTest::addColumn<QString>("laidOut"); // the bar position in force
    QTest::newRow("bar empty") << "" << "Default" << "Up";
    QTest::newRow("bar in lower case") << "up" << "Default" << "Up";
    QTest::newRow("bar in capitals") << "LEFT" << "Default" << "Left";
    QTest::newRow("bar unknown") << "Middle" << "Default" << "Up";
    // The lower-case type still puts the skin in force, so its bar at the bottom wins over the
    // "Left" in the settings.
    QTest::newRow("type in lower case") << "Left" << "wallclock" << "Down";
    QTest::newRow("type empty") << "Right" << "" << "Right";
    // An unknown type leaves the skin out of force: the settings' own "Right" stays.
    QTest::newRow("type unknown") << "Right" << "Sparkle" << "Right";
}

// The checks hold whether the skin or the settings placed things: five icons at five places, a
// time on the screen and a clock position written back.
void TestDesktop::settingsTypedByHand()
{
    QFETCH(QString, barPosition);
    QFETCH(QString, wallType);
    QFETCH(QString, laidOut);
    DesktopFixture f;
    f.skin("SCREEN", "Icons", "Bottom");
    f.skin("SCREEN", "ShowTime", "Yes");
    f.skin("TEXTTIME", "Left", "20");
    f.skin("TEXTTIME", "Top", "100");
    // Must come after the skin() calls, as each of them sets Walltype to "Wallclock" again.
    f.am("Walltype", wallType);
    f.am("BarPosition", barPosition);
    f.am("Clock", "Digital");
    f.am("Notes", "Yes");
    const ScreenX &desktop = f.start();
    const LayoutState &s = desktop.layoutState();
    QCOMPARE(s.barPosition, laidOut);
    // A set drops equal places, so a size of five proves that no two icons lie on each other. (0,
    // 0) is where a widget stays that was not placed at all.
    QSet<QPoint> icons;
    for (int n = 1; n <= 5; ++n)
        icons.insert(f.at(desktop.widgets().iconImages[n]));
    QCOMPARE(icons.size(), 5);
    QVERIFY(!icons.contains(QPoint(0, 0)));
    QVERIFY(f.at(desktop.widgets().timeLabel) != HiddenPoint);
    // The fallback of -1 stands for a position that was not written.
    QVERIFY(ZConfig(f.settingsPath()).readNumEntry("AM", "ClockPos", -1) >= 0);
}

void TestDesktop::unreadableSettingsShowDefaultsAndSaySo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO") << "fifo";
    // The three kinds fail differently: a folder cannot be read as a file, a FIFO can block its
    // reader, and the last is a plain file that is too long.
    QTest::newRow("a file over the bound") << "huge";
}

// Whatever lies at the settings file's name, the desktop comes up with the
// settings beside the program, leaves the thing alone, and tells the user
// that changes cannot be saved; the notice goes with a key.
void TestDesktop::unreadableSettingsShowDefaultsAndSaySo()
{
    QFETCH(QString, kind);
    DesktopFixture f;
    // Differs from the built-in defaults, where the bar is up, so the checks below can tell that
    // the backup was used.
    const QByteArray backup = "[AM]\nBarPosition = Left\nNotes = Yes\n";
    QFile backupFile(f.appDir() + "ezxlumobackup.cfg");
    QVERIFY(backupFile.open(QIODevice::WriteOnly));
    backupFile.write(backup);
    backupFile.close();
    // mkfifo() and stat() take bytes, so the name is encoded as Qt does it for its own files.
    const QByteArray path = QFile::encodeName(f.settingsPath());
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(f.settingsPath()));
    } else if (kind == "fifo") {
        // Opening a FIFO to read waits for a writer, and none comes here: a desktop that simply
        // opened it would hang in its constructor.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else {
        QFile huge(f.settingsPath());
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // resize() gives the file its 65 MiB length without the test writing that much data.
        QVERIFY(huge.resize(65 * 1024 * 1024));
    }

    // Built as start() does, but the notice, not the desktop, has the keys first.
    f.desktop = std::make_unique<ScreenX>(f.appDir() + "lumora", *static_cast<ZApplication *>(qApp),
                                          f.phone, f.clock);
    ScreenX &desktop = *f.desktop;
    QCOMPARE(desktop.layoutState().barPosition, QStringLiteral("Left"));
    QCOMPARE(desktop.layoutState().notesFlag, QStringLiteral("Yes"));
    ZNoticeDlg *notice = nullptr;
    // The notice opens from the event loop after the constructor is done, so it is waited for. It
    // is a child of the desktop, which is how it is found.
    QTRY_VERIFY((notice = desktop.findChild<ZNoticeDlg *>()) && notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("The settings could not be saved."));
    QTest::keyClick(notice, Qt::Key_Return);
    // The notice must be destroyed and not just hidden, and the keyboard must go back to the
    // desktop after it.
    QTRY_VERIFY(!desktop.findChild<ZNoticeDlg *>());
    QTRY_VERIFY(desktop.hasFocus());

    struct stat st;
    // What lay at the name must still be there and of the same kind. For the large file both flags
    // are expected to be false.
    QCOMPARE(::stat(path.constData(), &st), 0);
    QCOMPARE(S_ISDIR(st.st_mode), kind == "folder");
    QCOMPARE(S_ISFIFO(st.st_mode), kind == "fifo");
}

// A skin says "Bottom" where the settings say "Down". The numbers are those of the bar-down rows
// in barLayout_data(): icons at 230, second arrow at (227, 240), clock position 6 without notes.
void TestDesktop::skinIconsBottomIsDown()
{
    DesktopFixture f;
    f.skin("SCREEN", "Icons", "Bottom");
    const ScreenX &desktop = f.start();
    const LayoutState &s = desktop.layoutState();
    QCOMPARE(s.barPosition, QString("Down"));
    QCOMPARE(s.iconTop[3], 230);
    QCOMPARE(f.at(desktop.widgets().arrowImages[1]), QPoint(227, 240));
    QCOMPARE(ZConfig(f.settingsPath()).readNumEntry("AM", "ClockPos", -1), 6);
}

void TestDesktop::skinIconTextNeedsBothCoordinates()
{
    DesktopFixture f;
    f.skin("SCREEN", "IconText", "Yes");
    f.skin("ICONTEXT", "Left", "0");
    f.skin("ICONTEXT", "Top", "150");
    f.skin("ICONTEXT", "Align", "Right");
    const ScreenX &desktop = f.start();
    // A left of 0 counts as not given, so the text stays at the bar's own place, (20, 50), though
    // a top was set. The skin's alignment is taken all the same.
    QCOMPARE(f.at(desktop.widgets().iconTextLabel), QPoint(20, 50));
    QCOMPARE(desktop.widgets().iconTextLabel->alignment(), Qt::Alignment(Qt::AlignRight));

    // The second fixture moves the phone root to its own folder, so the first desktop is not used
    // after this. With 40 and 150 both coordinates count.
    DesktopFixture g;
    g.skin("SCREEN", "IconText", "Yes");
    g.skin("ICONTEXT", "Left", "40");
    g.skin("ICONTEXT", "Top", "150");
    QCOMPARE(g.at(g.start().widgets().iconTextLabel), QPoint(40, 150));
}

// The value is compared exactly, unlike the wallpaper type and bar position typed into the
// settings: "No" hides the arrows, "Yes" takes the skin's places, and anything else, "no"
// included, keeps the places that belong to the bar.
void TestDesktop::skinArrows_data()
{
    QTest::addColumn<QString>("showArrow");
    QTest::addColumn<QPoint>("arrow1");
    QTest::addColumn<QPoint>("arrow2");
    QTest::newRow("No hides both") << "No" << HiddenPoint << HiddenPoint;
    QTest::newRow("missing keeps the bar's places") << QString() << QPoint(6, 20) << QPoint(227, 20);
    QTest::newRow("Yes takes the skin's places") << "Yes" << QPoint(2, 12) << QPoint(230, 12);
    QTest::newRow("other text keeps the bar's places") << "no" << QPoint(6, 20) << QPoint(227, 20);
}

void TestDesktop::skinArrows()
{
    QFETCH(QString, showArrow);
    DesktopFixture f;
    f.skin("SCREEN", "Icons", "Up");
    // A null string stands for a missing key and writes nothing; isEmpty() would not tell it from
    // an empty value.
    if (!showArrow.isNull())
        f.skin("ICONS", "ShowArrow", showArrow);
    f.skin("ICONS", "Arrow1left", "2");
    f.skin("ICONS", "Arrow1top", "12");
    f.skin("ICONS", "Arrow2left", "230");
    f.skin("ICONS", "Arrow2top", "12");
    const ScreenX &desktop = f.start();
    QTEST(f.at(desktop.widgets().arrowImages[0]), "arrow1");
    QTEST(f.at(desktop.widgets().arrowImages[1]), "arrow2");
}

// Skin colours are decimal numbers in the file: 0x336699 is written as 3368601 and must come back
// as red 0x33, green 0x66, blue 0x99. A second colour of -1 means no outline, any real one means
// an outline in that colour.
void TestDesktop::skinPlainTextWithoutOutline()
{
    DesktopFixture f;
    f.skin("SCREEN", "ShowTime", "Yes");
    f.skin("TEXTTIME", "Left", "60");
    f.skin("TEXTTIME", "Top", "100");
    f.skin("TEXTTIME", "Color1", QString::number(0x336699));
    f.skin("TEXTTIME", "Color2", "-1");
    f.skin("SCREEN", "ShowDate", "Yes");
    f.skin("TEXTDATE", "Color1", QString::number(0x112233));
    f.skin("TEXTDATE", "Color2", QString::number(0x445566));
    const ScreenX &desktop = f.start();
    const ZLabel *time = desktop.widgets().timeLabel;
    QCOMPARE(f.at(time), QPoint(60, 100));
    QVERIFY(!time->hasOutline());
    QCOMPARE(time->fontColor(), QColor(0x33, 0x66, 0x99));
    const ZLabel *date = desktop.widgets().dateLabel;
    QVERIFY(date->hasOutline());
    QCOMPARE(date->outlineColor(), QColor(0x44, 0x55, 0x66));
    // No place given: the date is shown nowhere.
    QCOMPARE(f.at(date), HiddenPoint);
}

void TestDesktop::skinOwnsDateAndTime()
{
    // A skin that shows neither hides what an earlier layout may have shown.
    DesktopFixture f;
    // The phone's own settings ask for both, and the skin, which names neither, has the last word.
    f.am("Date", "Yes");
    f.am("Clock", "Digital");
    f.skin("SCREEN", "Icons", "Left");
    const ScreenX &desktop = f.start();
    QCOMPARE(f.at(desktop.widgets().timeLabel), HiddenPoint);
    QCOMPARE(f.at(desktop.widgets().dateLabel), HiddenPoint);
    // The left bar's place shows that the skin was in force, so the two labels are not hidden for
    // some other reason.
    QCOMPARE(desktop.layoutState().iconLeft[1], 10);
}

// The theme asks for 20 pixels and gets 16, in the layout state and in the time label's font. Its
// two colours are split like the skin's: 0x000080 becomes (0, 0, 0x80).
void TestDesktop::themeTextSizeIsCapped()
{
    DesktopFixture f;
    f.theme("Font_IdleStatusStd", "Size", 20);
    f.theme("Font_DigitalClockStd", "Color", 0xffffff);
    f.theme("Font_DigitalClockStd", "OutlineColor", 0x000080);
    f.am("Clock", "Digital");
    const ScreenX &desktop = f.start();
    QCOMPARE(desktop.layoutState().textSize, 16);
    const ZLabel *time = desktop.widgets().timeLabel;
    QCOMPARE(time->font().pixelSize(), 16);
    QCOMPARE(time->fontColor(), QColor(Qt::white));
    QCOMPARE(time->outlineColor(), QColor(0, 0, 0x80));
}

// Settings changed on disk do not move anything by themselves: the desktop works from what it has
// read until ScreenOptions() reads it all again.
void TestDesktop::secondLayoutChangesNothing()
{
    DesktopFixture f;
    f.am("Clock", "Digital");
    f.am("Date", "Yes");
    ScreenX &desktop = f.start();
    const QPoint time = f.at(desktop.widgets().timeLabel);
    f.am("BarPosition", "Down");
    f.am("Notes", "Yes");
    // Lays out again, with the changed file already on disk. Both values must stay those of the
    // start.
    desktop.CheckPositions();
    QCOMPARE(f.at(desktop.widgets().timeLabel), time);
    QCOMPARE(desktop.layoutState().barPosition, QString("Up"));
    // The screen options re-read everything once their editor is left.
    closeDialogWhenOpen(desktop);
    // Does not return until its editor is closed, so the closer had to be armed first.
    desktop.ScreenOptions();
    QCOMPARE(desktop.layoutState().barPosition, QString("Down"));
    // The time has gone from (130, 242), its place with the bar up, to the top, since the bar is
    // now at the bottom.
    QCOMPARE(f.at(desktop.widgets().timeLabel), QPoint(130, 30));
}

// The fixture ships en-us and es-es, so "xx-yy" names a language without a file.
void TestDesktop::languageFallsBackToEnglish()
{
    DesktopFixture f;
    ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_system.cfg")
        .writeEntry("SYS_SYSTEM_SET", "LanguageType", "xx-yy");
    const ScreenX &desktop = f.start();
    // Compared as text: appDir() ends in a slash and the desktop adds its own, hence the two in a
    // row.
    QCOMPARE(desktop.context().language.file(), f.appDir() + "/languages/en-us");
    const QString menu = ZConfig(f.appDir() + "languages/en-us").readEntry("COMMON", "MENU_MENU");
    // Without this an empty label would match an entry missing from the file.
    QVERIFY(!menu.isEmpty());
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::LEFT), menu);
}

void TestDesktop::settingsRestoredFromBackup()
{
    DesktopFixture f;
    ZConfig backup(f.appDir() + "ezxlumobackup.cfg");
    backup.writeEntry("AM", "BarPosition", "Down");
    backup.writeEntry("PROGRAMS", "Program1", "Phone");
    // The backup object lives on while the desktop starts, so its entries are pushed to disk here
    // and not left for later.
    backup.flush();
    // The settings must be missing, or the desktop has no reason to turn to the backup.
    QVERIFY(!QFile::exists(f.settingsPath()));
    const ScreenX &desktop = f.start();
    QCOMPARE(desktop.layoutState().barPosition, QString("Down"));
    // A key outside the layout's own group: it shows that the settings file received the rest of
    // the backup too.
    QCOMPARE(ZConfig(f.settingsPath()).readEntry("PROGRAMS", "Program1"), QString("Phone"));
}

// A camera photo as wallpaper decodes on the other core while the desktop
// starts; the desktop does not wait for it, and shows it once decoded, with
// the analogue clock's hands over it.
void TestDesktop::photoDecodingAtStartComesOnScreen()
{
    DesktopFixture f;
    const QString photo = f.root.path() + "/mmc/mmca1/camera.jpg";
    QVERIFY(QDir().mkpath(QFileInfo(photo).path()));
    // 4000 by 4000 pixels take a while to decode, so the desktop is up before the picture is
    // ready.
    QVERIFY(TestPictures::noisyFramed(QSize(4000, 4000), QRect(500, 0, 3000, 4000)).save(photo));
    QImage hand(6, 60, QImage::Format_RGB32);
    hand.fill(Qt::magenta);
    // Plain magenta hands in the program folder make them easy to find in the picture of the
    // screen.
    QVERIFY(hand.save(f.appDir() + "hhand.png") && hand.save(f.appDir() + "mhand.png"));
    f.am("Walltype", "Wallchanger");
    // The setting holds the path as the phone sees it; the file itself was saved under the
    // fixture's root.
    f.am("Wall", "/mmc/mmca1/camera.jpg");
    f.am("Clock", "Analog");
    ScreenX &desktop = f.start();
    const QImage screen = desktop.getScreenFSBA().toImage();
    // Empty means that the expected part of the photo is on the screen; otherwise the text says
    // what is wrong and becomes the failure message.
    const QString problem = TestPictures::keptPartProblem(screen);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    int handPixels = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x)
            handPixels += TestPictures::near(screen.pixelColor(x, y), Qt::magenta, 8);
    }
    // Each hand is 6 * 60 = 360 pixels, so a hundred leaves room for edges and overlap and is
    // still far more than chance.
    QVERIFY(handPixels > 100);
}

// With neither file the built-in defaults hold: bar up, first icon at a top of 10, and no clock.
void TestDesktop::startsWithoutSettingsOrBackup()
{
    DesktopFixture f;
    const ScreenX &desktop = f.start();
    QCOMPARE(desktop.layoutState().barPosition, QString("Up"));
    QCOMPARE(f.at(desktop.widgets().timeLabel), HiddenPoint);
    QCOMPARE(desktop.layoutState().iconTop[1], 10);
}

void TestDesktop::listenersOnlyForRegisteredChannels()
{
    DesktopFixture f;
    // Registered before start(), because the desktop looks for the channels while it is built. The
    // other two channels are left out on purpose.
    QCopChannel notices("UNS/Server");
    const ScreenX &desktop = f.start();
    QVERIFY(desktop.noticeListener());
    QVERIFY(!desktop.hardKeyListener());
    QVERIFY(!desktop.systemListener());
    // The program's own channel is always there: the application listens on it.
    QVERIFY(desktop.ownChannelListener());
}

void TestDesktop::windowServerOnlyWithMarker_data()
{
    QTest::addColumn<bool>("marker");
    QTest::newRow("marker") << true;
    QTest::newRow("no marker") << false;
}

// Whether the marker exists decides, not what is in it: the file is created empty.
void TestDesktop::windowServerOnlyWithMarker()
{
    QFETCH(bool, marker);
    DesktopFixture f;
    if (marker) {
        QFile file(f.root.path() + "/ezxlocal/lumora.qws");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Stands in before start(), so the command is noted down and no window server is launched.
    RecordingShellRunner shell;
    ShellRunner::setInstance(&shell);
    f.start();
    // The recorder is a local made after the fixture and dies before it, so the desktop must not
    // be left pointing at it.
    ShellRunner::setInstance(nullptr);
    // The command as the shell gets it: a quoted path, then "&" so that the desktop does not wait
    // for it.
    const QString server = ShellRunner::quote(f.root.path() + "/usr/SYSqtapp/windowsserver/windowsserver") + "&";
    QCOMPARE(shell.commands.contains(server), marker);
}

namespace {

// The settings dialog (or menu) running now, if any.
template<typename Dialog>
Dialog *runningDialog()
{
    // Dialogs are windows of their own, so they are searched among the top-level widgets. One that
    // exists but does not run its loop is passed over.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<Dialog *>(window);
        if (dialog && dialog->isRunning())
            return dialog;
    }
    return nullptr;
}

// A desktop that parks in a loop of its own would keep the journey below it
// waiting for good; ending such loops lets a failing test fail, not hang.
void endStrayLoopsLater(ScreenX &desktop)
{
    // Twenty seconds is longer than a passing case should need. The desktop is the timer's
    // context, so nothing happens once it is gone.
    QTimer::singleShot(20000, &desktop, [&desktop] {
        for (QEventLoop *loop : desktop.findChildren<QEventLoop *>())
            loop->quit();
    });
}

// Goes over the bus on the desktop's own channel, so the message takes the way a phone signal
// takes, and arrives later through the event loop.
void sendToDesktop(const QByteArray &message, const QByteArray &data = QByteArray())
{
    QCopChannel::send("EZX/Application/Lumora", message, data);
}

} // namespace

// The phone's theme, idle and language signals while Desktop settings is open:
// every slot connected to the signal gets it (not only the desktop's), and
// when the editor closes the desktop lays itself out from what was chosen.
void TestDesktop::signalsWhileADialogIsOpen_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("theme change") << QByteArray("signalThemeChange()") << QByteArray();
    // The signal's int travels as four bytes, here the number 0. The length is given because a
    // plain literal would end at its first zero byte.
    QTest::newRow("return to idle") << QByteArray("askReturnToIdle(int)")
                                    << QByteArray("\0\0\0\0", 4);
    QTest::newRow("language change") << QByteArray("signalLanguageChange()") << QByteArray();
}

// The editor is opened, the signal sent and the editor closed in separate journey steps, because
// ScreenOptions() stays in the editor's loop in between.
void TestDesktop::signalsWhileADialogIsOpen()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, data);
    DesktopFixture f;
    ScreenX &desktop = f.start();
    QCOMPARE(desktop.layoutState().barPosition, QString("Up"));
    auto *app = static_cast<ZApplication *>(qApp);
    int signalsSeen = 0;
    const auto seen = [&signalsSeen] { ++signalsSeen; };
    // Qt calls slots in the order they were connected, so these run after the desktop's. If the
    // desktop's slot stayed in a loop of its own, they would not be reached.
    connect(app, &ZApplication::signalThemeChange, &desktop, seen);
    connect(app, &ZApplication::askReturnToIdle, &desktop, seen);
    connect(app, &ZApplication::signalLanguageChange, &desktop, seen);
    endStrayLoopsLater(desktop);

    // Turns true when ScreenOptions() returns, which tells "the editor is gone" from "the desktop
    // went on".
    bool resumed = false;
    Journey journey;
    journey.act("open Desktop settings", [&] {
        desktop.ScreenOptions();
        resumed = true;
    });
    journey.expect("Desktop settings runs", [] { return runningDialog<ZScreen>(); });
    journey.act("the bar goes left, and the phone signals", [&] {
        // Changed on disk while the editor is open, as the editor itself would do it, so that the
        // layout after closing has something new to show.
        f.am("BarPosition", "Left");
        sendToDesktop(message, data);
    });
    // Exactly one: the signal may be neither lost nor delivered twice.
    journey.expect("a slot connected after the desktop's got the signal",
                   [&] { return signalsSeen == 1; });
    journey.act("close the editor", [] { runningDialog<ZScreen>()->reject(); });
    journey.expect("the desktop went on after the editor", [&] { return resumed; });
    const QString failure = journey.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The bar was up before, so "Left" can only come from reading the settings after the editor
    // closed.
    QCOMPARE(desktop.layoutState().barPosition, QString("Left"));
    QCOMPARE(desktop.iconBarState().noSelection, 1);
    QTRY_VERIFY(desktop.hasFocus());
}

// The main menu follows a language change while it is open, with the desktop
// under it connected to the same signal.
void TestDesktop::menuFollowsLanguageOverTheDesktop()
{
    DesktopFixture f;
    f.am("Menu", "1");
    ScreenX &desktop = f.start();
    endStrayLoopsLater(desktop);
    const QString english = ZConfig(f.appDir() + "languages/en-us").readEntry("TRANSLATE", "MAIN");
    const QString spanish = ZConfig(f.appDir() + "languages/es-es").readEntry("TRANSLATE", "MAIN");
    // If the two titles were equal, the wait for the Spanish one would pass without a change.
    QVERIFY(!spanish.isEmpty() && spanish != english);

    Journey journey;
    journey.act("open the menu", [&] { desktop.mainmenu(); });
    // Looks the menu up afresh at each try, since it may not be running yet.
    journey.expect("the menu shows its root", [&] {
        MyMenu *menu = runningDialog<MyMenu>();
        return menu && menu->getMainWidgetTitle() == english;
    });
    // The new language is written first and signalled second, because the signal carries no
    // language and the receiver has to read it from the file.
    journey.act("the phone changes its language", [&] {
        ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_system.cfg")
            .writeEntry("SYS_SYSTEM_SET", "LanguageType", "es-es");
        sendToDesktop("signalLanguageChange()");
    });
    journey.expect("the menu's title follows", [&] {
        MyMenu *menu = runningDialog<MyMenu>();
        return menu && menu->getMainWidgetTitle() == spanish;
    });
    // The red key must close the menu and leave the desktop with the keyboard.
    journey.press(PhoneKey::Red);
    journey.expect("the desktop has the keyboard again", [&] { return desktop.hasFocus(); });
    const QString failure = journey.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The soft keys take the new language, locked or not; a locked desktop keeps
// its locked keys.
void TestDesktop::languageChangeRelabelsSoftKeys_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("left");  // COMMON key, "" for a blank key
    QTest::addColumn<QString>("right");
    QTest::newRow("unlocked") << false << "MENU_MENU" << "MENU_MAIN";
    QTest::newRow("locked") << true << "" << "MENU_UNLOCK";
}

// Calls the language slot directly and compares both soft keys with the Spanish file.
void TestDesktop::languageChangeRelabelsSoftKeys()
{
    QFETCH(bool, locked);
    QFETCH(QString, left);
    QFETCH(QString, right);
    DesktopFixture f;
    ScreenX &desktop = f.start();
    if (locked)
        desktop.bloquear();
    // The right key has a text in both rows, so it is the one used to prove a change.
    const QString english = desktop.getSoftKey()->text(ZSoftKey::RIGHT);
    ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_system.cfg")
        .writeEntry("SYS_SYSTEM_SET", "LanguageType", "es-es");
    desktop.chLanguage();
    const ZConfig spanish(f.appDir() + "languages/es-es");
    // A blank key in the row means that no text is expected, which is how a locked desktop keeps
    // its left key.
    const auto text = [&spanish](const QString &key) {
        return key.isEmpty() ? QString() : spanish.readEntry("COMMON", key);
    };
    QVERIFY(text(right) != english);
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::RIGHT), text(right));
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::LEFT), text(left));
    // Relabelling must not unlock the desktop, nor lock it.
    QCOMPARE(desktop.lockState().locked(), locked);
}

// The options menu, open on its second item when the phone signals, stays
// open (in the new language after a language change) and keeps the keys: Down
// and Up move in it and launch nothing from the desktop under it.
void TestDesktop::openOptionsMenuFollowsPhoneSignals_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("language");
    QTest::newRow("language change") << QByteArray("signalLanguageChange()") << "es-es";
    // Writes the language that is already in force, so the texts stay and the signal alone is
    // tested.
    QTest::newRow("theme change") << QByteArray("signalThemeChange()") << "en-us";
}

void TestDesktop::openOptionsMenuFollowsPhoneSignals()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, language);
    DesktopFixture f;
    // Up and Down on the desktop start these.
    f.setting("BUTTONS", "Exec5", "{11111111-2222-3333-4444-555555555555}");
    f.setting("BUTTONS", "Exec6", "{11111111-2222-3333-4444-555555555556}");
    ScreenX &desktop = f.start();
    endStrayLoopsLater(desktop);
    // Asked afresh at each step and null unless the menu is visible, so a menu that was closed or
    // replaced by the signal is noticed.
    const auto menu = [&desktop]() -> ZOptionsMenu * {
        ZOptionsMenu *m = desktop.getSoftKey()->optMenu(ZSoftKey::LEFT);
        return m && m->isVisible() ? m : nullptr;
    };
    const QString lock = ZConfig(f.appDir() + "languages/" + language).readEntry("MAINMENU", "LOCK");
    QVERIFY(!lock.isEmpty());
    int launches = 0;
    // With this channel registered, a program start from the desktop would arrive here and be
    // counted.
    QCopChannel launcher("/AM/Launcher");
    connect(&launcher, &QCopChannel::received, [&launches] { ++launches; });

    Journey journey;
    journey.press(PhoneKey::SoftLeft);
    journey.expect("the options menu opens", [&] { return menu() != nullptr; });
    journey.press(PhoneKey::Down);
    journey.expect("on its second item", [&] { return menu() && menu()->currentItem() == 1; });
    journey.act("the phone signals", [&] {
        ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_system.cfg")
            .writeEntry("SYS_SYSTEM_SET", "LanguageType", language);
        sendToDesktop(message);
    });
    // The first item's text tells the language; that the menu is still visible is part of menu().
    journey.expect("the menu is open in the phone's language",
                   [&] { return menu() && menu()->text(0) == lock; });
    // Down goes from item 1 to item 2, so the selection has survived the signal as well: a menu
    // rebuilt from the top would stand at 1.
    journey.press(PhoneKey::Down);
    journey.expect("Down moves in the menu", [&] { return menu() && menu()->currentItem() == 2; });
    journey.press(PhoneKey::Up);
    journey.expect("Up moves in the menu", [&] { return menu() && menu()->currentItem() == 1; });
    journey.press(PhoneKey::SoftRight);
    journey.expect("the menu closes, the desktop has the keys",
                   [&] { return !menu() && desktop.hasFocus(); });
    const QString failure = journey.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // A launch would come over the bus with a delay, so it gets 100 ms to show up before zero is
    // believed.
    QTest::qWait(100);
    QCOMPARE(launches, 0);
    // After closing, the left soft key must carry the menu's label again, in the language of the
    // row.
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::LEFT),
             ZConfig(f.appDir() + "languages/" + language).readEntry("COMMON", "MENU_MENU"));
}

// A popup open when the language changes stays open and takes the new
// language, keeping what the person did in it; the red key closes it.
void TestDesktop::openPopupFollowsLanguage_data()
{
    QTest::addColumn<DesktopStep>("open");
    QTest::addColumn<QString>("group"); // the title's text in the language file
    QTest::addColumn<QString>("key");
    QTest::newRow("dial popup") << DesktopStep([](ScreenX &d) { QTest::keyClick(&d, Qt::Key_5); })
                                << "CALLS" << "DIAL";
    QTest::newRow("alert profile")
        << DesktopStep([](ScreenX &d) {
               // Sent as a bare press, with no release after it: this one event has to open the
               // popup.
               QKeyEvent press(QEvent::KeyPress, PhoneKey::VolumeUp, Qt::NoModifier);
               QApplication::sendEvent(&d, &press);
           })
        << "ALERT" << "TITLE";
    QTest::newRow("notices") << DesktopStep([](ScreenX &d) {
        d.NotiNueva("addItem(int,...)", noticeData(0));
    }) << "NOTIFY" << "TITLE";
}

// Compares what the person did before and after the change: in a popup with a list the selected
// row, in one without the text typed or shown.
void TestDesktop::openPopupFollowsLanguage()
{
    QFETCH(DesktopStep, open);
    QFETCH(QString, group);
    QFETCH(QString, key);
    DesktopFixture f;
    ScreenX &desktop = f.start();
    endStrayLoopsLater(desktop);
    const QString english = ZConfig(f.appDir() + "languages/en-us").readEntry(group, key);
    const QString spanish = ZConfig(f.appDir() + "languages/es-es").readEntry(group, key);
    QVERIFY(!spanish.isEmpty() && spanish != english);
    // The front window as a popup, or null when the desktop or some other window is in front.
    const auto popup = []() -> ZPopup * {
        QWidget *front = QApplication::activePopupWidget();
        return qobject_cast<ZPopup *>(front ? front : QApplication::activeWindow());
    };
    QStringList before;
    QStringList after;
    Journey journey;
    journey.act("open the popup", [&] { open(desktop); });
    journey.expect("it is open in English", [&] {
        // The remembered value is taken in the same try that finds the title right, so it belongs
        // to the open popup.
        if (!popup() || popup()->title() != english)
            return false;
        before = popup()->findChildren<ZListBox *>().isEmpty()
                     ? QStringList{popup()->instructText()}
                     : QStringList{QString::number(popup()->findChildren<ZListBox *>().first()->currentItem())};
        return true;
    });
    journey.act("the phone changes its language", [&] {
        ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_system.cfg")
            .writeEntry("SYS_SYSTEM_SET", "LanguageType", "es-es");
        sendToDesktop("signalLanguageChange()");
    });
    journey.expect("it is open in Spanish", [&] {
        // The title changing is the sign that the popup was relabelled; its content is noted at
        // that moment and compared at the end.
        if (!popup() || popup()->title() != spanish)
            return false;
        after = popup()->findChildren<ZListBox *>().isEmpty()
                    ? QStringList{popup()->instructText()}
                    : QStringList{QString::number(popup()->findChildren<ZListBox *>().first()->currentItem())};
        return true;
    });
    journey.press(PhoneKey::Red);
    journey.expect("the desktop has the keys again", [&] { return !popup() && desktop.hasFocus(); });
    const QString failure = journey.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Row number or number typed must be the same; these do not depend on the language.
    QCOMPARE(after, before);
}

// A burst of voice-key releases on "/hardkey/bc" from another program, as fast
// as it can send: each message is handled after the one before it has been,
// never inside it (the key handling lets pending events run), and afterwards
// the desktop answers the bus and the keys.
void TestDesktop::busBurstIsHandledInTurn()
{
    constexpr int Burst = 20000;
    DesktopFixture f;
    // The desktop listens on registered channels, so this one must exist before start().
    QCopChannel hardKeys("/hardkey/bc");
    ScreenX &desktop = f.start();
    QCopChannel *listener = desktop.hardKeyListener();
    QVERIFY(listener);

    // How deep the desktop's handling of the channel is nested, around it.
    int depth = 0;
    // Stays at 1 if messages are handled one after another. A message handled inside another would
    // find depth at 1 and raise it to 2.
    int deepest = 0;
    int handled = 0;
    // The desktop's slot is taken off and put back between two counters. Slots run in the order of
    // connection, so depth goes up before the key handling and down after it.
    QObject::disconnect(listener, &QCopChannel::received, &desktop, &ScreenX::Presionado);
    connect(listener, &QCopChannel::received, &desktop, [&] { deepest = qMax(deepest, ++depth); });
    connect(listener, &QCopChannel::received, &desktop, &ScreenX::Presionado);
    connect(listener, &QCopChannel::received, &desktop, [&] {
        --depth;
        ++handled;
    });

    // A named connection of its own makes the sender look like another program to the bus.
    QDBusConnection sender = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                           QStringLiteral("burst"));
    QVERIFY(sender.isConnected());
    // Builds the message by hand, because QCopChannel would send it over the application's own
    // connection. The data is the key and the kind, two 32-bit numbers.
    const auto voiceKey = [&sender](qint32 kind) {
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out << qint32(PhoneKey::Voice) << kind;
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/lumora/QCop"), QStringLiteral("org.lumora.QCop"),
            QStringLiteral("message"));
        signal << QStringLiteral("/hardkey/bc") << QStringLiteral("keyMsg(int,int)") << data;
        return sender.send(signal);
    };
    for (int n = 0; n < Burst; ++n)
        QVERIFY(voiceKey(0));
    // Two minutes, as 20000 messages go through the whole key handling. None may be lost.
    QTRY_COMPARE_WITH_TIMEOUT(handled, Burst, 120000);
    QCOMPARE(deepest, 1);

    // The bus: one more message is handled.
    QVERIFY(voiceKey(0));
    QTRY_COMPARE(handled, Burst + 1);
    // The keys: the centre key slides the icon bar away.
    QTest::keyClick(&desktop, Qt::Key_Return);
    // The timer drives the slide, so it is active at once and stops when the bar has gone.
    QVERIFY(desktop.widgets().iconTimer->isActive());
    QTRY_VERIFY(!desktop.widgets().iconTimer->isActive());
    QCOMPARE(desktop.iconBarState().iconBarHidden, 1);
    // Named connections stay in a table of Qt's until they are taken out by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("burst"));
}

namespace {

// "1" is closed and "0" open. This sets the state alone; no signal tells the desktop, which finds
// out at its next tick.
void closeSlider()
{
    SimulatedPhone::setState(SimulatedPhone::State::Slider, "1");
}

// Expected texts are read from the language file and not written into the cases, so rewording the
// file breaks none of them.
QString languageText(const DesktopFixture &f, const char *group, const char *key)
{
    return ZConfig(f.appDir() + "languages/en-us").readEntry(group, key);
}

} // namespace

void TestDesktop::ticksCountIdleSecondsToTheLock_data()
{
    QTest::addColumn<int>("interval"); // of the clock tick, in ms
    QTest::addColumn<QString>("steps"); // t a tick, k a key, f another window takes the focus
    QTest::addColumn<int>("idleSeconds");
    QTest::addColumn<bool>("locked");
    QTest::newRow("a 5 s tick counts five") << 5000 << "t" << 5 << false;
    QTest::newRow("past five seconds locks") << 5000 << "tt" << 10 << true;
    // Without the key the two ticks would make 10 and lock; the key sets the count back to 0 and
    // the last tick brings it to 5.
    QTest::newRow("a key between ticks starts again") << 5000 << "tkt" << 5 << false;
    // Half a second counts as a whole one, so five ticks make 5. The limit has to be passed, not
    // reached, and the sixth tick does that.
    QTest::newRow("quick ticks count a second each") << 500 << "ttttt" << 5 << false;
    QTest::newRow("the sixth quick tick locks") << 500 << "tttttt" << 6 << true;
    QTest::newRow("no count while another window has the focus") << 5000 << "ftt" << 0 << false;
}

// With the slider closed, each tick adds its length (at least a second) to the
// idle time; past five seconds the keys lock, the phone's keypad too.
void TestDesktop::ticksCountIdleSecondsToTheLock()
{
    // Plays the row's steps by calling Clocktick() directly, so no real time has to pass.
    QFETCH(int, interval);
    QFETCH(QString, steps);
    QFETCH(int, idleSeconds);
    QFETCH(bool, locked);
    DesktopFixture f;
    ScreenX &desktop = f.start();
    RecordingShellRunner shell;
    ShellRunner::setInstance(&shell);
    // The tick takes its length from the timer's interval, which is why setting it here is enough.
    desktop.widgets().clockTimer->setInterval(interval);
    closeSlider();
    QWidget other;
    for (const QChar step : steps) {
        if (step == QLatin1Char('t')) {
            desktop.Clocktick();
        } else if (step == QLatin1Char('k')) {
            QTest::keyClick(&desktop, Qt::Key_Up);
        } else {
            // Focus has to be really gone before the next tick, so the switch is waited for and
            // checked.
            other.show();
            other.activateWindow();
            other.setFocus();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(!desktop.hasFocus());
        }
    }
    ShellRunner::setInstance(nullptr);
    QCOMPARE(desktop.lockState().idleSeconds, idleSeconds);
    QCOMPARE(desktop.lockState().locked(), locked);
    // The keypad is locked by one shell command at the moment of locking. More ticks or a desktop
    // that stays unlocked must not send any other.
    QCOMPARE(shell.commands.filter("keylock").size(), locked ? 1 : 0);
    // Locked, the left key is blank and the right one offers to unlock.
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::LEFT),
             locked ? QString() : languageText(f, "COMMON", "MENU_MENU"));
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::RIGHT),
             languageText(f, "COMMON", locked ? "MENU_UNLOCK" : "MENU_MAIN"));
}

// Opening the slider unlocks at once and brings the soft keys back.
void TestDesktop::openingTheSliderUnlocks()
{
    DesktopFixture f;
    ScreenX &desktop = f.start();
    RecordingShellRunner shell;
    ShellRunner::setInstance(&shell);
    closeSlider();
    // Two ticks of the default length are enough to pass five seconds, as in the row "past five
    // seconds locks".
    desktop.Clocktick();
    desktop.Clocktick();
    ShellRunner::setInstance(nullptr);
    QVERIFY(desktop.lockState().locked());

    // The state is changed before the signal goes out, so a slot that reads the phone sees the
    // slider open already.
    SimulatedPhone::setState(SimulatedPhone::State::Slider, "0");
    emit static_cast<ZApplication *>(qApp)->sliderStatusChanged(0);
    QCOMPARE(desktop.lockState().lockState, QString("NO"));
    // The count starts from 0 again; left as it was, the next tick with the slider closed would
    // lock at once.
    QCOMPARE(desktop.lockState().idleSeconds, 0);
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::LEFT), languageText(f, "COMMON", "MENU_MENU"));
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::RIGHT), languageText(f, "COMMON", "MENU_MAIN"));
}

// Locking by hand refreshes the system-information lines (blanked here by
// the display going off).
void TestDesktop::lockRefreshesSystemInformation()
{
    DesktopFixture f;
    f.am("SysInfo", "Yes");
    ScreenX &desktop = f.start();
    const ZLabel *line = desktop.widgets().sysInfoLabels[0];
    // Kept to compare with later: the phone's files do not change in this case, so the refreshed
    // line must read the same.
    const QString shown = line->text();
    QVERIFY(!shown.isEmpty());
    desktop.nLCD("LCDOff", QByteArray());
    QCOMPARE(line->text(), QString());
    // Nothing else that would refresh the line is called after the display went off, so the text
    // coming back is due to the lock.
    desktop.bloquear();
    QCOMPARE(desktop.lockState().lockState, QString("YES"));
    QCOMPARE(line->text(), shown);
}

// The phone's keypad, unlocked while the desktop was covered, unlocks the
// desktop at its next repaint, without a repaint from inside that paint.
void TestDesktop::repaintUnlocksOutsideThePaint()
{
    // Qt reports painting from inside a paint just as a warning; this turns it into a failure. Set
    // before the desktop exists, so its first paints count too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Rr]ecursive repaint")));
    DesktopFixture f;
    ScreenX &desktop = f.start();
    desktop.bloquear();
    QCOMPARE(desktop.lockState().lockState, QString("YES"));
    QCOMPARE(f.phone.keypadLockStatus(), 1);
    // Unlocks the phone's side alone. The desktop still believes it is locked and has to find out
    // by itself.
    f.phone.unlockKeyboard();
    desktop.repaint();
    // repaint() is done by now, but the unlocking was put off until after it, so it is waited for.
    QTRY_COMPARE(desktop.lockState().lockState, QString("NO"));
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::LEFT), languageText(f, "COMMON", "MENU_MENU"));
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::RIGHT), languageText(f, "COMMON", "MENU_MAIN"));
    // Gives paints that the unlocking asked for time to run while warnings still fail the case.
    QTest::qWait(50);
}

// However the desktop was locked and whoever unlocks the phone's keypad, the
// desktop unlocks with it, also when nothing paints it (headless).
void TestDesktop::phoneUnlockReachesTheDesktopUnpainted_data()
{
    QTest::addColumn<DesktopStep>("lock");
    QTest::addColumn<DesktopStep>("unlock");
    // The steps are lambdas without captures, so they convert to the plain function pointer that a
    // row holds.
    const DesktopStep byHand = [](ScreenX &d) { d.bloquear(); };
    const DesktopStep sliderClosed = [](ScreenX &d) {
        RecordingShellRunner shell;
        // The lock command is recorded and not run, so the keypad state it would change is set by
        // hand at the end of this step.
        ShellRunner::setInstance(&shell);
        closeSlider();
        d.Clocktick();
        d.Clocktick();
        ShellRunner::setInstance(nullptr);
        // What the keylock program it started does.
        SimulatedPhone::setState(SimulatedPhone::State::KeypadLock, "1");
    };
    // Changes the keypad's state behind the desktop's back, as another program would.
    const DesktopStep keylockProgram = [](ScreenX &) {
        SimulatedPhone::setState(SimulatedPhone::State::KeypadLock, "0");
    };
    const DesktopStep lockClient = [](ScreenX &d) { d.context().phone.unlockKeyboard(); };
    QTest::newRow("by hand, keylock program") << byHand << keylockProgram;
    QTest::newRow("by hand, lock client") << byHand << lockClient;
    QTest::newRow("slider closed, keylock program") << sliderClosed << keylockProgram;
}

void TestDesktop::phoneUnlockReachesTheDesktopUnpainted()
{
    QFETCH(DesktopStep, lock);
    QFETCH(DesktopStep, unlock);
    DesktopFixture f;
    ScreenX &desktop = f.start();
    lock(desktop);
    QVERIFY(desktop.lockState().locked());
    QCOMPARE(f.phone.keypadLockStatus(), 1);
    // Lets paints caused by the locking finish before they are blocked, so that none of them can
    // be what unlocks the desktop.
    QTest::qWait(50);

    // Swallows the paint events of the desktop itself. A local class cannot have Q_OBJECT, and
    // overriding eventFilter() does not need it.
    struct NoPaint : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Paint; }
    } noPaint;
    desktop.installEventFilter(&noPaint);
    unlock(desktop);
    // With no paint getting through, the unlock has to reach the desktop some other way, and in
    // the time QTRY allows.
    QTRY_COMPARE(desktop.lockState().lockState, QString("NO"));
    desktop.removeEventFilter(&noPaint);
    QCOMPARE(desktop.lockState().idleSeconds, 0);
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::LEFT), languageText(f, "COMMON", "MENU_MENU"));
    QCOMPARE(desktop.getSoftKey()->text(ZSoftKey::RIGHT), languageText(f, "COMMON", "MENU_MAIN"));
}

// While locked the left soft key stays blank, also after the options menu
// was opened and closed; unlocking brings "Menu" back for good.
void TestDesktop::lockedSoftKeysStayBlank_data()
{
    QTest::addColumn<DesktopStep>("lock");
    QTest::newRow("by hand") << DesktopStep([](ScreenX &d) { d.bloquear(); });
    // Locks by two ticks with the slider closed, under a recorder, so no real lock command runs.
    QTest::newRow("slider closed") << DesktopStep([](ScreenX &d) {
        RecordingShellRunner shell;
        ShellRunner::setInstance(&shell);
        closeSlider();
        d.Clocktick();
        d.Clocktick();
        ShellRunner::setInstance(nullptr);
        // The state alone goes back to open, without the signal, so the desktop stays locked; the
        // check after lock() relies on that.
        SimulatedPhone::setState(SimulatedPhone::State::Slider, "0");
    });
}

void TestDesktop::lockedSoftKeysStayBlank()
{
    QFETCH(DesktopStep, lock);
    DesktopFixture f;
    ScreenX &desktop = f.start();
    ZSoftKey *keys = desktop.getSoftKey();
    ZOptionsMenu *menu = keys->optMenu(ZSoftKey::LEFT);
    // Opens the menu from the desktop and closes it from the menu itself, which has the keys by
    // then. Closing is the moment at which the soft keys get their labels back.
    const auto openAndCloseMenu = [&] {
        QTest::keyClick(&desktop, Qt::Key_F9);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_F10);
        QTRY_VERIFY(!menu->isVisible());
    };
    lock(desktop);
    QCOMPARE(desktop.lockState().lockState, QString("YES"));
    openAndCloseMenu();
    // Both the stored label and the one drawn are asked, since a menu could change one of them
    // alone.
    QCOMPARE(keys->text(ZSoftKey::LEFT), QString());
    QCOMPARE(keys->shownText(ZSoftKey::LEFT), QString());
    QCOMPARE(keys->text(ZSoftKey::RIGHT), languageText(f, "COMMON", "MENU_UNLOCK"));

    desktop.DesbloquearAhora();
    // The menu is opened and closed once more, because "Menu" has to outlast that too and not just
    // appear after the unlock.
    openAndCloseMenu();
    QCOMPARE(keys->text(ZSoftKey::LEFT), languageText(f, "COMMON", "MENU_MENU"));
    QCOMPARE(keys->text(ZSoftKey::RIGHT), languageText(f, "COMMON", "MENU_MAIN"));
}

// Off stops the timer and blanks the texts; on starts it and fills them, but solely after an off.
void TestDesktop::displayOffStopsTheTick()
{
    DesktopFixture f;
    f.am("Clock", "Digital");
    ScreenX &desktop = f.start();
    QTimer *tick = desktop.widgets().clockTimer;
    // The time has to be there first, or its being blank later would show nothing.
    QVERIFY(!desktop.widgets().timeLabel->text().isEmpty());

    // On without off first: nothing happens.
    tick->stop();
    desktop.nLCD("LCDOn", QByteArray());
    QVERIFY(!tick->isActive());

    tick->start(1000); // as a clock skin may have set it
    desktop.nLCD("LCDOff", QByteArray());
    QVERIFY(!tick->isActive());
    QCOMPARE(desktop.widgets().timeLabel->text(), QString());
    QCOMPARE(desktop.widgets().dateLabel->text(), QString());
    desktop.nLCD("LCDOn", QByteArray());
    QVERIFY(tick->isActive());
    // Switching on starts the tick at 5000 ms, whatever it was before; the 1000 ms from above are
    // not kept.
    QCOMPARE(tick->interval(), 5000);
    QVERIFY(!desktop.widgets().timeLabel->text().isEmpty());
}

void TestDesktop::noticeOpensPopup()
{
    DesktopFixture f;
    ScreenX &desktop = f.start();
    int rows = -1;
    int popupsSeen = 0;
    // The popup runs its own loop inside NotiNueva: look at it from there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The popup is a child of the desktop. Until its loop runs, the timer just tries again a
        // millisecond later.
        const auto popups = desktop.findChildren<zMissed *>();
        if (popups.isEmpty() || !popups.first()->isRunning())
            return;
        // Stopped first, so the counts are taken once.
        poll.stop();
        popupsSeen = popups.size();
        rows = popups.first()->findChild<ZListBox *>()->count();
        // Ends the popup's loop, which lets NotiNueva() below return.
        popups.first()->reject();
    });
    // Has to run before NotiNueva() is called, as that does not come back while the popup is open.
    poll.start(1);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << qint32(0) << qint32(0);
    desktop.NotiNueva("addItem(int,...)", data);
    // One message, one popup, one row in its list.
    QCOMPARE(popupsSeen, 1);
    QCOMPARE(rows, 1);
    // Cancelling clears both flags.
    QCOMPARE(desktop.noticeState().missedCall, 0);
    QCOMPARE(desktop.noticeState().newMessage, 0);
    // The popup must be destroyed afterwards and not merely closed, or each notice would leave one
    // behind.
    QVERIFY(desktop.findChildren<zMissed *>().isEmpty());
}

// The exit question (a long clear key) asks in the phone's language, its soft
// keys too; No leaves the desktop running.
void TestDesktop::exitQuestionSpeaksTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en-us";
    QTest::newRow("Spanish") << "es-es";
}

void TestDesktop::exitQuestionSpeaksTheLanguage()
{
    QFETCH(QString, language);
    DesktopFixture f;
    // Written before start(), so the desktop comes up in this language and no change signal is
    // involved.
    ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_system.cfg")
        .writeEntry("SYS_SYSTEM_SET", "LanguageType", language);
    ScreenX &desktop = f.start();
    const ZConfig texts(f.appDir() + "languages/" + language);
    const QStringList expected{texts.readEntry("COMMON", "MENU_YES"), texts.readEntry("COMMON", "MENU_NO"),
                               texts.readEntry("TEXT", "EXIT_TEXT")};
    // An empty QString equals any empty text, so an entry missing from the language file stops the
    // case here.
    QVERIFY(!expected.contains(QString()));
    QStringList shown;
    const auto question = [] {
        QWidget *front = QApplication::activePopupWidget();
        return qobject_cast<ZMessageDlg *>(front ? front : QApplication::activeWindow());
    };
    Journey journey;
    journey.press(PhoneKey::Clear, 6);
    journey.expect("the exit question", [&] {
        ZMessageDlg *dialog = question();
        // Read while the question is on the screen; after the next key there is no dialog left to
        // ask.
        if (dialog)
            shown = QStringList{dialog->softkeyText(0), dialog->softkeyText(1), dialog->text()};
        return dialog != nullptr;
    });
    // The right soft key is "No": the texts are compared in the order left, right, question.
    journey.press(PhoneKey::SoftRight);
    journey.expect("the desktop has the keys again", [&] { return !question() && desktop.hasFocus(); });
    const QString failure = journey.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(shown, expected);
}

// Whatever popup or dialog was open and however it was closed, the desktop
// has the keys again afterwards: a new notice opens its popup, and the centre
// key slides the icon bar off the screen and back.
void TestDesktop::keysComeBackAfterPopups_data()
{
    using namespace PhoneKey;
    QTest::addColumn<KeySteps>("steps");
    // A character works as a key code here because Qt's codes for digits, "*" and "#" are their
    // ASCII values.
    QTest::newRow("dial popup, red key") << KeySteps{desktopKey('5'), popupKey(Red)};
    QTest::newRow("dial popup, right soft key") << KeySteps{desktopKey('5'), popupKey(SoftRight)};
    // Two digits and two clears: the number is empty after the last one, and the popup has to go
    // with it.
    QTest::newRow("dial popup, number cleared")
        << KeySteps{desktopKey('5'), popupKey('1'), popupKey(Clear), popupKey(Clear)};
    QTest::newRow("dial popup, call") << KeySteps{desktopKey('5'), popupKey(Call)};
    // Together the keys spell *#06#, the standard code that shows a phone's IMEI. The first
    // character opens the dial popup, the others are typed into it, and the centre key leaves the
    // notice.
    QTest::newRow("IMEI notice, any key")
        << KeySteps{desktopKey('*'), popupKey('#'), popupKey('0'), popupKey('6'), popupKey('#'),
                    popupKey(Center)};
    QTest::newRow("alert profile, back key") << KeySteps{desktopKey(VolumeUp), popupKey(Back)};
    QTest::newRow("alert profile, row chosen") << KeySteps{desktopKey(VolumeDown), popupKey(Center)};
    QTest::newRow("exit question, no") << KeySteps{desktopKey(Clear, 6), popupKey(SoftRight)};
    QTest::newRow("options menu, cancelled")
        << KeySteps{desktopKey(SoftLeft), popupKey(SoftRight)};
    // The dialog is opened by an action instead of a key, on the desktop's turn. exec() blocks
    // there until the red key of the next step.
    QTest::newRow("settings dialog, red key")
        << KeySteps{{0, 1, true, [](ScreenX &desktop) { MyBaseDlg(desktop.context()).exec(); }},
                    popupKey(Red)};
    // The menu opens on item 0, so five times Down selects item 5, the sixth entry; Center opens
    // it and Back leaves the editor.
    QTest::newRow("screen options from the menu, wallpaper editor, back key")
        << KeySteps{desktopKey(SoftLeft), popupKey(Down), popupKey(Down), popupKey(Down),
                    popupKey(Down), popupKey(Down), popupKey(Center), popupKey(Back)};
}

// Plays the row, then tests the desktop twice: with a notice, which needs it to open a popup, and
// with the centre key, which needs it to have the keyboard.
void TestDesktop::keysComeBackAfterPopups()
{
    QFETCH(KeySteps, steps);
    DesktopFixture f;
    ScreenX &desktop = f.start();
    Journey keys;
    addSteps(keys, desktop, steps);
    const QString failure = keys.run();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // None of the ways through a popup may leave the keys locked.
    QCOMPARE(desktop.lockState().lockState, QString("NO"));
    QTRY_VERIFY(desktop.hasFocus());

    // A notice opens its popup; cancelling it gives the keys back again.
    bool noticeShown = false;
    Journey cancel;
    // The first step stays inside NotiNueva() until the red key of the second one closes the
    // popup.
    addSteps(cancel, desktop,
             {{0, 1, true, [](ScreenX &d) { d.NotiNueva("addItem(int,...)", noticeData(0)); }},
              popupKey(PhoneKey::Red)});
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A popup that ran at any look counts. It is gone again when the journey ends, so it has
        // to be seen on the way.
        for (zMissed *popup : desktop.findChildren<zMissed *>())
            noticeShown = noticeShown || popup->isRunning();
    });
    watch.start(5);
    const QString cancelFailure = cancel.run();
    QVERIFY2(cancelFailure.isEmpty(), qPrintable(cancelFailure));
    QVERIFY(noticeShown);
    QTRY_VERIFY(desktop.hasFocus());

    // The centre key slides the bar off the screen, and again back.
    const int home = desktop.layoutState().iconLeft[1];
    QTest::keyClick(&desktop, Qt::Key_Return);
    QVERIFY(desktop.widgets().iconTimer->isActive());
    QTRY_VERIFY(!desktop.widgets().iconTimer->isActive());
    QCOMPARE(desktop.iconBarState().iconBarHidden, 1);
    // The bar slides 250 to the right: with the default bar the first icon goes from 23 to 273.
    // The image itself must be past the screen's right edge as well.
    QCOMPARE(desktop.layoutState().iconLeft[1], home + 250);
    QVERIFY(desktop.widgets().iconImages[1]->x() >= ZMainWidget::ScreenWidth);
    QTest::keyClick(&desktop, Qt::Key_Return);
    QTRY_VERIFY(!desktop.widgets().iconTimer->isActive());
    QCOMPARE(desktop.iconBarState().iconBarHidden, 0);
    QCOMPARE(desktop.iconBarState().iconBarActive, 1);
    // Exactly the old place, so sliding away and back adds up to no shift.
    QCOMPARE(desktop.layoutState().iconLeft[1], home);
}

void TestDesktop::truncatedNoticeIsNoNotice()
{
    DesktopFixture f;
    ScreenX &desktop = f.start();
    bool opened = false;
    // If a popup did open, its loop would run this and close it again, so the case fails and does
    // not hang. If none opens, processEvents() below runs it.
    QTimer::singleShot(0, [&] {
        const auto popups = desktop.findChildren<zMissed *>();
        opened = !popups.isEmpty();
        for (zMissed *popup : popups)
            popup->reject();
    });
    // No data at all, less than one number, and one number with a byte of the second. A whole
    // notice has eight bytes. The lengths are given because the bytes are zeros.
    for (const QByteArray &data : {QByteArray(), QByteArray("\0\0\0", 3), QByteArray("\0\0\0\0\0", 5)})
        desktop.NotiNueva("addItem(int,...)", data);
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(desktop.noticeState().missedCall, 0);
}

void TestDesktop::menuItemsFollowPhoneState()
{
    DesktopFixture f;
    // Set before start(), so the menu is built with the mode already on.
    f.phone.setAirplaneMode(true);
    ScreenX &desktop = f.start();
    ZOptionsMenu *menu = desktop.getSoftKey()->optMenu(ZSoftKey::LEFT);
    QVERIFY(menu);
    QCOMPARE(menu->count(), 7);
    // The entry names what choosing it will do: with the mode on it offers to switch it off, and
    // the other way round after ModoAvion().
    QCOMPARE(menu->text(3), languageText(f, "MAINMENU", "PLANEMODEOFF"));
    desktop.ModoAvion();
    QCOMPARE(f.phone.isAirplaneModeOn(), 0);
    QCOMPARE(menu->text(3), languageText(f, "MAINMENU", "PLANEMODEON"));

    QCOMPARE(menu->text(4), languageText(f, "MAINMENU", "BLUETOOTHON"));
    desktop.Bluetooth();
    const QString marker = f.root.path() + "/tmp/BT.on";
    // Switching on creates the marker file, and the menu text changes along with it.
    QVERIFY(QFile::exists(marker));
    QCOMPARE(menu->text(4), languageText(f, "MAINMENU", "BLUETOOTHOFF"));

    // Off is the phone's rm of the marker; the menu follows the marker.
    RecordingShellRunner shell;
    ShellRunner::setInstance(&shell);
    desktop.Bluetooth();
    ShellRunner::setInstance(nullptr);
    // Nothing but this one command may be sent, with the path quoted.
    QCOMPARE(shell.commands, QStringList{"rm " + ShellRunner::quote(marker)});
    // The recorder ran nothing, so the test removes the marker itself, as the phone's rm would.
    QVERIFY(QFile::remove(marker));
    desktop.CheckBT();
    QCOMPARE(menu->text(4), languageText(f, "MAINMENU", "BLUETOOTHON"));
}

// The skin's album-art block is refreshed at every tick, with the music
// remote off too: a new cover shows, and once the player stops the old one goes.
void TestDesktop::albumArtFollowsPlayerWithoutRemote()
{
    DesktopFixture f;
    // Width and Height below also serve to recognise the cover: a picture of exactly 44 by 36 in
    // the label is the skin's block filled.
    f.skin("SCREEN", "AlbumArt", "Yes");
    f.skin("ALBUMART", "Left", "100");
    f.skin("ALBUMART", "Top", "120");
    f.skin("ALBUMART", "Width", "44");
    f.skin("ALBUMART", "Height", "36");
    QFile track(f.root.path() + "/tmp/rbcurrent");
    QVERIFY(track.open(QIODevice::WriteOnly));
    // The player's path starts with /MMC, which stands for the card's folder /mmc/mmca1 on the
    // phone; the cover is put in the matching folder below.
    track.write("/MMC/Music/Album/01 Song.mp3\n");
    track.close();
    const QString folder = f.root.path() + "/mmc/mmca1/Music/Album/";
    QDir().mkpath(folder);
    const auto cover = [&](const QColor &colour) {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(colour);
        // Saved as PNG to keep the colour exact, as JPEG would shift it. Qt recognises the format
        // by content, so the .jpg name does no harm.
        QVERIFY(picture.save(folder + "cover.png", "PNG"));
        // QFile::rename() does not overwrite, so the old cover has to go first; at the first call
        // there is none.
        QVERIFY(QFile::remove(folder + "cover.jpg") || !QFile::exists(folder + "cover.jpg"));
        QVERIFY(QFile::rename(folder + "cover.png", folder + "cover.jpg"));
    };
    const auto shown = [&] {
        // Returns the colour at the middle of the block, (22, 18), or an invalid colour when no
        // cover of that size is shown.
        const QPixmap art = f.desktop->widgets().albumArtImage->pixmap();
        return art.size() == QSize(44, 36) ? QColor(art.toImage().pixel(22, 18)) : QColor();
    };
    cover(Qt::blue);
    // Held by pointer so that it can be dropped later: the registered channel is the sign that the
    // player runs.
    auto rockbox = std::make_unique<QCopChannel>(NowPlaying::RockboxPortrait);
    ScreenX &desktop = f.start();
    QCOMPARE(desktop.nowPlayingState().nowPlayingOn, 0);
    QCOMPARE(desktop.layoutState().albumArtOn, 1);
    QCOMPARE(shown(), QColor(Qt::blue));

    // Same file name, new content: the tick has to notice that and may not keep the picture it
    // has.
    cover(Qt::green);
    desktop.Clocktick();
    QCOMPARE(shown(), QColor(Qt::green));

    rockbox.reset();
    // The bus needs a moment to forget the name, and a tick before that would still find the
    // player running.
    QTRY_VERIFY(!QCopChannel::isRegistered(NowPlaying::RockboxPortrait));
    desktop.Clocktick();
    QCOMPARE(desktop.layoutState().albumArtOn, 0);
    QCOMPARE(shown(), QColor());
}

namespace {

// A theme folder with every options-menu icon in one colour.
void themeWithIcons(const DesktopFixture &f, const QString &theme, const QColor &colour)
{
    // The theme name starts with a slash and is a path on the phone, so it can be put right behind
    // the root.
    const QString dir = f.root.path() + theme;
    QDir().mkpath(dir);
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(colour);
    for (const char *name : {"security_std", "camera_std", "msg_std", "netwk_std", "bluetooth_std",
                             "settings_std", "alarm_clock_std"})
        QVERIFY(icon.save(dir + "/" + name + ".png"));
}

// Changes the file alone and sends no signal, so the desktop learns of it when it next looks.
void selectTheme(const DesktopFixture &f, const QString &theme)
{
    ZConfig(f.root.path() + "/ezxlocal/download/appwrite/setup/ezx_theme.cfg")
        .writeEntry("THEME_GROUP_LOG", "CurrentSkin", theme);
}

} // namespace

// A new theme reaches every icon of the options menu at the next tick,
// whatever read the theme's style in between.
void TestDesktop::themeChangeReachesEveryMenuIcon_data()
{
    QTest::addColumn<DesktopStep>("between");
    // The baseline: nothing happens between the change and the tick.
    QTest::newRow("nothing") << DesktopStep([](ScreenX &) {});
    // The rows from here on read or use the theme before the tick comes. If one of them marked the
    // theme as known, the tick would see no change and leave the old icons.
    QTest::newRow("theme style read") << DesktopStep([](ScreenX &d) { d.LeerDatos(); });
    QTest::newRow("layout") << DesktopStep([](ScreenX &d) { d.CheckPositions(); });
    QTest::newRow("a key") << DesktopStep([](ScreenX &d) { QTest::keyClick(&d, Qt::Key_F7); });
    QTest::newRow("theme-change signal") << DesktopStep([](ScreenX &) {
        emit static_cast<ZApplication *>(qApp)->signalThemeChange();
    });
}

void TestDesktop::themeChangeReachesEveryMenuIcon()
{
    QFETCH(DesktopStep, between);
    DesktopFixture f;
    themeWithIcons(f, "/usr/theme/Red", Qt::red);
    themeWithIcons(f, "/usr/theme/Blue", Qt::blue);
    selectTheme(f, "/usr/theme/Red");
    ScreenX &desktop = f.start();
    ZOptionsMenu *menu = desktop.getSoftKey()->optMenu(ZSoftKey::LEFT);
    // The middle pixel of a 16 by 16 icon; an item without an icon gives an invalid colour, which
    // matches neither theme.
    const auto colourOf = [menu](int item) {
        const QPixmap icon = menu->pixmap(item);
        return icon.isNull() ? QColor() : QColor(icon.toImage().pixel(8, 8));
    };
    // The first theme must have arrived before it is replaced, or blue icons would prove no
    // change.
    QTRY_COMPARE(colourOf(0), QColor(Qt::red));

    selectTheme(f, "/usr/theme/Blue");
    between(desktop);
    QTRY_VERIFY(desktop.hasFocus());
    desktop.Clocktick();
    // All items, not just the first: seven icons were written and each may be refreshed on its
    // own.
    for (int item = 0; item < menu->count(); ++item)
        QCOMPARE(colourOf(item), QColor(Qt::blue));
    QCOMPARE(desktop.context().currentSkin, QString("/usr/theme/Blue"));
}

// A tick in which nothing shown changes (same minute, same texts) must not
// make any element paint again.
void TestDesktop::quietTickRepaintsNothing()
{
    struct PaintCounter : QObject
    {
        // Declared before the fixture, so the counter outlives the widgets that it watches.
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            // False lets the event go on: the widgets paint as usual and are merely counted.
            return false;
        }
    } counter;

    DesktopFixture f;
    f.am("Clock", "Digital");
    f.am("Date", "Yes");
    ScreenX &desktop = f.start();
    // One tick and a pause before counting, so that paints left over from the start are done.
    desktop.Clocktick();
    QTest::qWait(50);
    // A parent's filter does not see its children's paint events, so each widget gets the filter,
    // and the desktop after them.
    for (QWidget *child : desktop.findChildren<QWidget *>())
        child->installEventFilter(&counter);
    desktop.installEventFilter(&counter);
    for (int tick = 0; tick < 3; ++tick)
        desktop.Clocktick();
    // update() paints later through the event loop, so the paints that the ticks may have asked
    // for get time to come.
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);
    // An empty desktop would repaint nothing either; this rules that out.
    QVERIFY(!desktop.widgets().timeLabel->text().isEmpty());
}

int main(int argc, char **argv)
{
    // QTEST_MAIN would make a plain QApplication, but the fixture casts qApp to ZApplication, so
    // the object has to be one.
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    TestDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
