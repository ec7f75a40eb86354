#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QPixmap;
struct DesktopContext;
struct DesktopWidgets;
struct IconBarState;
struct LayoutState;
struct NowPlayingState;

// The music remote: the track Rockbox plays and its album art, the messages
// on the desktop's own channel, and the commands to the two players.
//
// ScreenX slots: getTrackInfo() -> getTrackInfo(); getAlbumArt() ->
// getAlbumArt(); MDstatus(msg, data) -> status(msg, data); Derecha() /
// Izquierda() while nowPlayingOn is 1 -> next() / previous().
class NowPlaying
{
public:
    NowPlaying(DesktopContext &context, DesktopWidgets &widgets, LayoutState &layout,
               IconBarState &iconBar, NowPlayingState &state);

    // Redraws the icon bar (ScreenX::RecargarIconos) once the remote is closed.
    void setIconBarRedraw(std::function<void()> redraw) { m_redrawIconBar = std::move(redraw); }

    // Rockbox's folder of a track path as a phone path: "/MMC/" and "/Phone/"
    // at the very start (and nowhere else) become the card and the phone's
    // own storage. "" for a line without "/".
    static QString trackDirectory(const QString &line);
    // The file name without its extension; "" for a line without "/".
    static QString trackTitle(const QString &line);

    // Thumbnail in the first icon slot and the track title. Nothing while the
    // phone's own player is active: it publishes no track.
    void getTrackInfo();
    // The album-art block; blanked, and its refresh stopped, without Rockbox.
    void getAlbumArt();
    // "UPDATE_MUSIC" and "UPDATE_SCREEN" on "EZX/Application/Lumora".
    void status(const QByteArray &message, const QByteArray &data);

    // The active player as the music key finds it (the later test wins);
    // stored in the state and returned.
    int detectPlayer();

    // To the active player: next, previous, play/pause. Rockbox is asked over
    // QCop and the track is read again; the phone's player through its client.
    void next();
    void previous();
    void playPause();
    // Rockbox's volume, sent whatever player is active; callers send these
    // only while the remote is shown.
    void volumeUp();
    void volumeDown();

    // Rockbox's channels and the one it listens on for commands.
    static const QByteArray RockboxPortrait;
    static const QByteArray RockboxLandscape;
    static const QByteArray RockboxCommands;

private:
    void rockboxCommand(const QByteArray &command);
    QString placeholder() const;
    QSize albumArtSize() const;
    void hideAlbumArt();

    DesktopContext &m_context;
    DesktopWidgets &m_widgets;
    LayoutState &m_layout;
    IconBarState &m_iconBar;
    NowPlayingState &m_state;
    std::function<void()> m_redrawIconBar;
};
