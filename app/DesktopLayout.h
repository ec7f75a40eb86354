#pragma once

#include "desktop/LayoutState.h"

#include <functional>

class QWidget;
class ZConfig;
class ZLabel;
struct DesktopContext;
struct DesktopWidgets;

// Turns the settings (and, in clock-skin mode, the skin) into the place, size,
// alignment and text style of every desktop element, once per layout.
class DesktopLayout
{
public:
    DesktopLayout(DesktopWidgets &widgets, LayoutState &state, DesktopContext &context);

    // Loads the album art into its block when a skin shows one.
    void setAlbumArtLoader(std::function<void()> loader) { m_loadAlbumArt = std::move(loader); }

    // LeerDatos: the theme's wallpaper, text colours and size.
    void readThemeStyle();
    // CheckPositions: lays out every element; only the first call after
    // invalidate() does more than refresh the theme style.
    void checkPositions();
    void invalidate() { m_state.layoutDone = 0; }

    // The theme style on a label: its font at textSize, outlined in the theme colours.
    void applyThemeStyle(ZLabel *label) const;
    void applyThemeOutline(ZLabel *label) const;

    // Heights of the header and the soft-key bar, and the top of a bar at the bottom.
    int headerHeight() const;
    int softKeyHeight() const;
    int bottomBarTop() const { return 280 - softKeyHeight() - headerHeight(); }

private:
    void placeBar(int notesOffset);
    int placeSystemInfo(const ZConfig *skin, const QString &clock, int notesOffset);
    void placeDate(const QString &clock, int l, int notesOffset);
    void placeTime(int l, int notesOffset);
    void placeSkinElements(const ZConfig &skin);
    void placeNotes(const ZConfig *skin);

    void move(QWidget *element, int x, int y);
    void hide(QWidget *element);
    void place(QWidget *element, int x, int y, int width, int height);
    void applySkinStyle(ZLabel *label, const ZConfig &skin, const QString &group,
                        bool isIconText = false);
    static void align(ZLabel *label, const QString &text);
    bool isVertical() const;

    DesktopWidgets &m_widgets;
    LayoutState &m_state;
    DesktopContext &m_context;
    std::function<void()> m_loadAlbumArt;
};
