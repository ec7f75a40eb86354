#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMovie;
class ZConfig;
struct DesktopContext;
struct DesktopWidgets;
struct IconBarState;
struct LayoutState;
struct WallpaperState;

// The desktop's background for the wallpaper mode AM/Walltype: the mode's
// picture, a clock skin's own picture over it, the base under the icon bar,
// the analogue face and the notepad icon, composed into one picture and
// installed as the full-screen background; or an animation in "Animate" mode.
class Wallpaper
{
public:
    struct Hooks
    {
        std::function<void()> leerDatos;     // LeerDatos(): refreshes layout.themeWallpaper
        std::function<void()> readWallClock; // readWallClock(), in clock-skin mode
        std::function<void()> analogClock;   // AnalogClock(): the hands over a new composition
    };

    Wallpaper(DesktopContext &context, DesktopWidgets &widgets, LayoutState &layout,
              const IconBarState &iconBar, WallpaperState &state, Hooks hooks);
    ~Wallpaper();

    // ScreenX::Recargar. Composes again only when something it shows changed.
    void reload();

    // Starts decoding the pictures the settings' mode shows, on another core,
    // for the first reload() to take.
    void prefetch();

    // The animation of "Animate" mode (owned here), or null.
    QMovie *movie() const { return m_movie.get(); }

private:
    struct Plan;
    Plan plan();
    void choosePictures(Plan &plan, const ZConfig &settings, std::unique_ptr<ZConfig> &skin,
                        const QString &skinDir, const std::function<QString()> &themeWallpaper) const;
    QString skinDir(const ZConfig &settings) const;
    bool compose(const Plan &plan); // false: without a picture still decoding
    void showDecodedPicture();
    void showAnimation(const QString &path);
    void redrawDesktop();
    QPixmap canvasFor(const QString &background);
    // The theme's wallpaper, for a background that cannot be shown (said on
    // the output once); empty when the background is the theme's or none.
    QString insteadOf(const QString &background);

    DesktopContext &m_context;
    DesktopWidgets &m_widgets;
    LayoutState &m_layout;
    const IconBarState &m_iconBar;
    WallpaperState &m_state;
    Hooks m_hooks;
    std::unique_ptr<QMovie> m_movie;
    // What the last composition was made from; equal inputs give an equal picture.
    QStringList m_composedFrom;
    // The last picture refused, already said.
    QString m_refusedSaid;
    QString m_animationRefusedSaid;
};
