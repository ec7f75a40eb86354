/*
 * Exercises the application menu at two levels: MenuTree with a bare MenuState for folders, depth
 * and remembered cursors, and the MyMenu window for cells, pictures, names and keys. MenuPhone
 * supplies the world they read, writing registry, folder tree, languages and theme as files under
 * a temporary root, so a test writes its files first and opens the menu afterwards. Keys are sent
 * straight to the widget and take effect before the next line, while slides advance only when a
 * test calls timerTick(). The last test opens the menu from a running desktop and drives it by
 * timer.
 */
#include "QCopTestSupport.h"
#include "TestBus.h"
#include "SettledFiles.h"
#include "TestFiles.h"
#include "ThemeShots.h"

#include "../app/DesktopFixture.h"

#include "dialogs/MyMenu.h"
#include "menu/ApplicationRegistry.h"
#include "menu/MenuTree.h"
#include "platform/application/ZApplication.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureCache.h"
#include "platform/phone/Clock.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/store/ZConfigCache.h"
#include "platform/widgets/MainScreen.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZSoftKey.h"
#include "settings/Language.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using QCopTest::BusSpy;

namespace {

const QString Root = MenuTree::RootId;

using TestFiles::writeFile;

// A square picture of one colour.
void writePicture(const QString &path, QRgb colour, int size = 30)
{
    TestFiles::writePicture(path, QSize(size, size), QColor(colour));
}

// Samples the middle pixel and drops the alpha byte. A null picture gives 0, the same as the black
// placeholder, so tests that must tell the two apart look at the size or at isNull().
QRgb colourOf(const QPixmap &picture)
{
    return picture.isNull() ? 0 : picture.toImage().pixel(picture.width() / 2, picture.height() / 2) & 0xffffff;
}

// A different colour for each entry, so a picture identifies its entry: number 2 is (24, 190, 46).
// The parts stay within 0 to 255 up to entry 35.
QRgb entryColour(int i)
{
    return qRgb(10 + i * 7, 200 - i * 5, 40 + i * 3) & 0xffffff;
}

// A phone of its own: languages, a theme, the registry (written as the system
// registry, which the menu snapshots) and the menu tree.
struct MenuPhone
{
    MenuPhone() : clock(QDateTime(QDate(2024, 3, 5), QTime(12, 5)))
    {
        // The root comes first, because the file locations asked for below must resolve inside it.
        PhoneRoot::setRoot(root.path());
        // Both caches outlive a single phone. Without clearing them, a row could be served
        // settings or pictures of the phone before it.
        ZConfigCache::clear();
        PictureCache::clear();
        QDir().mkpath(root.path() + "/tmp");
        // "Snake" is translated in Spanish but not in English, so a test can see both a translated
        // name and one taken as it stands.
        writeFile(appDir() + "languages/en-us",
                  "[COMMON]\nMENU_SELECT = Select\nMENU_BACK = Back\nMENU_MAIN = Main\n"
                  "[TRANSLATE]\nMAIN = All programs\nGames = Games\n");
        writeFile(appDir() + "languages/es-es",
                  "[COMMON]\nMENU_SELECT = Elegir\nMENU_BACK = Volver\n"
                  "[TRANSLATE]\nMAIN = Programas\nGames = Juegos\nSnake = Serpiente\n");
        // The placeholder is one pixel in size, which is how a test recognises a cell without an
        // entry.
        writePicture(appDir() + "null.png", qRgb(0, 0, 0), 1);
        writeFile(Settings::themeFile(), "[THEME_GROUP_LOG]\nCurrentSkin = /usr/theme/T\n");
        // The two arrows get colours that no entry has, so a mix-up between them or with an icon
        // shows.
        themePicture("left_nav_icon_std", qRgb(1, 2, 3));
        themePicture("right_nav_icon_std", qRgb(4, 5, 6));
    }
    // Undoes the process-wide settings: the main widget and the phone root must not point at
    // things that go away with this phone.
    ~MenuPhone()
    {
        MainScreen::setWidget(nullptr);
        PhoneRoot::setRoot(QString());
    }
    QString appDir() const { return root.path() + "/app/"; }
    // Reads the language afresh on each call, so a context made after setLanguage() has the new
    // one.
    DesktopContext context() { return {appDir(), Language::fromSystem(appDir()), QString(), phone, clock, icons}; }
    Language language() const { return Language::fromSystem(appDir()); }

    // The default of 30 pixels matches none of the sizes the menu shows (20, 24, 80 and 7), so a
    // correct size proves the scaling.
    void themePicture(const QString &name, QRgb colour, int size = 30)
    {
        writePicture(root.path() + "/usr/theme/T/" + name + ".png", colour, size);
    }
    void phonePicture(const QString &phonePath, QRgb colour)
    {
        writePicture(PhoneRoot::path(phonePath), colour);
    }
    // Changes the stored setting only. A menu that is already open takes it up when
    // signalLanguageChange is emitted.
    void setLanguage(const QString &name)
    {
        QDir().mkpath(QFileInfo(Settings::systemFile()).absolutePath());
        ZConfig(Settings::systemFile()).writeEntry("SYS_SYSTEM_SET", "LanguageType", name);
    }

    // key = value lines of one registry group.
    void entry(const QString &id, const QStringList &lines)
    {
        // Groups pile up in the registry text, and the whole file and its snapshot are written
        // anew on each call. An id used twice would therefore get a second group and not replace
        // the first.
        registry += "[" + id.toUtf8() + "]\n";
        for (const QString &line : lines)
            registry += line.toUtf8() + "\n";
        writeFile(PhoneRoot::path("/usr/data_resource/preloadapps/SysRegistry"), registry);
        ApplicationRegistry::makeSnapshot();
    }
    void folder(const QString &id, const QStringList &items)
    {
        // The items become one line joined by semicolons: {"a", "b", "f1"} gives "Items = a;b;f1".
        // An empty item survives as two semicolons in a row.
        tree += "[" + id.toUtf8() + "]\nItems = " + items.join(';').toUtf8() + "\n";
        writeFile(MenuTree::treeFile(), tree);
    }
    // n programs "App 0".."App n-1" (ids prefix + i) in a folder, each with a
    // theme icon of its own colour.
    QStringList apps(const QString &folderId, int n, const QString &prefix = "app")
    {
        QStringList ids;
        for (int i = 0; i < n; ++i) {
            const QString id = prefix + QString::number(i);
            // Entry 0 is "App 0" with the icon app0_small. No app0_big is written, so the large
            // picture has to fall back to the entry's own icon and shows the same colour.
            entry(id, {"Name = App " + QString::number(i), "BigIcon = " + id + "_small", "Type = 2"});
            themePicture(id + "_small", entryColour(i));
            ids << id;
        }
        folder(folderId, ids);
        return ids;
    }
    // A chain of folders f1..fN below the root (f1 the root's third entry,
    // each next one the second entry of its parent).
    void chain(int levels)
    {
        // chain(2) gives the root a, b and f1, then f1 with leaf1 and f2, then f2 with leaf2
        // alone. From the root "RRC" opens f1, and "RC" from there opens f2.
        entry("a", {"Name = A", "Type = 2"});
        entry("b", {"Name = B", "Type = 2"});
        folder(Root, {"a", "b", "f1"});
        for (int k = 1; k <= levels; ++k) {
            const QString f = "f" + QString::number(k);
            const QString leaf = "leaf" + QString::number(k);
            entry(f, {"Name = Folder " + QString::number(k), "Type = 1"});
            entry(leaf, {"Name = Leaf " + QString::number(k), "Type = 2"});
            folder(f, k < levels ? QStringList{leaf, "f" + QString::number(k + 1)} : QStringList{leaf});
        }
    }

    // Declared first and so removed last, after the members that may still use files in it.
    QTemporaryDir root;
    SimulatedPhone phone;
    SetClock clock;
    RES_ICON_Reader icons;
    // The registry as written so far; entry() extends it, and tree below plays the same part for
    // folder().
    QByteArray registry;
    QByteArray tree;
};

void press(QWidget *to, int code)
{
    // sendEvent() delivers at once and does not queue, so the menu's state can be checked right
    // after the call. No release is sent.
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

void pressAll(QWidget *to, const QString &keys)
{
    // L and R are the arrows and any other letter is the centre key; the tests write it as C.
    for (const QChar c : keys)
        press(to, c == 'L' ? PhoneKey::Left : c == 'R' ? PhoneKey::Right : PhoneKey::Center);
}

template<typename T>
T *element(const QWidget *menu, const QString &name)
{
    // Finds a child by its object name, at any depth. The warning is there because callers use the
    // result at once, and a bare null would not say which element is missing.
    T *w = menu->findChild<T *>(name);
    if (!w)
        qWarning("no element %s", qPrintable(name));
    return w;
}

// Cells count from 1 to 8, not from 0.
ZImage *cell(const QWidget *menu, int k)
{
    return element<ZImage>(menu, QStringLiteral("cellImages[%1]").arg(k));
}

// Arrow 1 is the left one, arrow 2 the right one.
ZImage *arrow(const QWidget *menu, int k)
{
    return element<ZImage>(menu, QStringLiteral("menuArrowImages[%1]").arg(k));
}

// Gives the full text of the label, also when the display cuts it short; shownLines() tells what
// is drawn.
QString nameShown(const MyMenu &menu)
{
    return element<ZLabel>(&menu, "entryNameLabel")->text();
}

// Takes the launcher's messages out of what the spy has seen and skips other channels. The list
// counts from the creation of the spy, so a second call repeats the earlier launches.
QStringList launches(BusSpy &spy)
{
    QStringList list;
    for (const QCopTest::BusRecord &r : spy.settled()) {
        if (r.channel == "/AM/Launcher")
            list << r.message + " " + QString::fromLatin1(r.data.toHex());
    }
    return list;
}

} // namespace

class TestMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowAndCursor_data();
    void rowAndCursor();
    void slide_data();
    void slide();
    void largePictureName_data();
    void largePictureName();
    void largePictureFallback_data();
    void largePictureFallback();
    void hugeIconsDecodedOnceAtCellSize();
    void entryNameColour_data();
    void entryNameColour();
    void entryNameFits_data();
    void entryNameFits();
    void folderEntries();
    void openAndBackRestoresCursor();
    void sixLevels();
    void seventhLevel();
    void reopensAtRoot();
    void languageChangeReloadsFolder();
    void activate_data();
    void activate();
    void rightSoftKeyOpensMenu_data();
    void rightSoftKeyOpensMenu();
};

void TestMenu::initTestCase()
{
    TestBus::requirePrivate();
}

void TestMenu::rowAndCursor_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("firstEntry");
    QTest::addColumn<int>("selectedCell");
    QTest::addColumn<bool>("leftArrow");
    // The row is a window of eight cells over the folder. The selected entry is firstEntry +
    // selectedCell - 1, and an arrow shows on a side where entries lie outside the window.
    QTest::addColumn<bool>("rightArrow");
    QTest::newRow("3: opens on the first") << 3 << "" << 0 << 1 << false << false;
    QTest::newRow("3: right wraps to the first") << 3 << "RRR" << 0 << 1 << false << false;
    QTest::newRow("3: left wraps to the last") << 3 << "L" << 0 << 3 << false << false;
    QTest::newRow("8: left wraps to cell 8") << 8 << "L" << 0 << 8 << false << false;
    QTest::newRow("12: right to cell 8") << 12 << "RRRRRRR" << 0 << 8 << false << true;
    // Seven presses reach cell 8; the eighth keeps the cursor there and moves the window by one,
    // so firstEntry becomes 1.
    QTest::newRow("12: right scrolls") << 12 << "RRRRRRRR" << 1 << 8 << true << true;
    // The end for 12 entries is firstEntry 4 with cell 8, as 4 + 8 - 1 = 11 is the last entry.
    QTest::newRow("12: scrolled to the end") << 12 << "RRRRRRRRRRR" << 4 << 8 << true << false;
    QTest::newRow("12: then wraps to the start") << 12 << "RRRRRRRRRRRR" << 0 << 1 << false << true;
    QTest::newRow("12: left from the start") << 12 << "L" << 4 << 8 << true << false;
    // The first press wraps to entry 11 in cell 8, seven more walk to cell 1 at entry 4, and the
    // ninth scrolls the window back to 3.
    QTest::newRow("12: left scrolls back") << 12 << "LLLLLLLLL" << 3 << 1 << true << true;
    // With nothing to select the cursor rests on cell 1, and no slide is started.
    QTest::newRow("empty folder: keys leave it") << 0 << "LRL" << 0 << 1 << false << false;
}

void TestMenu::rowAndCursor()
{
    QFETCH(int, entries);
    QFETCH(QString, keys);
    QFETCH(int, firstEntry);
    QFETCH(int, selectedCell);
    QFETCH(bool, leftArrow);
    QFETCH(bool, rightArrow);
    MenuPhone phone;
    const QStringList ids = phone.apps(Root, entries);
    MyMenu menu(phone.context());
    // Header 20 + soft keys 30.
    QCOMPARE(menu.rowTop(), 240);
    QCOMPARE(menu.bigIconTop(), 70);
    QCOMPARE(element<ZLabel>(&menu, "entryNameLabel")->geometry(), QRect(5, 162, 230, 46));

    pressAll(&menu, keys);
    QCOMPARE(menu.state().firstEntry, firstEntry);
    QCOMPARE(menu.state().selectedCell, selectedCell);
    // pressAll() sends no timer ticks, so the slide begun by the last key is still under way here.
    QCOMPARE(menu.isSliding(), !keys.isEmpty() && entries > 0);

    // Left edge of the first cell: 83 for three entries, 23 once the row is full, 120 for an empty
    // folder. The data rows use no other lengths between 0 and 8.
    const int x0 = entries == 3 ? 83 : entries > 7 ? 23 : 120;
    for (int k = 1; k <= 8; ++k) {
        const int i = firstEntry + k - 1;
        const bool selected = k == selectedCell;
        // Cells stand 25 pixels apart. The selected one is 24 pixels instead of 20, so moving it 2
        // left keeps it centred, and 4 up keeps the lower edge in line: 236 + 24 = 240 + 20.
        const QPoint at = selected ? QPoint(x0 + 25 * (k - 1) - 2, 236) : QPoint(x0 + 25 * (k - 1), 240);
        QCOMPARE(cell(&menu, k)->pos(), at);
        if (i < entries) {
            QCOMPARE(cell(&menu, k)->pixmap().size(), selected ? QSize(24, 24) : QSize(20, 20));
            QCOMPARE(colourOf(cell(&menu, k)->pixmap()), entryColour(i));
        } else {
            // Cells past the last entry keep their place in the row but show the one-pixel
            // placeholder.
            QCOMPARE(cell(&menu, k)->pixmap().size(), QSize(1, 1));
        }
    }
    const int selectedEntry = firstEntry + selectedCell - 1;
    QCOMPARE(nameShown(menu), entries ? "App " + QString::number(selectedEntry) : QString());
    QCOMPARE(arrow(&menu, 1)->pos(), QPoint(6, 246));
    QCOMPARE(arrow(&menu, 2)->pos(), QPoint(227, 246));
    // The mask removes the alpha that qRgb() sets, to match colourOf(). An arrow that is not
    // needed gives 0.
    QCOMPARE(colourOf(arrow(&menu, 1)->pixmap()), leftArrow ? qRgb(1, 2, 3) & 0xffffff : 0u);
    QCOMPARE(colourOf(arrow(&menu, 2)->pixmap()), rightArrow ? qRgb(4, 5, 6) & 0xffffff : 0u);
    QCOMPARE(arrow(&menu, 1)->isVisibleTo(&menu), leftArrow);
    QCOMPARE(arrow(&menu, 2)->isVisibleTo(&menu), rightArrow);
    QCOMPARE(element<ZImage>(&menu, "bigIconImage")->isVisibleTo(&menu), entries > 0);
    if (leftArrow)
        QCOMPARE(arrow(&menu, 1)->pixmap().size(), QSize(7, 7));
}

void TestMenu::slide_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("leaving");
    QTest::addColumn<int>("arriving");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("step");
    // Three entries: left from the first wraps to the last.
    QTest::newRow("left") << PhoneKey::Left << 0 << 2 << -80 << 10;
    QTest::newRow("right") << PhoneKey::Right << 0 << 1 << 240 << -10;
}

void TestMenu::slide()
{
    QFETCH(int, key);
    QFETCH(int, leaving);
    QFETCH(int, arriving);
    QFETCH(int, from);
    QFETCH(int, step);
    MenuPhone phone;
    phone.apps(Root, 3);
    MyMenu menu(phone.context());
    ZImage *big = element<ZImage>(&menu, "bigIconImage");
    ZImage *incoming = element<ZImage>(&menu, "incomingIconImage");
    QCOMPARE(big->pos(), QPoint(80, 70));
    QCOMPARE(colourOf(big->pixmap()), entryColour(0));

    press(&menu, key);
    QVERIFY(menu.isSliding());
    QCOMPARE(big->pos(), QPoint(80, 70));
    // The new picture waits at the right edge for both directions. For a left key the first tick
    // moves it over to -70.
    QCOMPARE(incoming->pos(), QPoint(240, 70));
    QCOMPARE(colourOf(big->pixmap()), entryColour(leaving));
    QCOMPARE(colourOf(incoming->pixmap()), entryColour(arriving));
    QCOMPARE(incoming->pixmap().size(), QSize(80, 80));
    // The old picture moves on the far side of the new one, 160 px apart.
    for (int n = 1; n <= 16; ++n) {
        QVERIFY(menu.isSliding());
        menu.timerTick();
        QCOMPARE(incoming->pos(), QPoint(from + step * n, 70));
        // On the first tick of a left slide the new picture is at -70 and the old one at 90; on a
        // right slide they are at 230 and 70.
        QCOMPARE(big->pos(), QPoint(from + step * n + (step > 0 ? 160 : -160), 70));
    }
    QCOMPARE(incoming->pos(), QPoint(80, 70));
    QVERIFY(!menu.isSliding());

    // A select in the middle of a slide puts the picture in place and ends it.
    press(&menu, key);
    menu.timerTick();
    // One tick leaves both pictures between places. The centre key must end the slide itself, with
    // the big picture back at 80 and the spare one parked at 240 again.
    press(&menu, PhoneKey::Center);
    QVERIFY(!menu.isSliding());
    QCOMPARE(big->pos(), QPoint(80, 70));
    QCOMPARE(incoming->pos(), QPoint(240, 70));
}

void TestMenu::largePictureName_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("big");
    // The ending is exchanged and the rest kept: "_small" becomes "_big" for a theme icon,
    // "_std.png" becomes "_big.png" for a file.
    QTest::newRow("theme icon") << "abc_small" << "abc_big";
    QTest::newRow("file") << "/a/b/icon_std.png" << "/a/b/icon_big.png";
    // A name shorter than the ending has nothing left to keep, so "ab" gives just "_big". The file
    // "/a.png" behaves the same way.
    QTest::newRow("short theme name") << "ab" << "_big";
    QTest::newRow("short file") << "/a.png" << "_big.png";
}

void TestMenu::largePictureName()
{
    QFETCH(QString, icon);
    QFETCH(QString, big);
    QCOMPARE(MenuTree::largePictureName(icon), big);
}

void TestMenu::largePictureFallback_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("bigExists");
    QTest::addColumn<bool>("ownExists");
    QTest::addColumn<QString>("shown");
    // The order of choice is the large picture, then the entry's own icon, then nothing. It has to
    // be the same for theme names and for file paths.
    QTest::newRow("theme: big") << "app_small" << true << true << "big";
    QTest::newRow("theme: own") << "app_small" << false << true << "own";
    QTest::newRow("theme: none") << "app_small" << false << false << "";
    QTest::newRow("file: big") << "/apps/a/app_std.png" << true << true << "big";
    QTest::newRow("file: own") << "/apps/a/app_std.png" << false << true << "own";
    QTest::newRow("file: none") << "/apps/a/app_std.png" << false << false << "";
}

void TestMenu::largePictureFallback()
{
    QFETCH(QString, icon);
    QFETCH(bool, bigExists);
    QFETCH(bool, ownExists);
    QFETCH(QString, shown);
    MenuPhone phone;
    const QRgb big = qRgb(200, 0, 0) & 0xffffff;
    const QRgb own = qRgb(0, 0, 200) & 0xffffff;
    const bool isFile = icon.startsWith('/');
    // A name starting with a slash is a path on the phone; other names are pictures of the theme,
    // stored in its folder without their extension.
    const auto put = [&](const QString &name, QRgb colour) {
        if (isFile)
            phone.phonePicture(name, colour);
        else
            phone.themePicture(name, colour);
    };
    if (bigExists)
        put(MenuTree::largePictureName(icon), big);
    if (ownExists)
        put(icon, own);
    phone.entry("x", {"Name = X", "BigIcon = " + icon, "Type = 2"});
    phone.folder(Root, {"x"});
    MyMenu menu(phone.context());
    const QPixmap picture = element<ZImage>(&menu, "bigIconImage")->pixmap();
    if (shown.isEmpty()) {
        // Here the picture is truly null and not the placeholder, so its size could not be
        // compared.
        QVERIFY(picture.isNull());
        return;
    }
    QCOMPARE(picture.size(), QSize(80, 80));
    QCOMPARE(colourOf(picture), shown == "big" ? big : own);
}

// Icons far larger than the cache holds are decoded at the size of a cell,
// once: moving over them again decodes nothing.
// The entry name takes the theme's list colour; a theme without one gets
// white, readable on the menu's black, rather than black on black.
void TestMenu::entryNameColour_data()
{
    // 65280 is 0x00ff00, which is pure green, so the first row expects (0, 255, 0).
    QTest::addColumn<QByteArray>("list");    // the theme's list file; null: none
    QTest::addColumn<QColor>("wallpaper");   // the theme's wallpaper; invalid: none
    QTest::addColumn<QColor>("colour");      // the name's colour; invalid: any that reads
    QTest::newRow("theme's colour") << QByteArray("[Font_ListitemAStd]\nColor = 65280\n")
                                    << QColor() << QColor(0, 255, 0);
    QTest::newRow("no list file") << QByteArray() << QColor() << QColor();
    QTest::newRow("no colour in it") << QByteArray("[Font_ListitemAStd]\nSize = 12\n")
                                     << QColor() << QColor();
    QTest::newRow("no colour, light wallpaper")
        << QByteArray() << QColor(250, 250, 235) << QColor();
    // The text would be (48, 48, 48) on a ground of (40, 40, 40), too close to read, so the menu
    // has to leave the theme's colour.
    QTest::newRow("theme's colour lost on its wallpaper")
        << QByteArray("[Font_ListitemAStd]\nColor = 3158064\n") // 0x303030
        << QColor(40, 40, 40) << QColor();
}

// The entry name reads on the menu's background: in the theme's colour when
// that reads, else in one that does.
void TestMenu::entryNameColour()
{
    QFETCH(QByteArray, list);
    QFETCH(QColor, wallpaper);
    QFETCH(QColor, colour);
    MenuPhone phone;
    phone.apps(Root, 3);
    // A null array means that no list file is written. The check is isNull() and not isEmpty(),
    // which would also skip a file that is empty.
    if (!list.isNull())
        writeFile(Settings::themeListFile(Settings::currentSkin()), list);
    // The wallpaper is announced and written before the menu is built, as the name's colour
    // depends on it.
    SimulatedPhone::setState(SimulatedPhone::State::ThemeWallpaper,
                             wallpaper.isValid() ? "/usr/theme/T/wallpaper.png" : "");
    if (wallpaper.isValid())
        TestFiles::writePicture(PhoneRoot::path("/usr/theme/T/wallpaper.png"), {240, 320}, wallpaper);
    MyMenu menu(phone.context());
    const ZLabel *name = element<ZLabel>(&menu, "entryNameLabel");
    if (colour.isValid())
        QCOMPARE(name->fontColor(), colour);

    // Drawn: the name's pixels stand out from the ground beside it.
    const QRect label(name->mapTo(&menu, QPoint(0, 0)), name->size());
    const QImage shot = menu.grab().toImage();
    // The first 30 pixels of the label serve as the ground, which works because the short name
    // "App 0" leaves them free.
    const ThemeShots::DrawnText drawn = ThemeShots::drawnText(
        shot, label, QRect(label.left(), label.top(), 30, label.height()));
    // Holds for all rows. Where no exact colour is expected, this contrast is the whole
    // requirement.
    QVERIFY2(drawn.contrast >= ThemeLook::MinContrast,
             qPrintable(QStringLiteral("%1 on %2: %3")
                            .arg(drawn.ink.name(), drawn.ground.name())
                            .arg(drawn.contrast)));
    // Checks the drawn pixels as well, since fontColor() only tells what the label was asked to
    // use.
    if (colour.isValid())
        QCOMPARE(drawn.ink, colour);
}

void TestMenu::entryNameFits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("short") << "Snake" << QStringList{"Snake"};
    QTest::newRow("two lines") << "Photo album and slide show maker"
                               << QStringList{"Photo album and slide", "show maker"};
    // Two lines are the limit; the second then ends in an ellipsis at the point where the name is
    // cut.
    QTest::newRow("longer than two lines")
        << "Photo album and slide show maker with music and captions"
        << QStringList{"Photo album and slide", "show maker with…"};
}

// The selected entry's name shows from its start, on a second line when it
// must, and says where it is cut; nothing of it falls outside its label.
void TestMenu::entryNameFits()
{
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    MenuPhone phone;
    phone.entry("long", {"Name = " + name, "Type = 2"});
    phone.folder(Root, {"long"});
    MyMenu menu(phone.context());
    const ZLabel *label = element<ZLabel>(&menu, "entryNameLabel");
    // The label keeps the whole name, and the shortening concerns the display alone.
    QCOMPARE(label->text(), name);
    QCOMPARE(label->shownLines(), lines);
    QVERIFY(label->rect().contains(label->textRect()));
}

void TestMenu::hugeIconsDecodedOnceAtCellSize()
{
    MenuPhone phone;
    phone.apps(Root, 9);
    // Replaces the icons of the first three entries with pictures of 2600 pixels a side, about 27
    // million bytes each once decoded at four bytes a pixel.
    for (int i = 0; i < 3; ++i)
        phone.themePicture("app" + QString::number(i) + "_small", entryColour(i), 2600);
    const SettledFiles settled;
    MyMenu menu(phone.context());
    // This first pass over the three entries may read files. It ends on entry 0, where it began.
    pressAll(&menu, "RRLL");

    // The count is taken after that pass, so the same walk done twice more must leave it
    // unchanged.
    const quint64 reads = PictureCache::fileReads();
    pressAll(&menu, "RRLLRRLL");
    QCOMPARE(PictureCache::fileReads(), reads);
    for (int k = 1; k <= 3; ++k) {
        const QPixmap shown = cell(&menu, k)->pixmap();
        // The walk ended on the first cell, which is why that one has the larger size.
        QCOMPARE(shown.size(), k == 1 ? QSize(24, 24) : QSize(20, 20));
        QCOMPARE(colourOf(shown), entryColour(k - 1));
    }
    QCOMPARE(element<ZImage>(&menu, "bigIconImage")->pixmap().size(), QSize(80, 80));
}

void TestMenu::folderEntries()
{
    MenuPhone phone;
    phone.entry("games", {"Name = Games", "Type = 1", "BigIcon = folder_small"});
    // The directory "../../usr/app" joined with "icons/a.png" should come out as
    // "/usr/app/icons/a.png".
    phone.entry("snake", {"Name = Snake", "Directory = ../../usr/app", "BigIcon = icons/a.png",
                          "Type = 4", "Action = StartSnake"});
    // The icon path is absolute, so the directory is not put in front of it.
    phone.entry("abs", {"Name = Abs", "Directory = /x/../..", "BigIcon = /pics/a.png"});
    phone.entry("rel", {"Name = Rel", "Directory = ../../x/../..", "BigIcon = i/r.png"});
    phone.entry("theme", {"Name = Theme", "Directory = ../../y", "BigIcon = t_small"});
    // An entry without a name is left out of the folder, just like an id the registry does not
    // know.
    phone.entry("noname", {"Type = 2", "BigIcon = n_small"});
    phone.folder(Root, {"games"});
    phone.folder("games", {"unknown1", "snake", "noname", "abs", "", "rel", "theme", "unknown2"});
    MenuState state;
    MenuTree tree(state);
    // The tree keeps its results in the MenuState it was given, so the state is put to its start
    // before the first load.
    tree.reset();
    QCOMPARE(tree.load(Root, phone.language()), QStringLiteral("All programs"));
    QCOMPARE(state.entryIds, QStringList{"games"});

    QCOMPARE(tree.load("games", phone.language()), QStringLiteral("Games"));
    QCOMPARE(state.currentFolder, QStringLiteral("games"));
    // Eight items were written, and the empty one is dropped, leaving 7. Of these, unknown1,
    // unknown2 and noname give no entry, so entryCount is 4.
    QCOMPARE(state.folderItems.size(), 7);
    QCOMPARE(state.entryCount, 4);
    QCOMPARE(state.entryIds, (QStringList{"snake", "abs", "rel", "theme"}));
    QCOMPARE(state.entryNames, (QStringList{"Snake", "Abs", "Rel", "Theme"}));
    // "../.." comes off only where it starts the text and appears nowhere
    // after; a theme icon name stays a name.
    QCOMPARE(state.entryIcons, (QStringList{"/usr/app/icons/a.png", "/pics/a.png",
                                            "../../x/../../i/r.png", "t_small"}));
    // "-" stands for an entry without an action. The four lists run in parallel and must keep the
    // same order.
    QCOMPARE(state.entryActions, (QStringList{"StartSnake", "-", "-", "-"}));

    // A missing tree gives an empty folder.
    QFile::remove(MenuTree::treeFile());
    // The title does not depend on the tree file, so it is still there for the empty folder.
    QCOMPARE(tree.load(Root, phone.language()), QStringLiteral("All programs"));
    QCOMPARE(state.entryCount, 0);
    QVERIFY(state.entryIds.isEmpty());
}

void TestMenu::openAndBackRestoresCursor()
{
    MenuPhone phone;
    phone.chain(2);
    MyMenu menu(phone.context());
    QCOMPARE(menu.getMainWidgetTitle(), QStringLiteral("All programs"));
    // Two steps right select the third entry, f1, and the centre key opens it.
    pressAll(&menu, "RRC");
    QCOMPARE(menu.state().currentFolder, QStringLiteral("f1"));
    QCOMPARE(menu.getMainWidgetTitle(), QStringLiteral("Folder 1"));
    // The path lists the open folders from the root down, separated by semicolons; going back
    // takes the last one off.
    QCOMPARE(menu.state().menuPath, Root + ";f1");
    QCOMPARE(menu.state().selectedCell, 1);
    QCOMPARE(nameShown(menu), QStringLiteral("Leaf 1"));

    // The right soft key goes back, with the folder selected again.
    press(&menu, PhoneKey::SoftRight);
    QCOMPARE(menu.state().currentFolder, Root);
    QCOMPARE(menu.state().menuPath, Root);
    QCOMPARE(menu.state().menuDepth, 0);
    QCOMPARE(menu.state().selectedCell, 3);
    QCOMPARE(nameShown(menu), QStringLiteral("Folder 1"));
    // The restored cell also has to be drawn as selected: 83 + 2 * 25 = 133, less 2 for the larger
    // picture.
    QCOMPARE(cell(&menu, 3)->pos(), QPoint(83 + 50 - 2, 236));
}

void TestMenu::sixLevels()
{
    MenuPhone phone;
    phone.chain(6);
    MenuState state;
    MenuTree tree(state);
    tree.reset();
    tree.load(Root, phone.language());
    // Cell 3 at the root and cell 2 in the folders below make the remembered values tell the
    // levels apart.
    state.selectedCell = 3;
    for (int k = 1; k <= 6; ++k) {
        tree.open("f" + QString::number(k), phone.language());
        QCOMPARE(state.menuDepth, k);
        QCOMPARE(state.selectedCell, 1);
        state.selectedCell = 2;
    }
    QString title;
    // Depth 5 remembers nothing: its first entry.
    QVERIFY(tree.back(phone.language(), &title));
    QCOMPARE(title, QStringLiteral("Folder 5"));
    QCOMPARE(state.menuDepth, 5);
    QCOMPARE(state.selectedCell, 1);
    // Depth 4 and up: the cursor each level had.
    const QList<int> cells{2, 2, 2, 2, 3};
    for (int depth = 4; depth >= 0; --depth) {
        QVERIFY(tree.back(phone.language(), &title));
        QCOMPARE(state.menuDepth, depth);
        QCOMPARE(state.selectedCell, cells.at(4 - depth));
    }
    QCOMPARE(state.currentFolder, Root);
    // At the root there is nowhere to go: back() returns false.
    QVERIFY(!tree.back(phone.language(), &title));
}

void TestMenu::seventhLevel()
{
    MenuPhone phone;
    phone.chain(7);
    MenuState state;
    MenuTree tree(state);
    tree.reset();
    tree.load(Root, phone.language());
    state.selectedCell = 3;
    for (int k = 1; k <= 7; ++k) {
        tree.open("f" + QString::number(k), phone.language());
        state.selectedCell = 2;
    }
    // Depth stops at 6 while the path goes on growing: eight folders, the root included, joined by
    // seven semicolons.
    QCOMPARE(state.menuDepth, 6);
    QCOMPARE(state.menuPath.count(';'), 7);
    QCOMPARE(state.currentFolder, QStringLiteral("f7"));

    // Back walks the path folder by folder while the depth runs one off; the
    // root's remembered cell 3 would be off the end of f1's two entries, so
    // f1 starts at its first.
    const QStringList folders{"f6", "f5", "f4", "f3", "f2", "f1", Root};
    // The depth started one short of the path, so it reaches 0 at f1 and -1 at the root. Code that
    // uses the depth to look up a cursor has to cope with both.
    const QList<int> depths{5, 4, 3, 2, 1, 0, -1};
    const QList<int> cells{1, 2, 2, 2, 2, 1, 1};
    for (int n = 0; n < folders.size(); ++n) {
        // The title is optional, and null is passed when the caller does not need it.
        QVERIFY(tree.back(phone.language(), nullptr));
        QCOMPARE(state.currentFolder, folders.at(n));
        QCOMPARE(state.menuDepth, depths.at(n));
        QCOMPARE(state.selectedCell, cells.at(n));
        // Whatever cursor was remembered, the selected entry must exist in the folder just loaded.
        QVERIFY(state.selectedEntry() < state.entryCount);
    }
    QVERIFY(!tree.back(phone.language(), nullptr));
}

void TestMenu::reopensAtRoot()
{
    MenuPhone phone;
    phone.chain(2);
    {
        MyMenu menu(phone.context());
        // Opens f1, then steps to its second entry and opens f2, so cursors are remembered for the
        // root and for f1.
        pressAll(&menu, "RRCRC");
        QCOMPARE(menu.state().currentFolder, QStringLiteral("f2"));
        QCOMPARE(menu.state().menuDepth, 2);
        press(&menu, PhoneKey::Red);
    }
    MyMenu menu(phone.context());
    QCOMPARE(menu.state().currentFolder, Root);
    QCOMPARE(menu.state().menuDepth, 0);
    QCOMPARE(menu.state().selectedCell, 1);
    pressAll(&menu, "RRC");
    QCOMPARE(menu.state().currentFolder, QStringLiteral("f1"));
    // From within a folder, cancel acts as one step back: the root returns with f1 still selected
    // in cell 3.
    menu.slot_cancel();
    QCOMPARE(menu.state().currentFolder, Root);
    QCOMPARE(menu.state().selectedCell, 3);
    // The first menu left f1 from its second cell. An untouched cursor at depth 1 shows that the
    // new menu took over nothing from it.
    QCOMPARE(menu.state().savedCursor[1], MenuState::Cursor());
}

void TestMenu::languageChangeReloadsFolder()
{
    MenuPhone phone;
    phone.entry("games", {"Name = Games", "Type = 1"});
    phone.entry("snake", {"Name = Snake", "Type = 2"});
    phone.folder(Root, {"games"});
    phone.folder("games", {"snake"});
    MyMenu menu(phone.context());
    press(&menu, PhoneKey::Center);
    QCOMPARE(menu.getMainWidgetTitle(), QStringLiteral("Games"));
    QCOMPARE(nameShown(menu), QStringLiteral("Snake"));

    // Writing the setting changes nothing on the screen yet; the signal on the next line makes the
    // open menu load its folder again.
    phone.setLanguage("es-es");
    emit static_cast<ZApplication *>(qApp)->signalLanguageChange();
    // The reload keeps the user in the folder that was open and does not return to the root.
    QCOMPARE(menu.state().currentFolder, QStringLiteral("games"));
    QCOMPARE(menu.getMainWidgetTitle(), QStringLiteral("Juegos"));
    QCOMPARE(nameShown(menu), QStringLiteral("Serpiente"));
    // The soft keys keep the texts they were built with.
    QCOMPARE(menu.getSoftKey()->text(ZSoftKey::RIGHT), QStringLiteral("Back"));
}

void TestMenu::activate_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("call");
    const QString id = "6aff7618-c940-48d9-ad3b-3106d9a884c2";
    const QString byId = "launchApp 6aff7618c94048d9ad3b3106d9a884c2";
    QTest::newRow("1: opens the folder") << "Type = 1" << "" << "";
    QTest::newRow("4: invokes its action") << "Type = 4" << ""
                                           << "AM_ActionData::invoke(\"Wake\")";
    QTest::newRow("2: launches by id") << "Type = 2" << byId << "";
    QTest::newRow("3: launches by id") << "Type = 3" << byId << "";
    // The type column is a whole registry line. This row passes a second Name line, so the entry
    // ends up without a type.
    QTest::newRow("no type: launches by id") << "Name = Alarm" << byId << "";
}

void TestMenu::activate()
{
    QFETCH(QString, type);
    QFETCH(QString, launch);
    QFETCH(QString, call);
    const QString id = "6aff7618-c940-48d9-ad3b-3106d9a884c2";
    MenuPhone phone;
    // The action is present in all rows, so only the type can explain why one of them invokes it
    // and the others launch.
    phone.entry(id, {"Name = Alarm", type, "Action = Wake"});
    phone.entry("inner", {"Name = Inner", "Type = 2"});
    phone.folder(Root, {id});
    phone.folder(id, {"inner"});
    // Created ahead of the menu, so it also sees the very first launch.
    BusSpy spy;
    MyMenu menu(phone.context());
    // The left soft key and the centre key both activate.
    press(&menu, PhoneKey::SoftLeft);
    QCOMPARE(launches(spy), launch.isEmpty() ? QStringList() : QStringList{launch});
    QCOMPARE(phone.phone.calls(), call.isEmpty() ? QStringList() : QStringList{call});
    // Type 1 alone changes the folder; launching or invoking leaves the menu where it was.
    QCOMPARE(menu.state().currentFolder, type == "Type = 1" ? id : Root);
    // The centre key does the same.
    if (type != "Type = 1") {
        press(&menu, PhoneKey::Center);
        // (What the spy saw so far, the first launch included.)
        const QStringList both{launch, launch};
        QCOMPARE(launches(spy), launch.isEmpty() ? QStringList() : both);
        QCOMPARE(phone.phone.calls().size(), call.isEmpty() ? 0 : 2);
    }
}

void TestMenu::rightSoftKeyOpensMenu_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("ownMenu");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("0: the phone's menu") << "0" << false
                                         << QStringList{"AM_MainMenuInterface::ShowMainMenu()"};
    QTest::newRow("1: the desktop's menu") << "1" << true << QStringList();
    QTest::newRow("2: none") << "2" << false << QStringList();
}

void TestMenu::rightSoftKeyOpensMenu()
{
    QFETCH(QString, style);
    QFETCH(bool, ownMenu);
    QFETCH(QStringList, calls);
    DesktopFixture fixture;
    // Style, registry and tree are all in place before the desktop is started.
    fixture.am("Menu", style);
    writeFile(PhoneRoot::path("/usr/data_resource/preloadapps/SysRegistry"),
              "[games]\nName = Games\nType = 1\n[snake]\nName = Snake\nType = 2\n");
    writeFile(MenuTree::treeFile(), ("[" + Root + "]\nItems = games\n[games]\nItems = snake\n").toUtf8());
    ScreenX &desktop = fixture.start();
    // Starting the desktop may make calls of its own. They are counted here and left out of the
    // comparison further down.
    const int callsBefore = int(fixture.phone.calls().size());

    // These starting values are also the expected ones when no menu of the desktop's own appears.
    bool seen = false;
    QString title;
    int cellShown = 0;
    // The menu opens after the desktop lets pending events run: act once it is up.
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, &desktop, [&] {
        auto *menu = qobject_cast<MyMenu *>(QApplication::activeModalWidget());
        // Looks again every 10 ms until the menu is running, since keys sent earlier could reach
        // it half set up.
        if (!menu || !menu->isRunning())
            return;
        // Stopped before any key is sent, so the steps below are carried out once.
        watch.stop();
        seen = menu->isVisible() && menu->state().currentFolder == Root
               && menu->state().selectedCell == 1;
        // Into the folder and out again, then out of the menu: all soft keys.
        press(menu, PhoneKey::SoftLeft);
        title = menu->getMainWidgetTitle();
        press(menu, PhoneKey::SoftRight);
        cellShown = menu->state().selectedCell;
        // The clock moves on while the menu covers the desktop, so ":30" on the desktop later
        // proves that it was refreshed on closing.
        fixture.clock.set(QDateTime(QDate(2008, 5, 9), QTime(13, 30)));
        press(menu, PhoneKey::SoftRight);
        // The key above should have closed the menu at its root. If it did not, closing it here
        // lets the test go on and fail at a check instead of hanging.
        if (menu->isRunning())
            menu->done(-1);
    });
    watch.start();
    // A second way out: should the steps above never run to their end, the menu is closed after
    // five seconds.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &desktop, [] {
        if (auto *menu = qobject_cast<MyMenu *>(QApplication::activeModalWidget()))
            menu->done(-1);
    });
    guard.start(5000);
    // The timers are started before this press because the menu runs its own event loop inside it,
    // and the lines below have to wait until it closes.
    press(&desktop, PhoneKey::SoftRight);
    watch.stop();
    QCOMPARE(seen, ownMenu);
    QCOMPARE(title, ownMenu ? QStringLiteral("Games") : QString());
    QCOMPARE(cellShown, ownMenu ? 1 : 0);
    // Only the calls made after the start count, so style 0 must show exactly one request for the
    // phone's menu.
    QCOMPARE(fixture.phone.calls().mid(callsBefore), calls);
    // Gone once closed, and the desktop shows the time of the moment it closed.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<MyMenu *>(w));
    if (ownMenu)
        QVERIFY(desktop.widgets().timeLabel->text().contains(":30"));
    // The keys are the desktop's again.
    QTRY_VERIFY(desktop.hasFocus());
}

int main(int argc, char **argv)
{
    // The tests need a ZApplication, as the language test casts qApp to it to emit its signal, so
    // the usual Qt Test main, which makes a plain QApplication, does not fit.
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    TestMenu test;
    // The number of failed tests becomes the exit code, so 0 means success.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_menu.moc"
