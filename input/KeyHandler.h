#pragma once

#include <QByteArray>
#include <QString>

class DesktopActions;
struct DesktopContext;
struct IconBarState;
struct LayoutState;
struct LockState;
struct NoticeState;
struct NowPlayingState;

// What the desktop's keys do: the icon bar and its slide, the button programs,
// the music remote, the call key, digits and volume keys opening popups, long
// presses, and the hardware-key broadcast.
class KeyHandler
{
public:
    struct State
    {
        LayoutState &layout;
        IconBarState &iconBar;
        NowPlayingState &nowPlaying;
        LockState &lock;
        NoticeState &notices;
    };

    KeyHandler(const State &state, DesktopContext &context, DesktopActions &actions);

    void keyPress(int key, bool plain);
    void keyRelease(int key);
    // "/hardkey/bc" messages.
    void hardKey(const QByteArray &message, const QByteArray &data);

    // Runs BUTTONS/Exec<n> from the settings file.
    void runButton(int n);
    // RunProg: the same, dropping the icon selection.
    void runProg(int n);

    int pressCount() const { return m_presses; }

private:
    void arrow(int key);
    bool centre();
    void secondDispatch(int key);
    void raisePhone();
    void musicKeyReleased(bool longPress);

    State m_state;
    DesktopContext &m_context;
    DesktopActions &m_actions;
    int m_presses = 0;
};
