#pragma once

#include <QString>

#include <array>
#include <functional>

class NowPlaying;
class QPixmap;
struct DesktopContext;
struct DesktopWidgets;
struct IconBarState;
struct LayoutState;
struct NowPlayingState;

// The bar of five program icons: which programs the slots show, the selection
// and its moves in the three bar styles, the drawing of the slots, and the
// slide off the screen and back. In now-playing mode the slots show the
// music remote instead.
//
// ScreenX slots: CargarProgramas() -> loadPrograms(); RecargarIconos() ->
// reloadIcons(); timerTick() -> timerTick(); Derecha() / Izquierda() while
// nowPlayingOn is 0 -> moveRight() / moveLeft().
class IconBar
{
public:
    struct Hooks
    {
        // CheckPositions (it only refreshes the theme style after the first layout).
        std::function<void()> checkPositions;
        // Whether the desktop has the keyboard focus; the desktop widget's own
        // focus when not given.
        std::function<bool()> hasFocus;
    };

    IconBar(DesktopContext &context, DesktopWidgets &widgets, LayoutState &layout,
            IconBarState &state, NowPlayingState &music, NowPlaying &nowPlaying,
            Hooks hooks = {});

    // The program numbers slots 1..5 show in the ring of style 2, for the
    // ring start r and n programs. r is brought back into the ring when it
    // ran off either end. Index 0 unused.
    static std::array<int, 6> ringPrograms(int &ringStart, int programCount);

    // Programs, Exec strings and pictures of the five slots and the arrows.
    void loadPrograms();
    // Sizes, places and shows the slots, the arrows and the icon text.
    void reloadIcons();
    void moveRight();
    void moveLeft();
    // One step of the slide; iconTimer drives it.
    void timerTick();
    // Starts the slide after iconBarHidden was toggled: 25 steps of 5 ms.
    void startSlide();

    // The Exec string of the selected slot; "" when none is selected.
    QString selectedExec() const;

    // The host file of a PROGRAMS/Icon value: a bare name is a theme icon,
    // "/..." a file, anything else with "/" a file beside the program (the
    // Exec string's folder).
    static QString programIconFile(const QString &iconValue, const QString &exec);

    static constexpr int SlideSteps = 25;
    static constexpr int SlideStepPixels = 10;
    static constexpr int SlideIntervalMs = 5;

private:
    enum class Direction { Left, Right };
    void move(Direction direction);
    void loadProgramSlots();
    void loadRemoteSlots();
    void reloadProgramIcons();
    void reloadRemoteIcons();
    void place(int slot, int x, int y);
    void showSlot(int slot, int size, int x, int y);
    // The size a slot is drawn at: larger when it is the selected one.
    int slotSize(int slot) const;
    // The slot's picture at that size: decoded straight at it from the slot's
    // file, or the picture it has scaled when it has no file (the album art).
    QPixmap slotPicture(int slot, int size) const;
    QPixmap placeholderPicture() const;
    bool isVertical() const;
    bool hasFocus() const;

    DesktopContext &m_context;
    DesktopWidgets &m_widgets;
    LayoutState &m_layout;
    IconBarState &m_state;
    NowPlayingState &m_music;
    NowPlaying &m_nowPlaying;
    Hooks m_hooks;
    // The file each slot's picture comes from; empty when it has none.
    std::array<QString, 6> m_iconFiles;
};
