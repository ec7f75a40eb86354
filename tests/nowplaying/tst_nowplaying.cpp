/*
 * Tests how NowPlaying reads the current track, picks its artwork, works out which player is
 * active and sends commands to it. Apart from the path parsing cases, a test builds a Desk, writes
 * a track line and pictures under its temporary phone root, opens bus channels to stand in for
 * running players, calls NowPlaying and compares the widgets and state it changed. The active
 * player is a number shared through NowPlayingState: 0 for none, 1 for the phone's own players, 2
 * for Rockbox. The phone root and the shell runner are set through static calls that outlive a
 * test, so they are put back afterwards.
 */
#include "QCopTestSupport.h"
#include "TestBus.h"

#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/IconBarState.h"
#include "display/NowPlaying.h"
#include "display/NowPlayingState.h"
#include "platform/phone/Clock.h"
#include "platform/files/PhoneRoot.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/ShellRunner.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using QCopTest::BusRecord;
using QCopTest::BusSpy;

namespace {

using TestFiles::writeFile;

// Phone paths, not host paths: they must go through Desk::phonePath before a file is written. This
// folder is what a track line starting with /MMC/Music/Album/ resolves to, so pictures placed here
// belong to the song the tests use.
const QString AlbumFolder = QStringLiteral("/mmc/mmca1/Music/Album/");
// The picture expected for the thumbnail when the album folder holds neither cover.jpg nor
// folder.jpg.
const QString RockboxUser = QStringLiteral("/mmc/mmca1/.system/QTDownLoad/rockbox/rockbox_usr.png");

// The 8x8 size differs from the 30x30 thumbnail and the 60x50 art block, so a size check can tell
// an untouched pixmap from a rescaled one.
QPixmap solid(const QColor &colour)
{
    QPixmap picture(8, 8);
    picture.fill(colour);
    return picture;
}

// JPEG keeps a solid colour only roughly.
bool near(const QPixmap &picture, const QColor &colour)
{
    // A null pixmap has no centre pixel to read, so it counts as a mismatch and the caller's
    // QVERIFY fails cleanly.
    if (picture.isNull())
        return false;
    const QImage image = picture.toImage();
    // The centre is sampled because scaling and compression disturb edges most. Each channel may
    // be off by at most 15, far less than the gap between the test colours: green is (0, 255, 0)
    // and blue (0, 0, 255), so two channels differ by 255.
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return qAbs(c.red() - colour.red()) < 16 && qAbs(c.green() - colour.green()) < 16
        && qAbs(c.blue() - colour.blue()) < 16;
}

// Flattens bus records to "channel message hex" so whole lists can be compared at once. A message
// without data still gets the second separator, which is why expected entries such as
// "EZX/Application/SDL RIGHT " end in a space.
QStringList sent(const QList<BusRecord> &records)
{
    QStringList list;
    for (const BusRecord &r : records)
        list << r.channel + QLatin1Char(' ') + r.message + QLatin1Char(' ')
                    + QString::fromLatin1(r.data.toHex());
    return list;
}

// A complete desktop around one NowPlaying. Member order matters: phone, clock and icons are
// declared before the context built from them, and nowPlaying after the state and widgets it is
// given, so destruction in reverse order removes nowPlaying before what it uses. Tests have one
// Desk alive at a time, because the phone root it sets is shared.
struct Desk
{
    QTemporaryDir root;
    QTemporaryDir app;
    SimulatedPhone phone;
    SetClock clock{QDateTime(QDate(2024, 5, 1), QTime(12, 0))};
    RES_ICON_Reader icons;
    std::unique_ptr<DesktopContext> context;
    QWidget desktop;
    DesktopWidgets widgets;
    LayoutState layout;
    IconBarState bar;
    NowPlayingState music;
    std::unique_ptr<NowPlaying> nowPlaying;
    // Counts calls of the redraw callback, so a test can check that the icon bar was asked to
    // repaint exactly as often as expected.
    int redraws = 0;

    Desk()
    {
        // Must come before the context and NowPlaying are built, so that phone paths resolved from
        // here on land in the temporary directory.
        PhoneRoot::setRoot(root.path());
        QDir(root.path()).mkpath(QStringLiteral("tmp"));
        QDir(root.path()).mkpath(QStringLiteral("ezxlocal/download/appwrite/setup"));
        const QString appDir = app.path() + QLatin1Char('/');
        // The 1x1 picture that the album art widget is expected to show when Rockbox is not
        // listening.
        QFile::copy(QStringLiteral(LUMORA_SOURCE_DIR "/data/null.png"), appDir + "null.png");
        context.reset(new DesktopContext{appDir, Language(), QString(), phone, clock, icons});
        // The panel is a child of desktop and the images and label are children of the panel, so
        // Qt deletes them with desktop. The widgets struct holds plain pointers to them.
        auto *panel = new ZScrollPanel(&desktop);
        panel->resize(240, 320);
        widgets.scrollPanel = panel;
        widgets.iconImages[1] = new ZImage(panel);
        widgets.albumArtImage = new ZImage(panel);
        // Starts at a visible position, so a later check for (321, 321) proves that the widget was
        // really moved.
        panel->addChild(widgets.albumArtImage, 50, 50);
        widgets.trackLabel = new ZLabel(panel);
        // A 60x50 block is not square, unlike the 40x40 source pictures, so a swapped width and
        // height or a missing resize shows up in the size checks.
        layout.albumArtWidth = 60;
        layout.albumArtHeight = 50;
        nowPlaying.reset(new NowPlaying(*context, widgets, layout, bar, music));
        nowPlaying->setIconBarRedraw([this] { ++redraws; });
    }
    // This body runs before the members are destroyed, so the root is cleared before the temporary
    // directory it names is removed.
    ~Desk() { PhoneRoot::setRoot(QString()); }

    QString phonePath(const QString &path) const { return PhoneRoot::path(path); }
    // Writes the bytes exactly as given. Callers add the line end themselves, which lets
    // badTrackFile leave it out or use CRLF.
    void setTrack(const QByteArray &line)
    {
        writeFile(phonePath(QStringLiteral("/tmp/rbcurrent")), line);
    }
};

} // namespace

class TestNowPlaying : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
    // so renaming one of the two without the other breaks the link.
    void directoryAndTitle_data();
    void directoryAndTitle();
    void thumbnailLoadOrder_data();
    void thumbnailLoadOrder();
    void phonePlayerLeavesTrackAlone();
    void albumArt_data();
    void albumArt();
    void updateScreenWithoutRockbox();
    void updateMusic_data();
    void updateMusic();
    void badTrackFile_data();
    void badTrackFile();
    void playerCommands_data();
    void playerCommands();
    void musicKeyFindsPlayer_data();
    void musicKeyFindsPlayer();
};

// Qt Test runs this slot once before the test slots, so the bus check is made before a test opens
// a channel or sends a command.
void TestNowPlaying::initTestCase()
{
    TestBus::requirePrivate();
}

void TestNowPlaying::directoryAndTitle_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("title");
    QTest::newRow("card") << "/MMC/Music/Album/01 Song.mp3" << "/mmc/mmca1/Music/Album/"
                          << "01 Song";
    // The card prefix /MMC becomes /mmc/mmca1 and /Phone becomes /ezxlocal/download/mystuff. The
    // title is the file name up to its last dot.
    QTest::newRow("phone") << "/Phone/Audio/Live/Take.wav"
                           << "/ezxlocal/download/mystuff/Audio/Live/" << "Take";
    // With /MMC in the path twice the directory is expected back unchanged, not with one or both
    // occurrences replaced.
    QTest::newRow("card twice") << "/MMC/a/MMC/b.mp3" << "/MMC/a/MMC/" << "b";
    // The leading /Phone is translated, but the /MMC that follows it stays as it is.
    QTest::newRow("phone then card") << "/Phone/MMC/b.mp3"
                                     << "/ezxlocal/download/mystuff/MMC/" << "b";
    // The prefix match is case sensitive, so /mmc passes through untouched.
    QTest::newRow("lower case") << "/mmc/Music/b.mp3" << "/mmc/Music/" << "b";
    QTest::newRow("no dot") << "/MMC/Music/Track" << "/mmc/mmca1/Music/" << "Track";
    QTest::newRow("two dots") << "/MMC/Music/a.b.mp3" << "/mmc/mmca1/Music/" << "a.b";
    // Without a slash there is no directory to split off, and the title is empty too, not "song".
    QTest::newRow("no slash") << "song.mp3" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestNowPlaying::directoryAndTitle()
{
    QFETCH(QString, line);
    QFETCH(QString, directory);
    QFETCH(QString, title);
    QCOMPARE(NowPlaying::trackDirectory(line), directory);
    QCOMPARE(NowPlaying::trackTitle(line), title);
}

void TestNowPlaying::thumbnailLoadOrder_data()
{
    QTest::addColumn<bool>("rockboxPicture");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<QColor>("shown");
    // All three pictures exist here and blue must win. The rows then remove one source at a time,
    // giving the order cover.jpg, folder.jpg, Rockbox's picture, and last the pixmap already held
    // by the icon bar.
    QTest::newRow("cover beats folder") << true << true << true << QColor(Qt::blue);
    QTest::newRow("folder only") << true << true << false << QColor(Qt::green);
    QTest::newRow("rockbox picture") << true << false << false << QColor(Qt::magenta);
    QTest::newRow("nothing: kept") << false << false << false << QColor(Qt::gray);
}

void TestNowPlaying::thumbnailLoadOrder()
{
    QFETCH(bool, rockboxPicture);
    QFETCH(bool, folder);
    QFETCH(bool, cover);
    QFETCH(QColor, shown);
    Desk desk;
    desk.setTrack("/MMC/Music/Album/01 Song.mp3\n");
    if (rockboxPicture)
        TestFiles::writePicture(desk.phonePath(RockboxUser), {40, 40}, Qt::magenta);
    if (folder)
        TestFiles::writePicture(desk.phonePath(AlbumFolder + "folder.jpg"), {40, 40}, Qt::green);
    if (cover)
        TestFiles::writePicture(desk.phonePath(AlbumFolder + "cover.jpg"), {40, 40}, Qt::blue);
    // Gray is not used by a picture file, so seeing it later means that the old pixmap was kept.
    desk.bar.iconPixmaps[1] = solid(Qt::gray);

    desk.nowPlaying->getTrackInfo();
    const QPixmap thumbnail = desk.widgets.iconImages[1]->pixmap();
    // One source picture ends up in two sizes: 30x30 in the icon widget and the album art block's
    // size in the bar state. In the row with no files even the old 8x8 gray pixmap is scaled to
    // both.
    QCOMPARE(thumbnail.size(), QSize(30, 30));
    QVERIFY(near(thumbnail, shown));
    // Kept at the album-art block's size; the bar scales it back.
    QCOMPARE(desk.bar.iconPixmaps[1].size(), QSize(60, 50));
    QVERIFY(near(desk.bar.iconPixmaps[1], shown));
    QCOMPARE(desk.widgets.trackLabel->text(), QStringLiteral("01 Song"));
    QCOMPARE(desk.widgets.trackLabel->truncationMarker(), QStringLiteral("..."));
}

void TestNowPlaying::phonePlayerLeavesTrackAlone()
{
    Desk desk;
    desk.setTrack("/MMC/Music/Album/01 Song.mp3\n");
    TestFiles::writePicture(desk.phonePath(AlbumFolder + "cover.jpg"), {40, 40}, Qt::blue);
    // With the phone's own player active, the track file and cover written above must be ignored
    // although both are usable.
    desk.music.activePlayer = 1;
    desk.bar.iconPixmaps[1] = solid(Qt::gray);
    desk.widgets.trackLabel->setText(QStringLiteral("before"));
    desk.nowPlaying->getTrackInfo();
    QVERIFY(near(desk.bar.iconPixmaps[1], Qt::gray));
    // Still 8x8, so the pixmap was not even rescaled. A colour check alone would miss that.
    QCOMPARE(desk.bar.iconPixmaps[1].size(), QSize(8, 8));
    QVERIFY(desk.widgets.iconImages[1]->pixmap().isNull());
    QCOMPARE(desk.widgets.trackLabel->text(), QStringLiteral("before"));
}

void TestNowPlaying::albumArt_data()
{
    QTest::addColumn<QByteArray>("rockbox"); // channel Rockbox listens on, "" none
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("albumArtOn");
    QTest::addColumn<bool>("cover");
    QTest::newRow("portrait") << NowPlaying::RockboxPortrait << 2 << 1 << true;
    QTest::newRow("landscape") << NowPlaying::RockboxLandscape << 2 << 1 << true;
    // With cover.jpg absent the art falls back to folder.jpg, so green is expected at the full
    // 60x50.
    QTest::newRow("no art: blank") << NowPlaying::RockboxPortrait << 2 << 1 << false;
    // Without a listener the cover on disk must not be shown: player and albumArtOn drop to 0 and
    // the widget gets the 1x1 picture.
    QTest::newRow("no rockbox") << QByteArray() << 0 << 0 << true;
}

void TestNowPlaying::albumArt()
{
    QFETCH(QByteArray, rockbox);
    QFETCH(int, player);
    QFETCH(int, albumArtOn);
    QFETCH(bool, cover);
    Desk desk;
    desk.setTrack("/MMC/Music/Album/01 Song.mp3\n");
    TestFiles::writePicture(desk.phonePath(AlbumFolder + "folder.jpg"), {40, 40}, Qt::green);
    if (cover)
        TestFiles::writePicture(desk.phonePath(AlbumFolder + "cover.jpg"), {40, 40}, Qt::blue);
    // An open channel of the right name is what makes Rockbox look running, so this object has to
    // live until getAlbumArt has returned.
    std::unique_ptr<QCopChannel> running;
    if (!rockbox.isEmpty())
        running.reset(new QCopChannel(rockbox));
    // Deliberately stale. The expected 2 or 0 can only come from getAlbumArt detecting the player
    // afresh.
    desk.music.activePlayer = 1;
    desk.layout.albumArtOn = 1;

    desk.nowPlaying->getAlbumArt();
    QCOMPARE(desk.music.activePlayer, player);
    QCOMPARE(desk.layout.albumArtOn, albumArtOn);
    const QPixmap art = desk.widgets.albumArtImage->pixmap();
    if (player == 0) {
        QCOMPARE(art.size(), QSize(1, 1)); // null.png
    } else {
        QCOMPARE(art.size(), QSize(60, 50));
        QVERIFY(near(art, cover ? QColor(Qt::blue) : QColor(Qt::green)));
    }
}

void TestNowPlaying::updateScreenWithoutRockbox()
{
    Desk desk;
    RecordingShellRunner shell;
    ShellRunner::setInstance(&shell);
    desk.music.nowPlayingOn = 1;
    desk.nowPlaying->status("UPDATE_SCREEN", QByteArray("ignored"));
    // Reset before the checks, because a failing QCOMPARE returns from the function at once and
    // would leave the static instance pointing at a destroyed local.
    ShellRunner::setInstance(nullptr);
    QCOMPARE(shell.commands, (QStringList{QStringLiteral("busybox killall rockboxui.portrait"),
                                          QStringLiteral("busybox killall rockboxui.landscape")}));
    QCOMPARE(desk.music.nowPlayingOn, 0);
    QCOMPARE(desk.redraws, 1);
    // The panel is 240x320, so (321, 321) lies outside it and hides the art without deleting the
    // widget.
    QCOMPARE(desk.widgets.albumArtImage->pos(), QPoint(321, 321));
}

void TestNowPlaying::updateMusic_data()
{
    QTest::addColumn<QString>("walltype");
    QTest::addColumn<QByteArray>("skin");
    QTest::addColumn<bool>("rockbox");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("albumArtOn");
    QTest::addColumn<QSize>("art");
    const QByteArray withArt =
        "[SCREEN]\nAlbumArt = Yes\n[ALBUMART]\nLeft = 100\nTop = 120\nWidth = 44\nHeight = 36\n";
    // The skin does define art, but the wallpaper type is not Wallclock, so the art must go off
    // screen. The invalid QSize() tells the test to skip the size check.
    QTest::newRow("not a clock skin") << "Default" << withArt << true << QPoint(321, 321) << 1
                                      << QSize();
    QTest::newRow("skin without art") << "Wallclock" << QByteArray("[SCREEN]\nAlbumArt = No\n")
                                      << true << QPoint(321, 321) << 1 << QSize();
    // Position and size come from the skin's ALBUMART section: the widget moves from (50, 50) to
    // (100, 120) and the art is 44x36 instead of the 60x50 set by Desk.
    QTest::newRow("skin with art") << "Wallclock" << withArt << true << QPoint(100, 120) << 1
                                   << QSize(44, 36);
    // The skin still places the widget, but with no Rockbox the content is the 1x1 picture and
    // albumArtOn becomes 0.
    QTest::newRow("skin with art, no rockbox") << "Wallclock" << withArt << false
                                               << QPoint(100, 120) << 0 << QSize(1, 1);
}

void TestNowPlaying::updateMusic()
{
    QFETCH(QString, walltype);
    QFETCH(QByteArray, skin);
    QFETCH(bool, rockbox);
    QFETCH(QPoint, position);
    QFETCH(int, albumArtOn);
    QFETCH(QSize, art);
    Desk desk;
    {
        // The inner block destroys this ZConfig before status runs, so the test holds no settings
        // object open while NowPlaying looks up the wallpaper type.
        ZConfig settings(Settings::settingsPath());
        settings.writeEntry(QStringLiteral("AM"), QStringLiteral("Walltype"), walltype);
        // The value 07 names the folder below screen/ in which the skin's settings.cfg is written.
        settings.writeEntry(QStringLiteral("AM"), QStringLiteral("WallclockSelected"),
                            QStringLiteral("07"));
    }
    writeFile(desk.context->appDir + "/screen/07/settings.cfg", skin);
    desk.setTrack("/MMC/Music/Album/01 Song.mp3\n");
    TestFiles::writePicture(desk.phonePath(AlbumFolder + "cover.jpg"), {40, 40}, Qt::blue);
    std::unique_ptr<QCopChannel> running;
    if (rockbox)
        running.reset(new QCopChannel(NowPlaying::RockboxPortrait));
    desk.layout.albumArtOn = 1;
    desk.music.nowPlayingOn = 1;

    desk.nowPlaying->status("UPDATE_MUSIC", QByteArray());
    QCOMPARE(desk.widgets.albumArtImage->pos(), position);
    QCOMPARE(desk.layout.albumArtOn, albumArtOn);
    if (art.isValid())
        QCOMPARE(desk.widgets.albumArtImage->pixmap().size(), art);
    // The track is read again while the remote is shown.
    QCOMPARE(desk.widgets.trackLabel->text(), QStringLiteral("01 Song"));
}

void TestNowPlaying::badTrackFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("missing") << "missing" << "";
    QTest::newRow("binary junk") << "png" << "";
    QTest::newRow("1 MB first line") << "huge" << "";
    QTest::newRow("long but usable line") << "long" << "01 Song";
    QTest::newRow("no line end") << "unended" << "01 Song";
    QTest::newRow("CRLF") << "crlf" << "01 Song";
    QTest::newRow("FIFO") << "fifo" << "";
    QTest::newRow("link to a FIFO") << "fifolink" << "";
    QTest::newRow("folder") << "folder" << "";
}

void TestNowPlaying::badTrackFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    Desk desk;
    const QString path = desk.phonePath(QStringLiteral("/tmp/rbcurrent"));
    const QByteArray song = "/MMC/Music/Album/01 Song.mp3";
    if (kind == QLatin1String("png")) {
        QFile png(QStringLiteral(LUMORA_SOURCE_DIR "/data/null.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        desk.setTrack(png.readAll());
    } else if (kind == QLatin1String("huge")) {
        // The first line is over a megabyte and the second is a valid song. An empty title shows
        // that the long line is refused and that the reader does not go on to the next one.
        desk.setTrack("/MMC/" + QByteArray(1024 * 1024, 'a') + "/x.mp3\n" + song + "\n");
    } else if (kind == QLatin1String("long")) {
        // This line is 5 + 3900 + 12 = 3917 bytes before the line end and must still be accepted,
        // so a length limit in the reader may not go below that.
        desk.setTrack("/MMC/" + QByteArray(3900, 'a') + "/01 Song.mp3\n");
    } else if (kind == QLatin1String("unended")) {
        desk.setTrack(song);
    } else if (kind == QLatin1String("crlf")) {
        desk.setTrack(song + "\r\nsecond\r\n");
    } else if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading normally blocks until a writer appears, and none ever does
        // here.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("fifolink")) {
        const QString fifo = desk.phonePath(QStringLiteral("/tmp/pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The link itself is not a FIFO but its target is, so a check that looks at the link alone
        // would not be enough.
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }
    // No album art exists in these cases, so Rockbox's picture is the expected thumbnail whether
    // or not the track line could be read.
    TestFiles::writePicture(desk.phonePath(RockboxUser), {40, 40}, Qt::magenta);
    QCopChannel running(NowPlaying::RockboxPortrait);

    // None of these may block or fail; a FIFO with no writer would hang here.
    desk.nowPlaying->getTrackInfo();
    desk.nowPlaying->getAlbumArt();
    QCOMPARE(desk.widgets.trackLabel->text(), title);
    QVERIFY(near(desk.widgets.iconImages[1]->pixmap(), Qt::magenta));
    QCOMPARE(desk.music.activePlayer, 2);
}

void TestNowPlaying::playerCommands_data()
{
    QTest::addColumn<int>("player");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("bus");
    QTest::addColumn<QStringList>("calls");
    // Rockbox is controlled by key names sent on this channel, while the phone's player is
    // controlled by calls that SimulatedPhone records. Each row therefore expects entries in at
    // most one of the two lists.
    const QString sdl = QStringLiteral("EZX/Application/SDL ");
    QTest::newRow("rockbox next") << 2 << "next" << QStringList{sdl + "RIGHT "} << QStringList();
    QTest::newRow("rockbox previous") << 2 << "previous" << QStringList{sdl + "LEFT "}
                                      << QStringList();
    QTest::newRow("rockbox pause") << 2 << "pause" << QStringList{sdl + "LSOFTKEY "}
                                   << QStringList();
    QTest::newRow("phone next") << 1 << "next" << QStringList()
                                << QStringList{QStringLiteral("IDLE_MediaPlayer_Client::sendNextCmd()")};
    QTest::newRow("phone previous") << 1 << "previous" << QStringList()
                                    << QStringList{QStringLiteral("IDLE_MediaPlayer_Client::sendPrevCmd()")};
    QTest::newRow("phone pause") << 1 << "pause" << QStringList()
                                 << QStringList{QStringLiteral("IDLE_MediaPlayer_Client::sendPauseCmd()")};
    QTest::newRow("no player") << 0 << "next" << QStringList() << QStringList();
    // Volume keys go to Rockbox's channel even when the phone's player is active, unlike the other
    // commands.
    QTest::newRow("volume, phone's player") << 1 << "volume" << QStringList{sdl + "VOLUP ", sdl + "VOLDOWN "}
                                            << QStringList();
}

void TestNowPlaying::playerCommands()
{
    QFETCH(int, player);
    QFETCH(QString, command);
    QFETCH(QStringList, bus);
    QFETCH(QStringList, calls);
    Desk desk;
    desk.setTrack("/MMC/Music/Album/02 Next.mp3\n");
    desk.music.activePlayer = player;
    // Created before the command is issued, so that it is already listening when the message goes
    // out.
    BusSpy spy;
    if (command == QLatin1String("next")) {
        desk.nowPlaying->next();
    } else if (command == QLatin1String("previous")) {
        desk.nowPlaying->previous();
    } else if (command == QLatin1String("pause")) {
        desk.nowPlaying->playPause();
    } else {
        desk.nowPlaying->volumeUp();
        desk.nowPlaying->volumeDown();
    }
    QCOMPARE(sent(spy.settled()), bus);
    QCOMPARE(desk.phone.calls(), calls);
    // Rockbox is asked, then its new track is read.
    const bool reread = player == 2 && command != QLatin1String("volume");
    // The label starts empty, so "02 Next" proves a reread. Volume changes and commands to the
    // phone's player must leave it empty.
    QCOMPARE(desk.widgets.trackLabel->text(), reread ? QStringLiteral("02 Next") : QString());
    // Commands to Rockbox are never queued for later.
    QVERIFY(!QFile::exists(desk.phonePath(QStringLiteral("/tmp/qcop-msg-SDL"))));
}

void TestNowPlaying::musicKeyFindsPlayer_data()
{
    QTest::addColumn<QByteArrayList>("running");
    QTest::addColumn<int>("player");
    QTest::newRow("none") << QByteArrayList() << 0;
    QTest::newRow("media player") << QByteArrayList{"EZX/Application/mediaplayer"} << 1;
    QTest::newRow("Vinyla") << QByteArrayList{"EZX/Application/Vinyla"} << 1;
    // Both players listen and Rockbox is opened last, yet the result is 2: Rockbox takes priority
    // over the phone's players.
    QTest::newRow("rockbox wins") << QByteArrayList{"EZX/Application/mediaplayer",
                                                    NowPlaying::RockboxLandscape}
                                  << 2;
}

void TestNowPlaying::musicKeyFindsPlayer()
{
    QFETCH(QByteArrayList, running);
    QFETCH(int, player);
    Desk desk;
    // Owns the channels so they stay registered until the end of the test. Dropping them inside
    // the loop would leave nothing to detect.
    std::vector<std::unique_ptr<QCopChannel>> listeners;
    for (const QByteArray &channel : running)
        listeners.emplace_back(new QCopChannel(channel));
    // A value that detection is not expected to return, so even the "none" row proves that the
    // field was written and not merely left at 0.
    desk.music.activePlayer = 5;
    QCOMPARE(desk.nowPlaying->detectPlayer(), player);
    QCOMPARE(desk.music.activePlayer, player);
}

// Supplies main with the application object that widgets and pixmaps need. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestNowPlaying)
#include "tst_nowplaying.moc"
