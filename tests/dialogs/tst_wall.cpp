// The wallpaper editor and the two browsers it opens, driven by their keys.
#include "dialogs/ZBrowser2.h"
#include "dialogs/ZBrowser3.h"
#include "dialogs/ZWall.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/Clock.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/store/ZConfigCache.h"
#include "platform/widgets/MainScreen.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZNumPickerDlg.h"
#include "platform/widgets/ZSingleSelectDlg.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Creates missing parent folders first, so callers can name a deep path directly, and replaces
// whatever the file held. A failed QVERIFY here leaves only this helper; the test is marked failed
// but its code runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The expected texts in the tests below come from these entries, so a label changed here must
// change there too: "Every / 5 minutes" joins TIMETEXT and MINUTES, and "Choose" is the browsers'
// title.
const QByteArray English = "[COMMON]\nMENU_SELECT = Select\nMENU_BACK = Back\n"
                           "[SCREEN]\nWALL = Wallpaper\n"
                           "[WALL]\nWALLTYPE = Type\nDEFAULT = Theme\nWALLCHANGER = Slideshow\n"
                           "WALLCLOCK = Clock skin\nANIMATE = Animation\nWALLPATH = Folder\n"
                           "TIMETEXT = Every\nMINUTES = minutes\nIMAGE = File\nTHEME = Skin\n"
                           "SELECT = Choose\n";

// A phone of its own: settings, a theme with the browsers' icons, a program
// folder with the language and skins, and a small tree of folders and files.
struct Phone
{
    Phone() : clock(QDateTime(QDate(2024, 3, 5), QTime(12, 5)))
    {
        // Must come before the first PhoneRoot::path() call, since every path written below is to
        // land inside this phone's temporary folder.
        PhoneRoot::setRoot(root.path());
        ZConfigCache::clear();
        writeFile(appDir() + "languages/en-us", English);
        // Names /theme as the current skin; the folder and icons made next have to match it.
        writeFile(PhoneRoot::path(PhonePath::Theme), "[THEME_GROUP_LOG]\nCurrentSkin = /theme\n");
        QDir().mkpath(PhoneRoot::path("/theme"));
        // Larger than a list row's icon on purpose: rowIcons() expects 19 x 19, which a 32 x 32
        // source only meets when it is scaled down.
        QImage big(32, 32, QImage::Format_ARGB32);
        big.fill(Qt::blue);
        for (const char *icon : {"gen_back_to_arrw_thb", "fm_folder_small", "msg_receipt_request_small"})
            QVERIFY(big.save(PhoneRoot::path(QStringLiteral("/theme/%1.png").arg(icon))));
        // The names are picked for sorting: "B" and "a" come out in a different order when case is
        // ignored, and ".thumbs" shows whether hidden folders are listed.
        for (const char *dir : {"/mmc/mmca1/Pics/B", "/mmc/mmca1/Pics/a", "/mmc/mmca1/Pics/.thumbs"})
            QDir().mkpath(PhoneRoot::path(dir));
        // The content is a single letter even for the .png and .gif names, so the browsing tests
        // rest on names and paths, not on readable images.
        for (const char *file : {"/mmc/mmca1/Pics/Zeta.png", "/mmc/mmca1/Pics/alpha.gif",
                                 "/mmc/mmca1/Pics/.nomedia", "/mmc/notes.txt"})
            writeFile(PhoneRoot::path(file), "x");
    }
    // The body runs before the members are destroyed, so the root is reset while the temporary
    // folder still exists. Each test declares its dialog after the Phone, which means the dialog
    // is gone by the time this runs.
    ~Phone()
    {
        MainScreen::setWidget(nullptr);
        PhoneRoot::setRoot(QString());
    }
    // Ends in a slash because callers append to it directly. The folder sits under the phone's
    // root, which is why "app" shows up in the top listing.
    QString appDir() const { return root.path() + "/app/"; }
    DesktopContext context() { return {appDir(), Language(), QString(), phone, clock, icons}; }
    // Writes the whole file anew with the [AM] header, so a second call drops the first one's
    // entries. Pass complete lines ending in a newline, and call it before building the ZWall that
    // is to show them.
    void setSettings(const QByteArray &am)
    {
        writeFile(Settings::settingsPath(), "[AM]\n" + am);
    }
    QString stored(const QString &key)
    {
        return ZConfig(Settings::settingsPath(), false).readEntry(Am::Group, key, "<none>");
    }
    // A skin is a folder below screen/ and its folder name is the name shown in the list. Add
    // skins before building the ZWall, whose rows depend on the chosen skin's Wallchanger entry.
    void addSkin(const QString &name, const QByteArray &settings)
    {
        writeFile(appDir() + "screen/" + name + "/settings.cfg", settings);
    }

    // Declared first and so destroyed last: the folder is removed from disk only after the other
    // members are gone.
    QTemporaryDir root;
    SimulatedPhone phone;
    SetClock clock;
    RES_ICON_Reader icons;
};

// Joins the texts of a row with " / ", so a title and value read as "Type / Theme". An empty value
// still leaves its separator, as in "File / ".
QStringList rowTexts(const ZListBox *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->textLines().join(QStringLiteral(" / "));
    return rows;
}

// Delivers the press at once and returns when it has been handled. If the key opens a dialog with
// its own run, that is after the dialog has closed, so checks written after this call see the
// final state. No release event is sent.
void sendKey(QWidget *to, int code)
{
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// Takes the first row whose text equals rowText exactly, case included. Only the selection moves;
// the caller sends the key.
void moveTo(ZListBox *list, const QString &rowText)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->text(i) == rowText) {
            list->setCurrentItem(i);
            return;
        }
    }
    QFAIL(qPrintable("no row " + rowText));
}

// Runs the dialog, doing the actions from inside its run. False when the
// dialog was still open after them and had to be ended from outside.
bool runModal(MyBaseDlg &dialog, const std::function<void()> &actions)
{
    bool stillOpen = false;
    // Queued before exec(), so it fires once the dialog's event loop turns. Capturing by reference
    // is sound because exec() does not return until the dialog has ended. A failed check inside
    // the actions leaves only their lambda, and the test for a running dialog below still ends the
    // run.
    QTimer::singleShot(0, &dialog, [&] {
        actions();
        if (dialog.isRunning()) {
            stillOpen = true;
            // The -1 marks an end forced from here; browsing() tells it apart from the 0 of a
            // browser closed by its own keys.
            dialog.done(-1);
        }
    });
    dialog.exec();
    return !stillOpen;
}

// Runs the action on the first shown window of type T once it is open (a
// popup or browser started from inside another run). A window the action
// leaves open (a check failed half-way) is closed, so that the run returns.
// Gives up after a while.
template<class T>
void whenOpen(const std::function<void(T *)> &action)
{
    // On the heap because this function returns before the window exists. Call it ahead of the key
    // that opens the window: sendKey() blocks while that window runs, so only a timer can reach
    // it.
    auto *poll = new QTimer;
    // Shared, because the lambda holds its captures by value and could not change a plain counter.
    auto tries = std::make_shared<int>(0);
    poll->setInterval(5);
    // Copies the action too, as the caller's std::function may be a temporary. What the action
    // itself captures by reference must live until it has run or the polling has stopped.
    QObject::connect(poll, &QTimer::timeout, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<T *>(w); window && window->isVisible()) {
                // Stopped before the action runs: browse() spins the event loop while it waits,
                // and a live timer would find the same window and start the action a second time.
                poll->stop();
                poll->deleteLater();
                action(window);
                if (window->isVisible())
                    window->done(-1);
                return;
            }
        }
        // 400 tries at 5 ms make about two seconds. The action is then never run, and the values a
        // test collects in it keep their starting content, which fails the later comparison.
        if (++*tries > 400) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

// Browser steps: "NAME" moves to the row and presses the select key,
// "left:NAME" moves there and presses the left soft key, "right" and "red".
void browse(PathBrowser &browser, const QStringList &steps)
{
    // The event loop runs here until the window is active, so the first key does not arrive at a
    // window still being shown.
    QVERIFY(QTest::qWaitForWindowActive(&browser));
    for (const QString &step : steps) {
        // Once a step has closed the browser the remaining ones are dropped, so a list of steps
        // may not count on keys after the close.
        if (!browser.isRunning())
            return;
        if (step == QLatin1String("right")) {
            sendKey(browser.list(), PhoneKey::SoftRight);
        } else if (step == QLatin1String("red")) {
            sendKey(browser.list(), PhoneKey::Red);
        } else if (step.startsWith(QLatin1String("left:"))) {
            // Cuts off the five characters of "left:", so "left:mmca1" looks for the row "mmca1".
            moveTo(browser.list(), step.mid(5));
            sendKey(browser.list(), PhoneKey::SoftLeft);
        } else {
            moveTo(browser.list(), step);
            sendKey(browser.list(), PhoneKey::Center);
        }
    }
}

} // namespace

// Qt Test runs the private slots in turn and calls a test once for each row of its _data slot.
// Each test builds a Phone of its own, so no settings or files pass from one to the next.
class TstWall : public QObject
{
    Q_OBJECT
private slots:
    void listing_data();
    void listing();
    void rowIcons();
    void browsing_data();
    void browsing();
    void upStopsAtThePhoneRoot();

    void rows_data();
    void rows();
    void typePopup_data();
    void typePopup();
    void interval_data();
    void interval();
    void skinList();
    void folderJourney();
};

// ------------------------------------------------------------------ browsers

void TstWall::listing_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("rows");
    // These are the folders a freshly built Phone has under its root. A test file or folder added
    // at the top changes this list.
    QTest::newRow("top has no up row") << "/" << "/" << QStringList{"app", "ezxlocal", "mmc", "theme"};
    QTest::newRow("empty text is the top") << "" << "/" << QStringList{"app", "ezxlocal", "mmc", "theme"};
    // Plain order goes by character code: "." before "B" before "a". Folders and files are sorted
    // apart, so ".nomedia" follows "a".
    QTest::newRow("folders first, each in plain order, hidden included")
        << "/mmc/mmca1/Pics" << "/mmc/mmca1/Pics"
        << QStringList{"..", ".thumbs", "B", "a", ".nomedia", "Zeta.png", "alpha.gif"};
    // The path is kept as given and the list is quite empty, without even an up row; the browser
    // does not fall back to the parent folder.
    QTest::newRow("a file entered as a folder") << "/mmc/notes.txt" << "/mmc/notes.txt"
                                                << QStringList{};
    QTest::newRow("missing folder") << "/gone" << "/gone" << QStringList{};
}

void TstWall::listing()
{
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QFETCH(QStringList, rows);
    Phone phone;
    ZBrowser2 browser(phone.context(), folder);
    QCOMPARE(browser.currentPath(), shown);
    QCOMPARE(rowTexts(browser.list()), rows);
    // An empty list has no current row, which reads as -1; otherwise the first row is selected.
    QCOMPARE(browser.list()->currentItem(), rows.isEmpty() ? -1 : 0);
    QCOMPARE(browser.getMainWidgetTitle(), QStringLiteral("Choose"));
}

void TstWall::rowIcons()
{
    Phone phone;
    ZBrowser3 browser(phone.context(), "/mmc/mmca1/Pics");
    // One up row, three folders and three files. By the order checked in listing(), row 0 is "..",
    // row 1 is ".thumbs" and row 5 is "Zeta.png".
    QCOMPARE(browser.list()->count(), 7);
    // Up, folder and file rows each carry their theme icon, no taller than 19.
    for (int row : {0, 1, 5}) {
        const QPixmap icon = browser.list()->item(row)->pixmap(0);
        QVERIFY2(!icon.isNull(), qPrintable(browser.list()->text(row)));
        QCOMPARE(icon.size(), QSize(19, 19));
    }
}

void TstWall::browsing_data()
{
    QTest::addColumn<bool>("files");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("wallpath");
    QTest::addColumn<QString>("animation");
    const QString none = "<none>";
    QTest::newRow("entering from the top: //mmc is /mmc")
        << false << "/" << QStringList{"mmc"} << false << "/mmc" << none << none;
    QTest::newRow("up from /mmc is the top")
        << false << "/mmc" << QStringList{".."} << false << "/" << none << none;
    // The left key takes the marked row without entering it: the browser still shows /mmc while
    // /mmc/mmca1 is stored.
    QTest::newRow("left key stores the folder")
        << false << "/" << QStringList{"mmc", "left:mmca1"} << true << "/mmc" << "/mmc/mmca1" << none;
    // The up row's text is appended as it stands. The stored path is not shortened to /mmc.
    QTest::newRow("left key on the up row stores it with /..")
        << false << "/mmc/mmca1" << QStringList{"left:.."} << true << "/mmc/mmca1"
        << "/mmc/mmca1/.." << none;
    QTest::newRow("left key on a file stores the file")
        << false << "/mmc" << QStringList{"left:notes.txt"} << true << "/mmc" << "/mmc/notes.txt"
        << none;
    // With no row left to act on, the keys still have to reach the browser, or the user could not
    // get out.
    QTest::newRow("select on a file: an empty list, the right key still closes")
        << false << "/mmc" << QStringList{"notes.txt", "right"} << true << "/mmc/notes.txt" << none
        << none;
    QTest::newRow("red key closes")
        << false << "/" << QStringList{"mmc", "red"} << true << "/mmc" << none << none;
    QTest::newRow("file browser stores any regular file")
        << true << "/" << QStringList{"mmc", "notes.txt"} << true << "/mmc" << none
        << "/mmc/notes.txt";
    QTest::newRow("file browser, left key on a hidden file")
        << true << "/mmc/mmca1/Pics" << QStringList{"left:.nomedia"} << true << "/mmc/mmca1/Pics"
        << none << "/mmc/mmca1/Pics/.nomedia";
    // Here the left key enters a folder instead of storing it. The path goes /mmc, /mmc/mmca1,
    // /mmc/mmca1/Pics and back up twice to /mmc, with nothing stored and the browser still open.
    QTest::newRow("file browser enters folders and goes up with either key")
        << true << "/mmc" << QStringList{"mmca1", "left:Pics", "left:..", ".."} << false << "/mmc"
        << none << none;
    QTest::newRow("file browser, right key stores nothing")
        << true << "/mmc" << QStringList{"right"} << true << "/mmc" << none << none;
}

void TstWall::browsing()
{
    QFETCH(bool, files);
    QFETCH(QString, start);
    QFETCH(QStringList, steps);
    QFETCH(bool, closed);
    QFETCH(QString, shown);
    QFETCH(QString, wallpath);
    QFETCH(QString, animation);
    Phone phone;
    std::unique_ptr<PathBrowser> browser;
    if (files)
        browser = std::make_unique<ZBrowser3>(phone.context(), start);
    else
        browser = std::make_unique<ZBrowser2>(phone.context(), start);
    // The steps run inside the browser's own loop. Rows with closed set to false expect runModal()
    // to end the run, hence the result -1 on the next line.
    QCOMPARE(runModal(*browser, [&] { browse(*browser, steps); }), closed);
    QCOMPARE(browser->result(), closed ? 0 : -1);
    QCOMPARE(browser->currentPath(), shown);
    QCOMPARE(phone.stored("Wallpath"), wallpath);
    QCOMPARE(phone.stored("AnimationImage"), animation);
}

void TstWall::upStopsAtThePhoneRoot()
{
    // The second text climbs two levels above the top: one ".." undoes /mmc and two are left over.
    // Finding "theme" proves that the phone's top is listed and not a folder of the host.
    Phone phone;
    // However a folder text climbs, it lists inside the phone.
    for (const QString &folder : {QStringLiteral("/.."), QStringLiteral("/mmc/../../..")}) {
        ZBrowser2 browser(phone.context(), folder);
        QVERIFY2(browser.list()->count() > 0, qPrintable(folder));
        QVERIFY2(rowTexts(browser.list()).contains("theme"), qPrintable(folder));
    }
}

// --------------------------------------------------------------------- ZWall

void TstWall::rows_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("no type: the theme's wallpaper alone") << QByteArray() << QStringList{"Type / Theme"};
    QTest::newRow("slideshow with its defaults")
        << QByteArray("Walltype = Wallchanger\n")
        << QStringList{"Type / Slideshow", "Folder / /mmc/mmca1/Images", "Every / 5 minutes"};
    // The editor shows stored values untouched: the ".." stays in the path and 999 is not cut to
    // the picker's top of 300.
    QTest::newRow("slideshow as stored")
        << QByteArray("Walltype = Wallchanger\nWallpath = /mmc/x/..\nWallinterval = 999\n")
        << QStringList{"Type / Slideshow", "Folder / /mmc/x/..", "Every / 999 minutes"};
    QTest::newRow("animation without a file")
        << QByteArray("Walltype = Animate\n") << QStringList{"Type / Animation", "File / "};
    QTest::newRow("animation shows the file name")
        << QByteArray("Walltype = Animate\nAnimationImage = /mmc/a/wave.gif\n")
        << QStringList{"Type / Animation", "File / wave.gif"};
    // Skin 03 has Wallchanger = Yes in rows(), which adds the folder and interval rows below the
    // skin row.
    QTest::newRow("skin that runs a slideshow")
        << QByteArray("Walltype = Wallclock\nWallclockSelected = 03\nWallpath = /p\n")
        << QStringList{"Type / Clock skin", "Skin / 03", "Folder / /p", "Every / 5 minutes"};
    QTest::newRow("skin without a slideshow")
        << QByteArray("Walltype = Wallclock\nWallclockSelected = 02\n")
        << QStringList{"Type / Clock skin", "Skin / 02"};
    QTest::newRow("skin without settings") << QByteArray("Walltype = Wallclock\nWallclockSelected = 09\n")
                                           << QStringList{"Type / Clock skin", "Skin / 09"};
    // With no WallclockSelected the settings of skin 01 are used, and rows() gives it Wallchanger
    // = Yes. The skin row itself stays empty.
    QTest::newRow("no skin chosen: 01 decides, none shown")
        << QByteArray("Walltype = Wallclock\n")
        << QStringList{"Type / Clock skin", "Skin / ", "Folder / /mmc/mmca1/Images",
                       "Every / 5 minutes"};
    // As the desktop reads them: the theme's wallpaper, or the mode named in any case.
    QTest::newRow("unknown type") << QByteArray("Walltype = Sparkle\n") << QStringList{"Type / Theme"};
    QTest::newRow("empty type") << QByteArray("Walltype =\n") << QStringList{"Type / Theme"};
    QTest::newRow("type in lower case")
        << QByteArray("Walltype = wallclock\nWallclockSelected = 02\n")
        << QStringList{"Type / Clock skin", "Skin / 02"};
}

void TstWall::rows()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, rows);
    Phone phone;
    // The three skins must be there before the ZWall is built, since its rows are compared without
    // running it. Skin 09 is left out so that one row meets a skin without settings.
    phone.addSkin("01", "[SCREEN]\nWallchanger = Yes\n");
    phone.addSkin("02", "[SCREEN]\nWallchanger = No\n");
    phone.addSkin("03", "[SCREEN]\nWallchanger = Yes\n");
    phone.setSettings(settings);
    ZWall wall(phone.context());
    QCOMPARE(rowTexts(wall.list()), rows);
    QCOMPARE(wall.getMainWidgetTitle(), QStringLiteral("Wallpaper"));
    QCOMPARE(wall.list()->currentItem(), 0);
}

void TstWall::typePopup_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("choice"); // row to choose; -1 cancels, -2 accepts with none marked
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("rowCount");
    QTest::newRow("slideshow") << QByteArray() << 1 << "Wallchanger" << 3;
    // Two rows, Type and Skin: no skin is chosen, so 01 decides, and typePopup() gives it
    // Wallchanger = No.
    QTest::newRow("clock skin") << QByteArray("Walltype = Animate\n") << 2 << "Wallclock" << 2;
    QTest::newRow("theme") << QByteArray("Walltype = Wallchanger\n") << 0 << "Default" << 1;
    QTest::newRow("cancelled") << QByteArray("Walltype = Animate\n") << -1 << "Animate" << 2;
    QTest::newRow("accepted with no row marked") << QByteArray("Walltype = Animate\n") << -2
                                                 << "Animate" << 2;
}

void TstWall::typePopup()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, choice);
    QFETCH(QString, stored);
    QFETCH(int, rowCount);
    Phone phone;
    phone.addSkin("01", "[SCREEN]\nWallchanger = No\n");
    phone.setSettings(settings);
    ZWall wall(phone.context());
    QStringList offered;
    QString title;
    // No possible index, so a popup that never opened cannot pass for one with nothing
    // preselected, which is -1.
    int preselected = -99;
    QVERIFY(runModal(wall, [&] {
        // Set up before the key press further down, which does not return until the popup has
        // closed.
        whenOpen<ZSingleSelectDlg>([&](ZSingleSelectDlg *popup) {
            offered = rowTexts(popup->getListBox());
            title = popup->title();
            preselected = popup->getCheckedItemIndex();
            if (choice == -1) {
                sendKey(popup->getListBox(), PhoneKey::SoftRight);
            } else if (choice == -2) {
                popup->done(ZPopup::Accepted);
            } else {
                // The highlight starts on the first row, so choice is the number of Down presses:
                // 2 reaches "Clock skin".
                for (int i = 0; i < choice; ++i)
                    sendKey(popup->getListBox(), PhoneKey::Down);
                sendKey(popup->getListBox(), PhoneKey::Center);
            }
        });
        sendKey(wall.list(), PhoneKey::Center);
        // The popup is closed by now, so this counts the rows rebuilt for the new type, or the old
        // ones after a cancel.
        QCOMPARE(wall.list()->count(), rowCount);
        QCOMPARE(wall.list()->currentItem(), 0);
        // The editor has to close by its own key; otherwise runModal() returns false and the
        // QVERIFY around it fails.
        sendKey(wall.list(), PhoneKey::Back);
    }));
    // Animation is kept when stored but never offered; nothing is preselected.
    QCOMPARE(offered, (QStringList{"Theme", "Slideshow", "Clock skin"}));
    QCOMPARE(title, QStringLiteral("Type"));
    QCOMPARE(preselected, -1);
    QCOMPARE(phone.stored("Walltype"), stored);
}

void TstWall::interval_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QList<int>>("keys");
    // The value before it is fitted to the bounds; interval() clamps it itself, so 999 is expected
    // to open at 300.
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("stored");
    // Index of the "Every" row: 2 after Type and Folder, 3 when a Skin row comes in between.
    QTest::addColumn<int>("row");
    const QByteArray changer = "Walltype = Wallchanger\n";
    const QByteArray skin = "Walltype = Wallclock\n";
    QTest::newRow("one more") << changer + "Wallinterval = 7\n"
                              << QList<int>{PhoneKey::Up, PhoneKey::Center} << 7 << "8" << 2;
    // Confirming without a change still writes the default, so the key goes from missing to "5".
    QTest::newRow("missing starts at 5") << QByteArray(changer)
                                         << QList<int>{PhoneKey::Center} << 5 << "5" << 2;
    QTest::newRow("stored above the top confirms 300")
        << changer + "Wallinterval = 999\n" << QList<int>{PhoneKey::SoftLeft} << 999 << "300" << 2;
    // The keys type 5, 0, 0. As 500 is above the top, 300 is stored.
    QTest::newRow("typed past the top gives 300")
        << changer + "Wallinterval = 7\n"
        << QList<int>{PhoneKey::Digit0 + 5, PhoneKey::Digit0, PhoneKey::Digit0, PhoneKey::Center}
        << 7 << "300" << 2;
    QTest::newRow("cannot go under 1") << changer + "Wallinterval = 1\n"
                                       << QList<int>{PhoneKey::Down, PhoneKey::Center} << 1 << "1"
                                       << 2;
    QTest::newRow("cancelled writes nothing")
        << changer + "Wallinterval = 7\n" << QList<int>{PhoneKey::Up, PhoneKey::SoftRight} << 7
        << "7" << 2;
    // No skin is named, so skin 01 decides; interval() gives it a slideshow, and Down takes 12 to
    // 11.
    QTest::newRow("skin's slideshow, row 3") << skin + "Wallinterval = 12\n"
                                             << QList<int>{PhoneKey::Down, PhoneKey::Center} << 12
                                             << "11" << 3;
}

void TstWall::interval()
{
    QFETCH(QByteArray, settings);
    QFETCH(QList<int>, keys);
    QFETCH(int, start);
    QFETCH(QString, stored);
    QFETCH(int, row);
    Phone phone;
    phone.addSkin("01", "[SCREEN]\nWallchanger = Yes\n");
    phone.setSettings(settings);
    ZWall wall(phone.context());
    QStringList picker;
    QVERIFY(runModal(wall, [&] {
        whenOpen<ZNumPickerDlg>([&](ZNumPickerDlg *dialog) {
            ZNumModule *module = dialog->getNumModule();
            // Collected in the order of the comparison after the run: minimum, maximum, starting
            // value, title, unit. Read before any key is sent, as the keys change the value and
            // close the picker.
            picker << QString::number(module->minValue()) << QString::number(module->maxValue())
                   << QString::number(module->getValue()) << dialog->title()
                   << module->label()->text();
            for (int key : keys)
                sendKey(module, key);
        });
        wall.list()->setCurrentItem(row);
        sendKey(wall.list(), PhoneKey::Center);
        QCOMPARE(wall.list()->currentItem(), row);
        // value(1) gives an empty text when a row has no second part, so a missing value fails the
        // check instead of reading out of range.
        QCOMPARE(wall.list()->item(row)->textLines().value(1), stored + " minutes");
        sendKey(wall.list(), PhoneKey::Red);
    }));
    // Bounds 1 .. 300; a stored value outside them starts at the nearest.
    QCOMPARE(picker, (QStringList{"1", "300", QString::number(qBound(1, start, 300)), "Every",
                                  "minutes"}));
    QCOMPARE(phone.stored("Wallinterval"), stored);
}

void TstWall::skinList()
{
    Phone phone;
    phone.addSkin("01", "[SCREEN]\nWallchanger = No\n");
    // A hidden name that sorts ahead of "01" and "b-skin", so the popup's first row differs from
    // the stored skin.
    phone.addSkin(".night", "[SCREEN]\nWallchanger = Yes\n");
    phone.addSkin("b-skin", "");
    // A plain file beside the skin folders; it must not be offered.
    writeFile(phone.appDir() + "screen/readme.txt", "not a skin");
    phone.setSettings("Walltype = Wallclock\nWallclockSelected = 01\n");
    ZWall wall(phone.context());
    QStringList offered;
    QVERIFY(runModal(wall, [&] {
        whenOpen<ZSingleSelectDlg>([&](ZSingleSelectDlg *popup) {
            // The title goes in as the last entry, so one comparison covers rows and title. The
            // select key then takes the first row, ".night".
            offered = rowTexts(popup->getListBox()) << popup->title();
            sendKey(popup->getListBox(), PhoneKey::Center);
        });
        wall.list()->setCurrentItem(1);
        sendKey(wall.list(), PhoneKey::Center);
        // The hidden skin runs a slideshow: its rows appear.
        QCOMPARE(rowTexts(wall.list()), (QStringList{"Type / Clock skin", "Skin / .night",
                                                     "Folder / /mmc/mmca1/Images",
                                                     "Every / 5 minutes"}));
        QCOMPARE(wall.list()->currentItem(), 1);

        // Without a screen folder the row does nothing.
        QVERIFY(QDir(phone.appDir() + "screen").removeRecursively());
        sendKey(wall.list(), PhoneKey::Center);
        QCOMPARE(wall.list()->count(), 4);
        sendKey(wall.list(), PhoneKey::Back);
    }));
    QCOMPARE(offered, (QStringList{".night", "01", "b-skin", "Skin"}));
    QCOMPARE(phone.stored("WallclockSelected"), QStringLiteral(".night"));
}

void TstWall::folderJourney()
{
    Phone phone;
    // The constructor makes no Images folder. The browser is expected to start at "/" all the
    // same, not at the stored path.
    phone.setSettings("Walltype = Wallchanger\nWallpath = /mmc/mmca1/Images\n");
    ZWall wall(phone.context());
    QStringList seen;
    QVERIFY(runModal(wall, [&] {
        whenOpen<ZBrowser2>([&](ZBrowser2 *browser) {
            seen << browser->currentPath();
            // Goes down two levels and takes Pics with the left key, which closes the browser; the
            // "0" recorded next says it is no longer running.
            browse(*browser, {"mmc", "mmca1", "left:Pics"});
            seen << QString::number(browser->isRunning());
        });
        wall.list()->setCurrentItem(1);
        sendKey(wall.list(), PhoneKey::Center);
        // The stored folder must show up in the same row, with the selection still on it.
        QCOMPARE(wall.list()->currentItem(), 1);
        QCOMPARE(wall.list()->item(1)->textLines().value(1), QStringLiteral("/mmc/mmca1/Pics"));
        // The editor has the keys again.
        sendKey(wall.list(), PhoneKey::Down);
        QCOMPARE(wall.list()->currentItem(), 2);
        sendKey(wall.list(), PhoneKey::Red);
    }));
    QCOMPARE(seen, (QStringList{"/", "0"}));
    QCOMPARE(phone.stored("Wallpath"), QStringLiteral("/mmc/mmca1/Pics"));
}

// Supplies main() for this one test class. The class has Q_OBJECT in a source file, so the moc
// file must be included below it.
QTEST_MAIN(TstWall)
#include "tst_wall.moc"
