/*
 * Drives the icon bar against a temporary phone root and real widgets, then checks what ends up on
 * screen: slot names, pictures, places, arrows, text and the slide. A Desk wires the parts
 * together; a test writes program entries, adjusts layout, state or music, and then reloads or
 * moves the bar so that it picks the settings up. The bar leaves its results in the shared state,
 * layout and widgets, where the assertions read them back. Slots and programs count from 1, so
 * entry 0 of the slot arrays is filler. The ring arithmetic is tested on its own, without a Desk.
 */
#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/IconBar.h"
#include "display/IconBarState.h"
#include "display/NowPlaying.h"
#include "display/NowPlayingState.h"
#include "platform/phone/Clock.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureCache.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include "SettledFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using TestFiles::writeFile;

const QString Theme = QStringLiteral("/usr/theme/Test");
// The two colours must stay different: tests recognise a picture by its colour alone, so equal
// values would let an icon pass for an arrow.
const QColor ArrowColour(200, 0, 0);
const QColor ProgramColour(0, 0, 200);

// Samples one pixel in the middle, which is enough because the test pictures are filled with one
// colour. A null pixmap gives an invalid QColor, which equals none of the expected colours, so an
// empty slot fails a comparison instead of reading outside an image.
QColor centre(const QPixmap &picture)
{
    if (picture.isNull())
        return QColor();
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// One desktop's worth of icon bar: the widgets, the state and a phone root.
struct Desk
{
    // Declaration order matters, as members are destroyed in reverse: bar and nowPlaying go first,
    // while the widgets, layout, state and context they were built on still exist. Likewise phone,
    // clock and icons precede the context that is built from them.
    QTemporaryDir root;
    QTemporaryDir app;
    SimulatedPhone phone;
    SetClock clock{QDateTime(QDate(2024, 5, 1), QTime(12, 0))};
    RES_ICON_Reader icons;
    std::unique_ptr<DesktopContext> context;

    QWidget desktop;
    ZScrollPanel *panel = nullptr;
    DesktopWidgets widgets;
    LayoutState layout;
    IconBarState state;
    NowPlayingState music;
    std::unique_ptr<NowPlaying> nowPlaying;
    std::unique_ptr<IconBar> bar;
    int layoutCalls = 0;
    bool focus = true;

    // The root has to be set first, because each later PhoneRoot::path call resolves beneath it.
    // The files come next, then the context and widgets, and the bar last, since it takes all of
    // these.
    Desk()
    {
        PhoneRoot::setRoot(root.path());
        QDir(root.path()).mkpath(QStringLiteral("tmp"));
        const QString appDir = app.path() + QLatin1Char('/');
        QFile::copy(QStringLiteral(LUMORA_SOURCE_DIR "/data/null.png"), appDir + "null.png");
        // P1 is the one program name with a translation. P2 and later have none, which lets
        // iconText check both outcomes.
        writeFile(appDir + "languages/en-us", "[TRANSLATE]\nP1 = Uno\n");
        writeFile(PhoneRoot::path(QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_theme.cfg")),
                  "[THEME_GROUP_LOG]\nCurrentSkin = " + Theme.toUtf8() + "\n");
        for (const char *name : {"mp_lft_arrw_p_nav", "mp_rt_arrw_p_nav", "mp_up_arrw_p_nav",
                                 "mp_dwn_arrw_p_nav"})
            TestFiles::writePicture(PhoneRoot::path(Theme + "/" + name + ".png"), {16, 16}, ArrowColour);
        TestFiles::writePicture(PhoneRoot::path(Theme + "/prog.png"), {16, 16}, ProgramColour);

        context.reset(new DesktopContext{appDir, Language(appDir + "languages/en-us"), Theme,
                                         phone, clock, icons});
        // The desktop and panel are 240 by 320, so a widget placed at 321, 321 lies just outside
        // the visible area. That spot serves as the parking place for widgets not in use.
        desktop.resize(240, 320);
        panel = new ZScrollPanel(&desktop);
        panel->resize(240, 320);
        widgets.scrollPanel = panel;
        // Fills entries 1 to 5 and leaves 0 alone, matching the slot numbers used in layout and
        // state.
        for (int k = 1; k <= 5; ++k) {
            widgets.iconImages[k] = new ZImage(panel);
            panel->addChild(widgets.iconImages[k], 321, 321);
        }
        for (ZImage *&arrow : widgets.arrowImages) {
            arrow = new ZImage(panel);
            panel->addChild(arrow, 321, 321);
        }
        widgets.iconTextLabel = new ZLabel(panel);
        widgets.trackLabel = new ZLabel(panel);
        widgets.albumArtImage = new ZImage(panel);
        panel->addChild(widgets.trackLabel, 321, 321);
        widgets.iconTimer = new QTimer(&desktop);

        layout.barPosition = QStringLiteral("Up");
        // Slots start 41 pixels apart, so 30 pixel icons leave gaps of 11: slot 1 covers 23 to 52
        // and slot 2 begins at 64. Slot assertions in the tests are worked out from these numbers.
        layout.iconLeft = {0, 23, 64, 105, 146, 187};
        layout.iconTop = {0, 10, 10, 10, 10, 10};
        layout.iconTextFlag = QStringLiteral("Yes");

        nowPlaying.reset(new NowPlaying(*context, widgets, layout, state, music));
        // The hooks stand in for the desktop around the bar. One counts the layout requests, the
        // other answers with the focus member, so a test can take focus away by changing a bool.
        // Both capture this, so the bar must not outlive its Desk.
        IconBar::Hooks hooks;
        hooks.checkPositions = [this] { ++layoutCalls; };
        hooks.hasFocus = [this] { return focus; };
        bar.reset(new IconBar(*context, widgets, layout, state, music, *nowPlaying, hooks));
    }
    // The phone root is static, shared by the whole process, so it is reset before the temporary
    // directory goes. For the same reason two Desks must not be alive at once: the second would
    // redirect the first.
    ~Desk() { PhoneRoot::setRoot(QString()); }

    // count programs "P1".."Pn" with Exec "{n}" and the theme icon "prog".
    void setPrograms(int count)
    {
        // Writes the settings only; the bar shows them after its next reload or move. Entries
        // numbered above count are not removed, so a smaller second call relies on the Icons value
        // to end the list.
        ZConfig settings(Settings::settingsPath());
        settings.writeEntry(QStringLiteral("AM"), QStringLiteral("Icons"), count);
        for (int n = 1; n <= count; ++n) {
            settings.writeEntry(QStringLiteral("PROGRAMS"), QStringLiteral("Program%1").arg(n),
                                QStringLiteral("P%1").arg(n));
            settings.writeEntry(QStringLiteral("PROGRAMS"), QStringLiteral("Exec%1").arg(n),
                                QStringLiteral("{%1}").arg(n));
            settings.writeEntry(QStringLiteral("PROGRAMS"), QStringLiteral("Icon%1").arg(n),
                                QStringLiteral("prog"));
        }
    }

    QStringList shownNames() const
    {
        // Skips the filler entry, so the list starts with slot 1 and compares directly with
        // names().
        return QStringList(state.programNames.begin() + 1, state.programNames.end());
    }
    // Geometry is relative to the parent widget, the same coordinates as iconLeft and iconTop.
    QRect slot(int k) const { return widgets.iconImages[k]->geometry(); }
    // Takes 1 for the arrow at the start and 2 for the one at the end, while the array counts from
    // 0. An arrow that is off keeps its widget and gets a blank picture, so visibility is judged
    // by colour and not by isVisible().
    bool arrowShown(int a) const
    {
        return centre(widgets.arrowImages[a - 1]->pixmap()) == ArrowColour;
    }
};

// A number of 0 or less stands for an empty slot: names({3, 0}) gives "P3" and a null string.
QStringList names(std::initializer_list<int> numbers)
{
    QStringList list;
    for (int n : numbers)
        list << (n > 0 ? QStringLiteral("P%1").arg(n) : QString());
    return list;
}

} // namespace

// Qt Test runs the private slots in order and calls a test once for each row of the matching _data
// slot. Tests that use a Desk build a new one per row, so no selection or scroll offset carries
// over.
class TestIconBar : public QObject
{
    Q_OBJECT

private slots:
    void threeProgramsLeaveSlotsEmpty();
    void slotWithoutIconShowsNone();
    void moves_data();
    void moves();
    void ring_data();
    void ring();
    void ringOnTheBar();
    void firstPressOnlySelects();
    void hugeIconDecodedOnceAtSlotSize();
    void iconText_data();
    void iconText();
    void iconValue_data();
    void iconValue();
    void slide_data();
    void slide();
    void slideWaitsForFocus();
    void remoteLayout_data();
    void remoteLayout();
};

void TestIconBar::threeProgramsLeaveSlotsEmpty()
{
    Desk desk;
    desk.setPrograms(3);
    desk.bar->reloadIcons();
    // One reload asks for exactly one layout pass.
    QCOMPARE(desk.layoutCalls, 1);
    QCOMPARE(desk.shownNames(), names({1, 2, 3, 0, 0}));
    QVERIFY(desk.state.iconPixmaps[4].isNull());
    QVERIFY(desk.state.iconPixmaps[5].isNull());
    QCOMPARE(centre(desk.state.iconPixmaps[3]), ProgramColour);
    // Slot 3 sits at iconLeft[3], iconTop[3] at the plain 30 pixel size, as nothing is selected
    // yet. The empty label below has the same reason.
    QCOMPARE(desk.slot(3), QRect(105, 10, 30, 30));
    QVERIFY(!desk.arrowShown(1));
    QVERIFY(!desk.arrowShown(2));
    // null.png, at arrow size.
    QCOMPARE(desk.widgets.arrowImages[0]->pixmap().size(), QSize(7, 7));
    QCOMPARE(desk.widgets.iconTextLabel->text(), QString());
}

// A program whose icon is removed shows none, not the picture its slot
// held before.
void TestIconBar::slotWithoutIconShowsNone()
{
    Desk desk;
    desk.setPrograms(3);
    desk.bar->reloadIcons();
    QCOMPARE(centre(desk.state.iconPixmaps[2]), ProgramColour);
    // The temporary ZConfig is destroyed at the end of this statement, before the bar reads the
    // settings again. The name P2 must survive; only the picture goes.
    ZConfig(Settings::settingsPath()).writeEntry(QStringLiteral("PROGRAMS"), QStringLiteral("Icon2"), QString());
    desk.bar->reloadIcons();
    QCOMPARE(desk.shownNames(), names({1, 2, 3, 0, 0}));
    QVERIFY(desk.state.iconPixmaps[2].isNull());
    QCOMPARE(centre(desk.state.iconPixmaps[3]), ProgramColour);
}

// firstProgram is an offset from 0: slot k shows program firstProgram + k. With 8 programs and 5
// slots it runs from 0 to 3; the start arrow shows above 0 and the end arrow below 3. Four rights
// walk from slot 1 to slot 5, and from there each further right scrolls by one, so six rights give
// offset 2 with slot 5 still selected.
void TestIconBar::moves_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("programs");
    QTest::addColumn<QString>("keys"); // R right, L left, from slot 1 selected
    QTest::addColumn<int>("firstProgram");
    QTest::addColumn<int>("selectedSlot");
    QTest::addColumn<bool>("startArrow");
    QTest::addColumn<bool>("endArrow");

    QTest::newRow("style 0, four rights") << 0 << 8 << "RRRR" << 0 << 5 << false << true;
    QTest::newRow("style 0, five rights") << 0 << 8 << "RRRRR" << 1 << 5 << true << true;
    QTest::newRow("style 0, six rights") << 0 << 8 << "RRRRRR" << 2 << 5 << true << true;
    QTest::newRow("style 0, seven rights") << 0 << 8 << "RRRRRRR" << 3 << 5 << true << false;
    QTest::newRow("style 0, stops at the end") << 0 << 8 << "RRRRRRRR" << 3 << 5 << true << false;
    QTest::newRow("style 0, stops at the start") << 0 << 8 << "L" << 0 << 1 << false << true;
    // Five rights end at offset 1, slot 5. Four lefts walk back to slot 1 without scrolling, and
    // the fifth brings the offset back to 0.
    QTest::newRow("style 0, back one") << 0 << 8 << "RRRRRLLLLL" << 0 << 1 << false << true;
    // Seven rights reach program 8 at offset 3, slot 5; the eighth wraps to program 1, where style
    // 0 would stay put.
    QTest::newRow("style 1, wraps to the start") << 1 << 8 << "RRRRRRRR" << 0 << 1 << false << true;
    QTest::newRow("style 1, wraps to the end") << 1 << 8 << "L" << 3 << 5 << true << false;
}

void TestIconBar::moves()
{
    QFETCH(int, style);
    QFETCH(int, programs);
    QFETCH(QString, keys);
    QFETCH(int, firstProgram);
    QFETCH(int, selectedSlot);
    QFETCH(bool, startArrow);
    QFETCH(bool, endArrow);

    Desk desk;
    desk.setPrograms(programs);
    desk.layout.barStyle = style;
    // Marks a slot as already selected, so the first key moves. Otherwise it would be spent on
    // selecting, and each row would come out one step short. No reload is made here: the moves
    // themselves must load the programs.
    desk.state.noSelection = 0;
    for (QChar key : keys) {
        if (key == QLatin1Char('R'))
            desk.bar->moveRight();
        else
            desk.bar->moveLeft();
    }
    QCOMPARE(desk.state.firstProgram, firstProgram);
    QCOMPARE(desk.state.selectedSlot, selectedSlot);
    QCOMPARE(desk.shownNames(),
             names({firstProgram + 1, firstProgram + 2, firstProgram + 3, firstProgram + 4,
                    firstProgram + 5}));
    QCOMPARE(desk.arrowShown(1), startArrow);
    QCOMPARE(desk.arrowShown(2), endArrow);
    // The selected program is the offset plus the slot, so offset 3 with slot 5 must give "{8}".
    QCOMPARE(desk.bar->selectedExec(), QStringLiteral("{%1}").arg(firstProgram + selectedSlot));
}

// Here r is the program in slot 1 and n the number of programs. Slots past program n continue from
// 1: r = 5 with n = 6 shows 5, 6, 1, 2, 3. startAfter matters as much as the list, because the
// call may rewrite the start it was given.
void TestIconBar::ring_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("startAfter");

    QTest::newRow("inside") << 1 << 6 << QList<int>{1, 2, 3, 4, 5} << 1;
    QTest::newRow("last window") << 2 << 6 << QList<int>{2, 3, 4, 5, 6} << 2;
    QTest::newRow("n = r + 3") << 3 << 6 << QList<int>{3, 4, 5, 6, 1} << 3;
    QTest::newRow("n = r + 2") << 4 << 6 << QList<int>{4, 5, 6, 1, 2} << 4;
    QTest::newRow("n = r + 1") << 5 << 6 << QList<int>{5, 6, 1, 2, 3} << 5;
    QTest::newRow("n = r") << 6 << 6 << QList<int>{6, 1, 2, 3, 4} << 6;
    QTest::newRow("one past the end") << 7 << 6 << QList<int>{1, 2, 3, 4, 5} << 1;
    // A start beyond the end goes back to 1 and is not reduced by the count, which would give 9 -
    // 6 = 3.
    QTest::newRow("list shrank") << 9 << 6 << QList<int>{1, 2, 3, 4, 5} << 1;
    // From 0 down to -3 the start means program r + 6 and is left as it is, so 0 shows program 6
    // first and -3 shows program 3.
    QTest::newRow("r = 0") << 0 << 6 << QList<int>{6, 1, 2, 3, 4} << 0;
    QTest::newRow("r = -1") << -1 << 6 << QList<int>{5, 6, 1, 2, 3} << -1;
    QTest::newRow("r = -2") << -2 << 6 << QList<int>{4, 5, 6, 1, 2} << -2;
    QTest::newRow("r = -3") << -3 << 6 << QList<int>{3, 4, 5, 6, 1} << -3;
    // Here -4 + 6 = 2, and programs 2 to 6 fill the slots without wrapping, so the start itself is
    // rewritten to 2.
    QTest::newRow("r = -4") << -4 << 6 << QList<int>{2, 3, 4, 5, 6} << 2;
    // With fewer programs than slots the ring repeats them, unlike the other styles' empty slots.
    QTest::newRow("three programs repeat") << 1 << 3 << QList<int>{1, 2, 3, 1, 2} << 1;
}

void TestIconBar::ring()
{
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QList<int>, shown);
    QFETCH(int, startAfter);
    // ringPrograms changes this argument in place, so it needs a variable of its own; the result's
    // filler entry is skipped below.
    int ringStart = start;
    const std::array<int, 6> programs = IconBar::ringPrograms(ringStart, count);
    QCOMPARE(QList<int>(programs.begin() + 1, programs.end()), shown);
    QCOMPARE(ringStart, startAfter);
}

void TestIconBar::ringOnTheBar()
{
    Desk desk;
    desk.setPrograms(6);
    // In style 2 the ring turns while slot 3 stays selected, and both arrows show because there is
    // no end to reach.
    desk.layout.barStyle = 2;
    desk.state.ringStart = 4;
    desk.bar->reloadIcons();
    QCOMPARE(desk.shownNames(), names({4, 5, 6, 1, 2}));
    QCOMPARE(desk.state.selectedSlot, 3);
    QVERIFY(desk.arrowShown(1));
    QVERIFY(desk.arrowShown(2));

    // The selection stays on the fixed slot while the ring turns under it.
    desk.bar->moveRight(); // first press: selects only
    desk.bar->moveRight();
    // Two presses turn the ring by one, from 4 to 5. Slot 3 then holds the third of 5, 6, 1, so
    // the selected program is 1.
    QCOMPARE(desk.state.ringStart, 5);
    QCOMPARE(desk.shownNames(), names({5, 6, 1, 2, 3}));
    QCOMPARE(desk.state.selectedSlot, 3);
    QCOMPARE(desk.bar->selectedExec(), QStringLiteral("{1}"));
    // A selected icon grows from 30 to 40 pixels around the same centre, so its corner moves 5 up
    // and left: 105, 10 becomes 100, 5.
    QCOMPARE(desk.slot(3), QRect(100, 5, 40, 40));
}

void TestIconBar::firstPressOnlySelects()
{
    Desk desk;
    desk.setPrograms(5);
    desk.bar->reloadIcons();
    QCOMPARE(desk.slot(1), QRect(23, 10, 30, 30));
    // Before the first press there is no selected program to run, although the icons are already
    // shown.
    QCOMPARE(desk.bar->selectedExec(), QString());

    desk.bar->moveRight();
    QCOMPARE(desk.state.selectedSlot, 1);
    QCOMPARE(desk.state.noSelection, 0);
    QCOMPARE(desk.slot(1), QRect(18, 5, 40, 40));
    QCOMPARE(desk.slot(2), QRect(64, 10, 30, 30));
    QCOMPARE(desk.bar->selectedExec(), QStringLiteral("{1}"));

    desk.bar->moveRight();
    // The old slot must shrink back to its own place as the new one grows, here from 64, 10 to 59,
    // 5.
    QCOMPARE(desk.slot(1), QRect(23, 10, 30, 30));
    QCOMPARE(desk.slot(2), QRect(59, 5, 40, 40));
}

// An icon far larger than the picture cache is decoded at the slot's size,
// once: moving over it again decodes nothing.
void TestIconBar::hugeIconDecodedOnceAtSlotSize()
{
    Desk desk;
    // Replaces the small picture written by Desk, and must do so before the first reload reads it.
    TestFiles::writePicture(PhoneRoot::path(Theme + "/prog.png"), {2600, 2600}, ProgramColour);
    desk.setPrograms(8);
    const SettledFiles settled;
    desk.bar->reloadIcons();
    // In the first pass one right goes on selecting and five move, reaching program 6. The second
    // pass starts with a selection and gets to program 7. Since the programs share one picture,
    // the new one must not cost a read either.
    const auto scroll = [&desk] {
        for (int i = 0; i < 6; ++i)
            desk.bar->moveRight();
        for (int i = 0; i < 6; ++i)
            desk.bar->moveLeft();
    };
    scroll();

    // Counted after the first pass, which may read the file; the second must leave the number
    // unchanged.
    const quint64 reads = PictureCache::fileReads();
    scroll();
    QCOMPARE(PictureCache::fileReads(), reads);
    // Slot 1 is selected again after the lefts, so it carries the large size and slot 2 the plain
    // one.
    QCOMPARE(desk.widgets.iconImages[1]->pixmap().size(), QSize(40, 40));
    QCOMPARE(desk.widgets.iconImages[2]->pixmap().size(), QSize(30, 30));
    QCOMPARE(centre(desk.widgets.iconImages[2]->pixmap()), ProgramColour);
}

// The first R only selects, so "R" names P1 and "RR" names P2. A name without a translation is
// shown as it is.
void TestIconBar::iconText_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("translated") << "Yes" << "R" << "Uno";
    QTest::newRow("no translation") << "Yes" << "RR" << "P2";
    QTest::newRow("flag off") << "No" << "R" << "";
    QTest::newRow("nothing selected") << "Yes" << "" << "";
}

void TestIconBar::iconText()
{
    QFETCH(QString, flag);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    Desk desk;
    desk.setPrograms(5);
    desk.layout.iconTextFlag = flag;
    desk.bar->reloadIcons();
    // Only the length of keys counts here: each character is one press to the right.
    for (int i = 0; i < keys.size(); ++i)
        desk.bar->moveRight();
    QCOMPARE(desk.widgets.iconTextLabel->text(), text);
}

// Covers three forms of the Icon entry. A relative path is taken from the directory of Exec, so
// "folder/icon.png" with "/usr/bin/prog" lies in /usr/bin/folder; an absolute path is used as
// given; a bare name is looked up in the theme. An empty file column marks the theme case.
void TestIconBar::iconValue_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("file"); // where the picture lies on the phone
    QTest::newRow("beside the program") << "folder/icon.png" << "/usr/bin/prog"
                                        << "/usr/bin/folder/icon.png";
    QTest::newRow("absolute") << "/pics/icon.png" << "/usr/bin/prog" << "/pics/icon.png";
    QTest::newRow("theme icon") << "prog" << "{1}" << QString();
}

void TestIconBar::iconValue()
{
    QFETCH(QString, icon);
    QFETCH(QString, exec);
    QFETCH(QString, file);
    Desk desk;
    const QColor green(0, 180, 0);
    if (!file.isEmpty())
        TestFiles::writePicture(PhoneRoot::path(file), {16, 16}, green);
    {
        // The block ends the life of the ZConfig before the reload. No Program1 entry is written,
        // so the picture must load without a name.
        ZConfig settings(Settings::settingsPath());
        settings.writeEntry(QStringLiteral("AM"), QStringLiteral("Icons"), 1);
        settings.writeEntry(QStringLiteral("PROGRAMS"), QStringLiteral("Exec1"), exec);
        settings.writeEntry(QStringLiteral("PROGRAMS"), QStringLiteral("Icon1"), icon);
    }
    desk.bar->reloadIcons();
    // Green can come only from the file named in the row and ProgramColour only from the theme, so
    // the colour shows which path was taken.
    QCOMPARE(centre(desk.widgets.iconImages[1]->pixmap()), file.isEmpty() ? ProgramColour : green);
    QCOMPARE(desk.slot(1).size(), QSize(30, 30));
}

// Hiding shifts the slots by 250 pixels over 25 steps, 10 a step on average. Up and Down slide to
// the right as well: 23 + 250 = 273, beyond the 240 pixel panel. Left goes to 10 - 250 = -240. An
// unknown position moves nothing, yet its steps still run and the flags still change.
void TestIconBar::slide_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("hiddenShift");
    QTest::newRow("up") << "Up" << 23 << 250;
    QTest::newRow("down") << "Down" << 23 << 250;
    QTest::newRow("right") << "Right" << 200 << 250;
    QTest::newRow("left") << "Left" << 10 << -250;
    QTest::newRow("unknown position") << "Middle" << 23 << 0;
}

void TestIconBar::slide()
{
    QFETCH(QString, position);
    QFETCH(int, left);
    QFETCH(int, hiddenShift);
    Desk desk;
    desk.setPrograms(5);
    desk.layout.barPosition = position;
    desk.layout.iconLeft = {0, left, left, left, left, left};
    desk.bar->reloadIcons();

    // Hide: the key toggles the flag, then the timer runs the 25 steps.
    desk.state.iconBarHidden = 1;
    // iconBarHidden is the wish and iconBarActive the condition of the bar. startSlide only starts
    // the timer; the ticks are called by hand, so the test neither waits nor depends on timing.
    desk.bar->startSlide();
    QVERIFY(desk.widgets.iconTimer->isActive());
    for (int i = 0; i < IconBar::SlideSteps - 1; ++i)
        desk.bar->timerTick();
    // One step before the end the timer must still run, while the bar already counts as inactive.
    QVERIFY(desk.widgets.iconTimer->isActive());
    QCOMPARE(desk.state.iconBarActive, 0);
    desk.bar->timerTick();
    QVERIFY(!desk.widgets.iconTimer->isActive());
    QCOMPARE(desk.state.iconBarActive, 0);
    // The slide changes layout.iconLeft itself, not just the widgets, so showing the bar has to
    // undo the shift exactly or the icons would drift with each toggle.
    QCOMPARE(desk.layout.iconLeft[3], left + hiddenShift);
    QCOMPARE(desk.slot(3).topLeft(), QPoint(left + hiddenShift, 10));
    QVERIFY(!desk.arrowShown(1));
    QVERIFY(!desk.arrowShown(2));
    // Taken after hiding, so the last check counts only the reload caused by showing the bar.
    const int layoutCalls = desk.layoutCalls;

    // Show again.
    desk.state.iconBarHidden = 0;
    desk.bar->startSlide();
    for (int i = 0; i < IconBar::SlideSteps; ++i)
        desk.bar->timerTick();
    QVERIFY(!desk.widgets.iconTimer->isActive());
    QCOMPARE(desk.state.iconBarActive, 1);
    QCOMPARE(desk.layout.iconLeft[1], left);
    QCOMPARE(desk.slot(1).topLeft(), QPoint(left, 10));
    // Shown again: the programs are loaded afresh.
    QCOMPARE(desk.layoutCalls, layoutCalls + 1);
}

void TestIconBar::slideWaitsForFocus()
{
    Desk desk;
    desk.setPrograms(5);
    desk.bar->reloadIcons();
    desk.focus = false;
    desk.state.iconBarHidden = 1;
    desk.bar->startSlide();
    // Thirty ticks are more than a whole slide takes, so any progress without focus would show.
    // The step count, the places and the active flag must all stay as they were.
    for (int i = 0; i < 30; ++i)
        desk.bar->timerTick();
    QCOMPARE(desk.layout.iconLeft[1], 23);
    QCOMPARE(desk.state.iconBarActive, 1);
    QCOMPARE(desk.state.animationStep, 0);
}

// With the player on, slots 1, 3, 4 and 5 become its picture and buttons, and slot 2 is parked.
// Along the bar the phone's player shifts them by +20, -10, -20 and -26: 23 becomes 43, 105
// becomes 95, 146 becomes 126 and 187 becomes 161. The Left row applies the same shifts to the
// tops, so 30 becomes 50 and 214 becomes 188.
void TestIconBar::remoteLayout_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("player");
    QTest::addColumn<QList<QRect>>("places"); // 1, 3, 4, 5
    QTest::addColumn<QPoint>("track");

    // Up: L = 23, 64, 105, 146, 187 and T = 10.
    QTest::newRow("up, phone's player")
        << "Up" << 1
        << QList<QRect>{{43, 10, 30, 30}, {95, 18, 20, 20}, {126, 14, 24, 24}, {161, 18, 20, 20}}
        << QPoint(321, 321);
    // Here the buttons shrink to 14 pixels, 20 apart, to make room for the track label. They end
    // at 10 + 14 = 24 and the label starts at 26. The other rows keep the label parked.
    QTest::newRow("up, rockbox")
        << "Up" << 2
        << QList<QRect>{{33, 10, 30, 30}, {74, 10, 14, 14}, {94, 10, 14, 14}, {114, 10, 14, 14}}
        << QPoint(74, 26);
    // Left: L = 10 and T = 30, 76, 122, 168, 214.
    QTest::newRow("left, rockbox")
        << "Left" << 2
        << QList<QRect>{{10, 50, 30, 30}, {14, 112, 20, 20}, {10, 148, 24, 24}, {14, 188, 20, 20}}
        << QPoint(321, 321);
}

void TestIconBar::remoteLayout()
{
    QFETCH(QString, position);
    QFETCH(int, player);
    QFETCH(QList<QRect>, places);
    QFETCH(QPoint, track);
    Desk desk;
    desk.setPrograms(5);
    // Each source has its own colour: yellow for the phone's player, cyan for the buttons and
    // magenta for Rockbox, so a mix-up shows in the middle pixel.
    TestFiles::writePicture(PhoneRoot::path(Theme + "/media_player_std.png"), {16, 16}, Qt::yellow);
    for (const char *name : {"mp_prev_unp_nav", "mp_play_unp_nav", "mp_next_unp_nav"})
        TestFiles::writePicture(PhoneRoot::path(Theme + "/" + name + ".png"), {16, 16}, Qt::cyan);
    desk.layout.barPosition = position;
    // A Left bar is vertical: the slots share one left edge and their tops are 46 apart.
    if (position == QLatin1String("Left")) {
        desk.layout.iconLeft = {0, 10, 10, 10, 10, 10};
        desk.layout.iconTop = {0, 30, 76, 122, 168, 214};
    }
    desk.music.nowPlayingOn = 1;
    desk.music.activePlayer = player;
    // Rockbox's thumbnail falls back to its own picture.
    TestFiles::writePicture(
        PhoneRoot::path(QStringLiteral("/mmc/mmca1/.system/QTDownLoad/rockbox/rockbox_usr.png")),
        {16, 16}, Qt::magenta);
    // A selection is in force, yet slot 1 must stay at 30 pixels and the text label empty, because
    // this layout replaces the usual program view.
    desk.state.noSelection = 0;
    desk.bar->reloadIcons();

    const QList<int> order{1, 3, 4, 5};
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(desk.slot(order.at(i)), places.at(i));
    QCOMPARE(desk.slot(2).topLeft(), QPoint(321, 321));
    QCOMPARE(desk.widgets.trackLabel->pos(), track);
    QCOMPARE(desk.widgets.iconTextLabel->text(), QString());
    QCOMPARE(centre(desk.widgets.iconImages[1]->pixmap()),
             player == 1 ? QColor(Qt::yellow) : QColor(Qt::magenta));
    QCOMPARE(centre(desk.widgets.iconImages[4]->pixmap()), QColor(Qt::cyan));
    QVERIFY(!desk.arrowShown(1));
    QVERIFY(!desk.arrowShown(2));
}

// Widgets and pixmaps need an application object, which this macro creates before running the
// tests. The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestIconBar)
#include "tst_iconbar.moc"
