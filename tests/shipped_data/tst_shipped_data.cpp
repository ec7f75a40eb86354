/*
 * Checks the shipped data files against the code that reads them: registries, menu tree, theme
 * icons, clock pictures, the current track and the translations. Most cases are table driven: a
 * _data slot fills rows, from a fixed table or from the shipped files themselves, and the slot of
 * the same name checks one row through the program's own readers or QImage. The phone root is
 * shared state: initTestCase() points it at the demo phone, and Snapshot moves it to a temporary
 * directory just long enough to build a registry snapshot, then puts it back.
 */
#include "TestFiles.h"

#include "menu/ApplicationRegistry.h"
#include "menu/MenuTree.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/store/ZConfig.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Data = QStringLiteral(LUMORA_SOURCE_DIR "/data");
// Built from Data, so it has to stay below it: globals of one source file are initialised in the
// order they are written.
const QString Phone = Data + QLatin1String("/demo-phone");

// Visible screen between the 20 px header and the 30 px soft-key bar.
const QRect Visible(0, 20, 240, 270);

// Where an icon value of the settings or the registry points on the demo
// phone (the phone root of every case): a theme icon by name, or a file.
QString iconFile(const QString &value)
{
    // The slash alone decides: "camera_std" is looked up in the theme, while a value such as
    // "/a/b.png" is taken as a path below the current phone root.
    if (!value.contains(QLatin1Char('/')))
        return RES_ICON_Reader::iconPath(value);
    return PhoneRoot::path(value);
}

// The registry snapshot, made by the desktop's own code from the demo phone's
// registries copied into a private phone root (the snapshot is written there).
class Snapshot
{
public:
    // Copies the registries, switches the root, builds the snapshot, notes its path and switches
    // back. The order matters, because makeSnapshot() and registryFile() have to run while the
    // private root is set.
    Snapshot()
    {
        // Each source path is appended to both roots, so the copy keeps the phone's layout. A file
        // that cannot be opened is skipped here; registryFilesEndInNewline() is the case that
        // reports it.
        for (const QString &source : ApplicationRegistry::sourcePaths()) {
            QFile in(Phone + source);
            if (in.open(QIODevice::ReadOnly))
                TestFiles::writeFile(m_root.path() + source, in.readAll());
        }
        // A new temporary directory is empty and the copies create only what their own paths need,
        // so tmp is made before the snapshot is.
        QDir(m_root.path()).mkpath(QStringLiteral("tmp"));
        PhoneRoot::setRoot(m_root.path());
        ApplicationRegistry::makeSnapshot();
        m_path = Settings::registryFile();
        // Goes back to the demo phone by name, not to whatever root was set before. Cases call
        // iconFile() and MenuTree::treeFile() after building a Snapshot and expect the demo phone
        // there.
        PhoneRoot::setRoot(Phone);
    }
    QString path() const { return m_path; }

private:
    // Deletes its directory when the Snapshot is destroyed, so path() names an existing file only
    // while the object lives. Cases therefore keep it in a named local until they have finished
    // reading.
    QTemporaryDir m_root;
    QString m_path;
};

} // namespace

// Qt Test finds the cases through the private slots and pairs each with the slot of the same name
// plus _data. The column names and types given there must match the QFETCH lines, or the fetch
// fails at run time, not at compile time.
class TstShippedData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registryFilesEndInNewline_data();
    void registryFilesEndInNewline();
    void launchersPointToRegistry_data();
    void launchersPointToRegistry();
    void menuTreeEntriesResolve_data();
    void menuTreeEntriesResolve();
    void themeHasNamedIcons_data();
    void themeHasNamedIcons();
    void skinHasEveryPicture_data();
    void skinHasEveryPicture();
    void skinPicturesStayOnScreen_data();
    void skinPicturesStayOnScreen();
    void desktopPicturesFitTheBar_data();
    void desktopPicturesFitTheBar();
    void placeholderIsTransparent();
    void handsPointToTwelve_data();
    void handsPointToTwelve();
    void currentTrackExists();
    void demoNamesAreTranslated_data();
    void demoNamesAreTranslated();
};

// The demo phone is the phone of every case; nothing here writes to it.
void TstShippedData::initTestCase()
{
    // Runs before the first data slot, so menuTreeEntriesResolve_data() can already ask for the
    // tree file.
    PhoneRoot::setRoot(Phone);
}

void TstShippedData::registryFilesEndInNewline_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : ApplicationRegistry::sourcePaths())
        QTest::newRow(qPrintable(file)) << file;
}

// Concatenated by "cat": a file without a final newline would glue its last
// value to the next file's first group header.
void TstShippedData::registryFilesEndInNewline()
{
    QFETCH(QString, file);
    QFile in(Phone + file);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(file));
    const QByteArray bytes = in.readAll();
    // An empty file would fail the next check too; testing it separately tells an empty registry
    // from one that lacks its last newline.
    QVERIFY(!bytes.isEmpty());
    QVERIFY(bytes.endsWith('\n'));
}

void TstShippedData::launchersPointToRegistry_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("slot");
    const ZConfig settings(Data + QLatin1String("/ezxlumobackup.cfg"), false);
    const int programs = settings.readNumEntry(QStringLiteral("AM"), QStringLiteral("Icons"), 0);
    // A failed check in a data slot returns at once, so a missing "Icons" value, read as 0, is
    // reported here instead of leaving the icon bar without rows.
    QVERIFY(programs >= 5);
    // Slots count from 1. With "Icons" at 6 this adds PROGRAMS 1 to 6, and the eight buttons
    // follow whatever that number is.
    for (int n = 1; n <= programs; ++n)
        QTest::addRow("PROGRAMS %d", n) << QStringLiteral("PROGRAMS") << n;
    for (int n = 1; n <= 8; ++n)
        QTest::addRow("BUTTONS %d", n) << QStringLiteral("BUTTONS") << n;
}

void TstShippedData::launchersPointToRegistry()
{
    QFETCH(QString, group);
    QFETCH(int, slot);
    const ZConfig settings(Data + QLatin1String("/ezxlumobackup.cfg"), false);
    const QString exec = settings.readEntry(group, QStringLiteral("Exec%1").arg(slot));
    const QString name = settings.readEntry(group, QStringLiteral("Program%1").arg(slot));
    const QString icon = settings.readEntry(group, QStringLiteral("Icon%1").arg(slot));
    // The launcher stores the registry id in braces. The check comes first because the id is later
    // cut out by position: "{abc}" has 5 characters, so mid(1, 3) gives "abc".
    QVERIFY2(exec.startsWith(QLatin1Char('{')) && exec.endsWith(QLatin1Char('}')), qPrintable(exec));

    const Snapshot snapshot;
    const ZConfig registry(snapshot.path(), false);
    const QString id = exec.mid(1, exec.size() - 2);
    // The settings keep their own copy of the program's name, which has to equal the registry's
    // exactly. An unknown id also shows up here, as it has no such name.
    QCOMPARE(registry.readEntry(id, QStringLiteral("Name")), name);
    const QString type = registry.readEntry(id, QStringLiteral("Type"));
    // Type "1", which menuTreeEntriesResolve() treats as a folder, is refused for a launcher.
    QVERIFY2(type == QLatin1String("2") || type == QLatin1String("4"), qPrintable(type));
    if (type == QLatin1String("4"))
        QVERIFY(!registry.readEntry(id, QStringLiteral("Action")).isEmpty());
    QVERIFY2(!QImage(iconFile(icon)).isNull(), qPrintable(icon));
}

void TstShippedData::menuTreeEntriesResolve_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("id");
    const ZConfig tree(MenuTree::treeFile(), false);
    QStringList folders;
    tree.getGroupsKeyList(folders);
    // Without the root group the loop below could still make rows for the other folders, so its
    // presence is checked by itself.
    QVERIFY(folders.contains(MenuTree::RootId));
    for (const QString &folder : folders) {
        const QStringList items = tree.readListEntry(folder, QStringLiteral("Items"), QLatin1Char(';'));
        QVERIFY2(!items.isEmpty(), qPrintable(folder));
        // Only the row's label is cut to 8 characters a side; the full folder and id travel in the
        // columns.
        for (const QString &id : items)
            QTest::addRow("%s/%s", qPrintable(folder.left(8)), qPrintable(id.left(8))) << folder << id;
    }
}

// Every listed entry has a name, a picture for the grid and a large picture,
// and every folder entry has its own list.
void TstShippedData::menuTreeEntriesResolve()
{
    QFETCH(QString, folder);
    QFETCH(QString, id);
    const Snapshot snapshot;
    const RegistryEntry entry = ApplicationRegistry(snapshot.path()).entry(id);
    QVERIFY(!entry.name.isEmpty());

    const QString icon = entry.iconSpec();
    QVERIFY(!icon.isEmpty());
    // The large picture's name is derived from the small one's, so renaming an icon in the
    // registry means supplying both pictures.
    const QString big = MenuTree::largePictureName(icon);
    QVERIFY2(!QImage(iconFile(icon)).isNull(), qPrintable(icon));
    QVERIFY2(!QImage(iconFile(big)).isNull(), qPrintable(big));

    // A folder's id is also its group name in the tree. The data slot walks only groups that
    // exist, so a folder entry whose group is absent is caught here and not there.
    if (entry.type == QLatin1String("1")) {
        const ZConfig tree(MenuTree::treeFile(), false);
        QVERIFY(!tree.readEntry(id, QStringLiteral("Items")).isEmpty());
    }
    Q_UNUSED(folder);
}

void TstShippedData::themeHasNamedIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxSide");
    // maxSide is an upper limit for each side, not an exact size: at 16, a 16 x 12 icon passes and
    // a 17 x 10 one fails.
    const struct { const char *name; int maxSide; } icons[] = {
        // The options menu's and the main menu's small icons are made at the
        // size they are shown.
        {"security_std", 16}, {"camera_std", 16}, {"msg_std", 16}, {"netwk_std", 16},
        {"bluetooth_std", 16}, {"settings_std", 16}, {"alarm_clock_std", 16},
        {"notepad_std", 40}, {"media_player_std", 40}, {"analog_clock_face", 120},
        {"mp_prev_unp_nav", 40}, {"mp_play_unp_nav", 40}, {"mp_next_unp_nav", 40},
        {"mp_lft_arrw_p_nav", 14}, {"mp_rt_arrw_p_nav", 14}, {"mp_up_arrw_p_nav", 14},
        {"mp_dwn_arrw_p_nav", 14}, {"left_nav_icon_std", 7}, {"right_nav_icon_std", 7},
        {"alert_pop", 24}, {"ok_pop", 24}, {"action_required_pop", 24}, {"call_enter_thb", 24},
        {"recnt_missed_call_small", 20}, {"msg_msgemail_unread_small", 20},
        {"alert_ring_idle8", 20}, {"alert_vibrate_idle8", 20}, {"alert_silent_idle8", 20},
        {"alert_ring_n_vib_idle8", 20}, {"alert_vib_then_ring_idle8", 20},
        {"gen_back_to_arrw_thb", 19}, {"fm_folder_small", 19},
        {"msg_receipt_request_small", 19}, {"gen_reorder_arrw_small", 19},
    };
    for (const auto &icon : icons)
        QTest::newRow(icon.name) << QString::fromLatin1(icon.name) << icon.maxSide;
}

void TstShippedData::themeHasNamedIcons()
{
    QFETCH(QString, name);
    QFETCH(int, maxSide);
    const QImage icon(iconFile(name));
    QVERIFY2(!icon.isNull(), qPrintable(name));
    QVERIFY(icon.width() <= maxSide && icon.height() <= maxSide);
}

void TstShippedData::skinHasEveryPicture_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // The digit skin takes hour and minute digits from hour/ and the day of
    // the month from day/; the binary one has a picture per value.
    QTest::newRow("01 digits") << "01" << "hour" << 0 << 9;
    QTest::newRow("01 day digits") << "01" << "day" << 0 << 9;
    // Weekday and month pictures are numbered from 1, unlike the digits, hours and minutes, which
    // start at 0. Both bounds are inclusive.
    QTest::newRow("01 weekdays") << "01" << "days" << 1 << 7;
    QTest::newRow("01 months") << "01" << "months" << 1 << 12;
    QTest::newRow("02 hours") << "02" << "hour" << 0 << 23;
    QTest::newRow("02 minutes and seconds") << "02" << "min" << 0 << 59;
    QTest::newRow("03 digits") << "03" << "hour" << 0 << 9;
}

void TstShippedData::skinHasEveryPicture()
{
    QFETCH(QString, skin);
    QFETCH(QString, folder);
    QFETCH(int, first);
    QFETCH(int, last);
    const QString dir = Data + QLatin1String("/screen/") + skin;
    const ZConfig settings(dir + QLatin1String("/settings.cfg"), false);
    QVERIFY(!QImage(dir + QLatin1Char('/') + settings.readEntry(QStringLiteral("SCREEN"),
                                                               QStringLiteral("Wallpaper"))).isNull());
    // A default QSize is invalid, so the first picture is not compared but sets the size that the
    // following ones must match.
    QSize size;
    for (int n = first; n <= last; ++n) {
        // Numbers are not padded: the third weekday of skin 01 is days/3.png, not days/03.png.
        const QImage picture(QStringLiteral("%1/%2/%3.png").arg(dir, folder).arg(n));
        QVERIFY2(!picture.isNull(), qPrintable(QStringLiteral("%1/%2").arg(folder).arg(n)));
        // Pictures of one kind share a size, or the clock would jitter.
        if (size.isValid())
            QCOMPARE(picture.size(), size);
        size = picture.size();
    }
}

void TstShippedData::skinPicturesStayOnScreen_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("picture");
    // True where two digits stand side by side, false where one picture shows the whole value.
    QTest::addColumn<bool>("spaced");
    // One picture can stand for its kind, because skinHasEveryPicture() already holds the pictures
    // of each folder used here to one size.
    QTest::newRow("01 hour") << "01" << "HOUR" << "hour/0.png" << true;
    QTest::newRow("01 minute") << "01" << "MIN" << "hour/0.png" << true;
    QTest::newRow("01 weekday") << "01" << "DAYOFWEEK" << "days/3.png" << false;
    QTest::newRow("01 day") << "01" << "DATE" << "day/0.png" << true;
    QTest::newRow("01 month") << "01" << "MONTH" << "months/9.png" << false;
    QTest::newRow("02 hour") << "02" << "HOUR" << "hour/23.png" << false;
    QTest::newRow("02 minute") << "02" << "MIN" << "min/59.png" << false;
    QTest::newRow("02 second") << "02" << "SEC" << "min/59.png" << false;
    QTest::newRow("03 hour") << "03" << "HOUR" << "hour/0.png" << true;
    QTest::newRow("03 minute") << "03" << "MIN" << "hour/0.png" << true;
}

// Skin picture coordinates count from the top of the screen.
void TstShippedData::skinPicturesStayOnScreen()
{
    QFETCH(QString, skin);
    QFETCH(QString, group);
    QFETCH(QString, picture);
    QFETCH(bool, spaced);
    const QString dir = Data + QLatin1String("/screen/") + skin;
    const ZConfig settings(dir + QLatin1String("/settings.cfg"), false);
    const QImage image(dir + QLatin1Char('/') + picture);
    QVERIFY(!image.isNull());
    // A missing key falls back to 20, so the position is tested even when the skin leaves it out.
    const int left = settings.readNumEntry(group, QStringLiteral("Left"), 20);
    const int top = settings.readNumEntry(group, QStringLiteral("Top"), 20);
    QRect rect(QPoint(left, top), image.size());
    if (spaced) {
        // "Space" runs from the left edge of the first digit to the left edge of the second; it is
        // not the gap between them. With Left 20, a 30 px wide digit and Space 35, the digits
        // cover x 20 to 49 and 55 to 84, and the united rectangle is 65 px wide.
        const int space = settings.readNumEntry(group, QStringLiteral("Space"), 5);
        QVERIFY2(space >= image.width(), "the second digit would cover the first");
        rect = rect.united(rect.translated(space, 0));
    }
    // The visible rows are 20 to 289. A 40 px tall picture fits with Top at 250, its last row
    // being 289, and fails at 251.
    QVERIFY2(Visible.contains(rect), qPrintable(QStringLiteral("%1 at %2,%3").arg(group).arg(left).arg(top)));
}

void TstShippedData::desktopPicturesFitTheBar_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    // Up/down: 240 wide, from 10 px above the 30 px icons to 10 px below.
    QTest::newRow("up") << "base/up.png" << QSize(240, 50);
    QTest::newRow("down") << "base/down.png" << QSize(240, 50);
    // Left/right are scaled to 60 x (320 - 30 - 20); drawn at that size already.
    QTest::newRow("left") << "base/left.png" << QSize(60, 270);
    QTest::newRow("right") << "base/right.png" << QSize(60, 270);
    QTest::newRow("binary skin's own base") << "screen/02/base.png" << QSize(240, 50);
}

void TstShippedData::desktopPicturesFitTheBar()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QImage image(Data + QLatin1Char('/') + file);
    // A picture that cannot be loaded has size 0 x 0, so this comparison also catches a missing
    // file.
    QCOMPARE(image.size(), size);
    QVERIFY2(image.hasAlphaChannel(), "the base must let the wallpaper through");
}

void TstShippedData::placeholderIsTransparent()
{
    const QImage image = QImage(Data + QLatin1String("/null.png")).convertToFormat(QImage::Format_ARGB32);
    // The size comes first: it stops a file that failed to load before pixel(0, 0) is read from a
    // null image.
    QCOMPARE(image.size(), QSize(1, 1));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TstShippedData::handsPointToTwelve_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("face");
    QTest::newRow("hour") << "hhand.png" << "demo-phone/usr/theme/Ocean/analog_clock_face.png";
    QTest::newRow("minute") << "mhand.png" << "demo-phone/usr/theme/Ocean/analog_clock_face.png";
    QTest::newRow("01 hour") << "screen/01/hhand.png" << "screen/01/face.png";
    QTest::newRow("01 minute") << "screen/01/mhand.png" << "screen/01/face.png";
}

// The desktop turns a hand about the centre of its picture, clockwise from
// 12: the ink must lie mostly above the centre and the hand must fit the face.
void TstShippedData::handsPointToTwelve()
{
    QFETCH(QString, file);
    QFETCH(QString, face);
    // Converted so that qAlpha() has a real alpha value for each pixel. A picture without
    // transparency becomes opaque all over, which fails the weight test below.
    const QImage hand = QImage(Data + QLatin1Char('/') + file).convertToFormat(QImage::Format_ARGB32);
    const QImage dial(Data + QLatin1Char('/') + face);
    QVERIFY(!hand.isNull() && !dial.isNull());
    QVERIFY(hand.height() > hand.width());
    // At a quarter past, the hand lies flat and its height spans the face's width, hence the
    // comparison with the shorter side of the dial.
    QVERIFY(hand.height() <= qMin(dial.width(), dial.height()));
    // Ink is summed as alpha, so soft edges count in part. For an odd height the middle row counts
    // as below: with 5 rows, 0 and 1 are above and 2 to 4 below. A sum of 9000 above passes with
    // 4000 below and fails with 4500.
    qint64 above = 0, below = 0;
    for (int y = 0; y < hand.height(); ++y) {
        for (int x = 0; x < hand.width(); ++x)
            (y < hand.height() / 2 ? above : below) += qAlpha(hand.pixel(x, y));
    }
    QVERIFY2(above > 2 * below, qPrintable(QStringLiteral("%1 vs %2").arg(above).arg(below)));
    // Symmetric left to right, so the turn keeps it on its pivot.
    for (int y = 0; y < hand.height(); ++y) {
        // Compares each pixel with its mirror image: at width 5, column 0 with 4 and 1 with 3,
        // while the middle column has no partner. Alpha may differ by up to 39 of 255, which
        // leaves room for uneven soft edges.
        for (int x = 0; x < hand.width() / 2; ++x)
            QVERIFY(qAbs(qAlpha(hand.pixel(x, y)) - qAlpha(hand.pixel(hand.width() - 1 - x, y))) < 40);
    }
}

void TstShippedData::currentTrackExists()
{
    QFile file(Phone + QLatin1String("/tmp/rbcurrent"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Only the first line is read, and trimmed() takes off its line end, which would otherwise
    // become part of the file name.
    QString track = QString::fromUtf8(file.readLine()).trimmed();
    QVERIFY(track.startsWith(QLatin1String("/MMC/")));
    // Swaps the 5 characters of "/MMC/", checked just above, for the card's directory on the
    // phone: "/MMC/a/b.mp3" becomes "/mmc/mmca1/a/b.mp3".
    track.replace(0, 5, QStringLiteral("/mmc/mmca1/"));
    QVERIFY2(QFileInfo(Phone + track).isFile(), qPrintable(track));
    const QString folder = QFileInfo(Phone + track).absolutePath();
    QVERIFY(!QImage(folder + QLatin1String("/cover.jpg")).isNull());
}

// Starts the cases with a QCoreApplication, so they run without a display. QImage works that way;
// a case using QPixmap or widgets would need another main macro.
QTEST_GUILESS_MAIN(TstShippedData)
// Every name the demo phone shows (its programs and menu folders, and the
// programs its settings put on the icon bar and the buttons) has a
// translation in every language shipped: a demo in Spanish shows no English.
void TstShippedData::demoNamesAreTranslated_data()
{
    QTest::addColumn<QString>("language");
    // The directory listing makes the rows, so a newly added language file is tested without a
    // change here.
    const QStringList languages = QDir(Data + QStringLiteral("/languages")).entryList(QDir::Files);
    QVERIFY(languages.size() >= 2);
    for (const QString &language : languages)
        QTest::newRow(qPrintable(language)) << language;
}

void TstShippedData::demoNamesAreTranslated()
{
    QFETCH(QString, language);
    const Snapshot snapshot;
    QStringList names;
    for (const RegistryEntry &entry : ApplicationRegistry(snapshot.path()).entries())
        names << entry.name;
    const ZConfig backup(Data + QStringLiteral("/ezxlumobackup.cfg"), false);
    // An unused slot yields an empty string, which is dropped below.
    for (const QString &group : {QStringLiteral("PROGRAMS"), QStringLiteral("BUTTONS")}) {
        for (int n = 1; n <= 8; ++n)
            names << backup.readEntry(group, ProgramKey::name(n), QString());
    }
    names.removeAll(QString());
    // A program may be in the registry, on the bar and on a button at once; it needs to be looked
    // up and reported only once.
    names.removeDuplicates();
    // Guards against an empty pass: if the registries yielded nothing, few or no names would be
    // left and the loop below would find nothing missing.
    QVERIFY(names.size() > 20);

    const ZConfig texts(Data + QStringLiteral("/languages/") + language, false);
    // Gathers the untranslated names instead of stopping at the first, so one run lists all that a
    // language lacks.
    QStringList missing;
    for (const QString &name : std::as_const(names)) {
        // The displayed name is itself the key. An absent key and a key with an empty value both
        // count as missing.
        if (texts.readEntry(QStringLiteral("TRANSLATE"), name, QString()).isEmpty())
            missing << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

#include "tst_shipped_data.moc"
