/*
 * Tracks which music player is registered on QCop, shows the Rockbox track's art and title, and
 * passes the remote's keys to the active player. "UPDATE_MUSIC" re-reads the skin's album-art
 * block and refreshes it, plus the thumbnail and title while the remote is shown; "UPDATE_SCREEN"
 * closes the remote. Track data starts as the first line of Rockbox's state file, whose folder is
 * turned into a phone path and tried for art. The key methods and getTrackInfo() act on the shared
 * activePlayer, which detectPlayer() and getAlbumArt() write, so it has to be set before a key is
 * handled.
 */
#include "display/NowPlaying.h"

#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/IconBarPicture.h"
#include "display/IconBarState.h"
#include "display/NowPlayingState.h"
#include "launch/PhoneCommands.h"
#include "platform/files/FirstLine.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/PhoneServices.h"
#include "platform/bus/QCopChannel.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include <QPixmap>

const QByteArray NowPlaying::RockboxPortrait = "EZX/Application/rockboxui.portrait";
const QByteArray NowPlaying::RockboxLandscape = "EZX/Application/rockboxui.landscape";
const QByteArray NowPlaying::RockboxCommands = "EZX/Application/SDL";

namespace {

const QString CardPrefix = QStringLiteral("/MMC/");
const QString CardFolder = QStringLiteral("/mmc/mmca1/");
const QString PhonePrefix = QStringLiteral("/Phone/");
const QString PhoneFolder = QStringLiteral("/ezxlocal/download/mystuff/");
const QString RockboxUserPicture =
    QStringLiteral("/mmc/mmca1/.system/QTDownLoad/rockbox/rockbox_usr.png");
const QString FolderPicture = QStringLiteral("folder.jpg");
const QString CoverPicture = QStringLiteral("cover.jpg");
const QByteArray MediaPlayerChannel = "EZX/Application/mediaplayer";
const QByteArray VinylaChannel = "EZX/Application/Vinyla";
constexpr int ThumbnailSize = 30;

enum Player { NoPlayer = 0, PhonePlayer = 1, Rockbox = 2 };

// The phone's art files of a track folder, cover last so that it wins, at
// the size shown (an empty size: as they are).
void loadArt(QPixmap &picture, const QString &directory, const QSize &size)
{
    // A failed load leaves the picture untouched: with neither file in the folder, whatever the
    // caller put there before survives as the fallback.
    loadPictureFile(picture, PhoneRoot::path(directory + FolderPicture), size);
    loadPictureFile(picture, PhoneRoot::path(directory + CoverPicture), size);
}

// Read afresh on each call, so getTrackInfo() and getAlbumArt() can see different tracks if the
// file changes between them.
QString currentTrackLine()
{
    // Longer than any path the phone can open.
    constexpr int MaxTrackLine = 4096;
    return readFirstLine(Settings::rockboxStateFile(), MaxTrackLine);
}

} // namespace

NowPlaying::NowPlaying(DesktopContext &context, DesktopWidgets &widgets, LayoutState &layout,
                       IconBarState &iconBar, NowPlayingState &state)
    : m_context(context)
    , m_widgets(widgets)
    , m_layout(layout)
    , m_iconBar(iconBar)
    , m_state(state)
{
}

QString NowPlaying::trackDirectory(const QString &line)
{
    // The trailing "/" is kept because loadArt() appends the file name directly:
    // "/MMC/Music/a.mp3" gives "/MMC/Music/" and then "/mmc/mmca1/Music/". Without a slash,
    // lastIndexOf() is -1 and left(0) gives "".
    QString directory = line.left(line.lastIndexOf(QLatin1Char('/')) + 1);
    // An index of 0 from the last match means the prefix occurs once, at the start. "/MMC/x/MMC/"
    // gives 6 and is not translated.
    if (directory.lastIndexOf(CardPrefix) == 0)
        directory.replace(0, CardPrefix.size(), CardFolder);
    if (directory.lastIndexOf(PhonePrefix) == 0)
        directory.replace(0, PhonePrefix.size(), PhoneFolder);
    return directory;
}

QString NowPlaying::trackTitle(const QString &line)
{
    const qsizetype slash = line.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    QString title = line.mid(slash + 1);
    // Only the last extension goes: "/a/01.Intro.mp3" becomes "01.Intro". A name whose only dot
    // comes first becomes empty.
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        title.truncate(dot);
    return title;
}

void NowPlaying::getTrackInfo()
{
    if (m_state.activePlayer == PhonePlayer)
        return;
    const QString line = currentTrackLine();
    const QString directory = trackDirectory(line);

    // A reference into the icon bar's state: each load below replaces the stored picture of slot 1
    // itself.
    QPixmap &icon = m_iconBar.iconPixmaps[1];
    const QSize thumbnail(ThumbnailSize, ThumbnailSize);
    // Loaded first as the fallback; art from the track's folder replaces it.
    loadPictureFile(icon, PhoneRoot::path(RockboxUserPicture), thumbnail);
    loadArt(icon, directory, thumbnail);
    // Nothing loaded: what was there, at the thumbnail's size.
    icon = scaledPicture(icon, ThumbnailSize, ThumbnailSize);
    // The widget takes the thumbnail here, before the same pixmap is loaded again at the album-art
    // size.
    if (m_widgets.iconImages[1])
        m_widgets.iconImages[1]->setPixmap(icon);

    // The same art at the album-art block's size; the icon bar scales it back.
    loadArt(icon, directory, albumArtSize());
    // Without folder art this stretches the thumbnail to the block's size; a width or height of 0
    // leaves it at 30 by 30.
    icon = scaledPicture(icon, m_layout.albumArtWidth, m_layout.albumArtHeight);

    if (m_widgets.trackLabel) {
        m_widgets.trackLabel->setText(trackTitle(line));
        m_widgets.trackLabel->setTruncationMarker(QStringLiteral("..."));
    }
}

void NowPlaying::getAlbumArt()
{
    // Overwrites what detectPlayer() stored. Only Rockbox's channels are tested here, and either
    // one is enough.
    m_state.activePlayer = NoPlayer;
    if (QCopChannel::isRegistered(RockboxPortrait) || QCopChannel::isRegistered(RockboxLandscape))
        m_state.activePlayer = Rockbox;

    // Starting from the placeholder means a track without art shows that picture instead of an
    // empty block.
    QPixmap art;
    loadPictureFile(art, placeholder());
    if (m_state.activePlayer == NoPlayer) {
        if (m_widgets.albumArtImage)
            m_widgets.albumArtImage->setPixmap(art);
        // status() sets this to 1 just before calling, so without Rockbox the 0 written here is
        // what remains.
        m_layout.albumArtOn = 0;
        return;
    }
    loadArt(art, trackDirectory(currentTrackLine()), albumArtSize());
    if (m_widgets.albumArtImage)
        m_widgets.albumArtImage->setPixmap(
            scaledPicture(art, m_layout.albumArtWidth, m_layout.albumArtHeight));
}

void NowPlaying::status(const QByteArray &message, const QByteArray &)
{
    if (message == "UPDATE_MUSIC") {
        const ZConfig settings(Settings::settingsPath(), false);
        if (Settings::read(settings, Am::Walltype) == Am::WalltypeClock) {
            const ZConfig skin(Settings::skinFile(m_context.appDir), false);
            if (Settings::readFlag(skin, Skin::Screen::AlbumArt)) {
                // The geometry has to be stored before getAlbumArt() runs, since the art is
                // decoded and scaled to this width and height.
                m_layout.albumArtOn = 1;
                m_layout.albumArtLeft = Settings::read(skin, Skin::AlbumArt::Left);
                m_layout.albumArtTop = Settings::read(skin, Skin::AlbumArt::Top);
                m_layout.albumArtHeight = Settings::read(skin, Skin::AlbumArt::Height);
                m_layout.albumArtWidth = Settings::read(skin, Skin::AlbumArt::Width);
                if (m_widgets.scrollPanel && m_widgets.albumArtImage)
                    m_widgets.scrollPanel->moveChild(m_widgets.albumArtImage,
                                                     m_layout.albumArtLeft, m_layout.albumArtTop);
                getAlbumArt();
            } else {
                hideAlbumArt();
            }
        } else {
            hideAlbumArt();
        }
        if (m_state.nowPlayingOn == 1)
            getTrackInfo();
    } else if (message == "UPDATE_SCREEN") {
        PhoneCommands::killRockbox();
        // Cleared before the redraw callback, so that the icon bar draws its programs again and
        // not the remote.
        m_state.nowPlayingOn = 0;
        if (m_redrawIconBar)
            m_redrawIconBar();
        hideAlbumArt();
    }
}

int NowPlaying::detectPlayer()
{
    // Each later hit overwrites the earlier one: with the media player and Rockbox both registered
    // the result is 2.
    int player = NoPlayer;
    if (QCopChannel::isRegistered(MediaPlayerChannel))
        player = PhonePlayer;
    if (QCopChannel::isRegistered(VinylaChannel))
        player = PhonePlayer;
    if (QCopChannel::isRegistered(RockboxPortrait))
        player = Rockbox;
    if (QCopChannel::isRegistered(RockboxLandscape))
        player = Rockbox;
    m_state.activePlayer = player;
    return player;
}

void NowPlaying::next()
{
    // With NoPlayer neither branch applies and the key does nothing.
    if (m_state.activePlayer == PhonePlayer)
        m_context.phone.mediaNext();
    else if (m_state.activePlayer == Rockbox)
        rockboxCommand("RIGHT");
}

void NowPlaying::previous()
{
    if (m_state.activePlayer == PhonePlayer)
        m_context.phone.mediaPrevious();
    else if (m_state.activePlayer == Rockbox)
        rockboxCommand("LEFT");
}

void NowPlaying::playPause()
{
    if (m_state.activePlayer == PhonePlayer)
        m_context.phone.mediaPause();
    else if (m_state.activePlayer == Rockbox)
        rockboxCommand("LSOFTKEY");
}

void NowPlaying::volumeUp()
{
    QCopChannel::send(RockboxCommands, "VOLUP", QByteArray());
}

void NowPlaying::volumeDown()
{
    QCopChannel::send(RockboxCommands, "VOLDOWN", QByteArray());
}

// Reached only while activePlayer is Rockbox, so getTrackInfo() gets past its phone-player check.
// getAlbumArt() then tests the channels again and falls back to NoPlayer if Rockbox has gone.
void NowPlaying::rockboxCommand(const QByteArray &command)
{
    QCopChannel::send(RockboxCommands, command, QByteArray());
    getTrackInfo();
    getAlbumArt();
}

QSize NowPlaying::albumArtSize() const
{
    // A width or height of 0 or less makes the size empty, which loadPictureFile() takes as the
    // picture's own size.
    return QSize(m_layout.albumArtWidth, m_layout.albumArtHeight);
}

QString NowPlaying::placeholder() const
{
    return Settings::placeholderPicture(m_context.appDir);
}

void NowPlaying::hideAlbumArt()
{
    // The widget is parked at the hidden position, so the moveChild() in status() is enough to
    // bring it back.
    if (m_widgets.scrollPanel && m_widgets.albumArtImage)
        m_widgets.scrollPanel->moveChild(m_widgets.albumArtImage, Position::Hidden,
                                         Position::Hidden);
}
