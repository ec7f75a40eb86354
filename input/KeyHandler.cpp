/*
 * Turns key presses, releases and hardware-key messages into DesktopActions calls and configured
 * programs, depending on the shared layout, icon bar, player, lock and notice states. A press goes
 * through a first switch for the arrows and the centre key, then through secondDispatch for the
 * call, side, volume and digit keys. Presses are counted until a release, where Camera and Music
 * choose between a short and a long action. All three entry points zero the idle count before they
 * test the lock.
 */
#include "input/KeyHandler.h"

#include "desktop/DesktopContext.h"
#include "desktop/LayoutState.h"
#include "display/IconBarState.h"
#include "display/NowPlayingState.h"
#include "input/DesktopActions.h"
#include "input/KeyLock.h"
#include "input/NoticeState.h"
#include "launch/PhoneCommands.h"
#include "platform/bus/PhoneDataStream.h"
#include "platform/widgets/PhoneKeys.h"
#include "platform/phone/PhoneServices.h"
#include "platform/store/ZConfig.h"
#include "platform/bus/ZMsg.h"
#include "settings/Settings.h"

namespace {

constexpr int LongPress = 5; // more presses than this before the release
const char RecentCalls[] = "{ce59717d-fb23-4b7c-8800-25ce613f4042}";
const char MediaPlayer[] = "{ba63e2ca-089c-4a95-8e13-81522eed47a0}";
} // namespace

KeyHandler::KeyHandler(const State &state, DesktopContext &context, DesktopActions &actions)
    : m_state(state)
    , m_context(context)
    , m_actions(actions)
{
}

// Slots are fixed by the callers: 1 is the side key, 2 the music key, 3 the voice key, 4 the
// camera key and 5 to 8 the arrows.
void KeyHandler::runButton(int n)
{
    const QString exec = ZConfig(Settings::settingsPath(), false)
                             .readEntry(Buttons::Group, ProgramKey::exec(n));
    m_actions.runExec(exec);
}

void KeyHandler::runProg(int n)
{
    m_state.iconBar.noSelection = 1;
    runButton(n);
}

void KeyHandler::keyPress(int key, bool plain)
{
    if (m_state.layout.sysInfoFlag == Flag::Yes)
        m_actions.SystemInfo();
    // Reset before the lock test, so keys pressed while locked count as activity too.
    m_state.lock.idleSeconds = 0;
    if (m_state.lock.lockState != QLatin1String("NO"))
        return;
    // One count serves all keys: a hold is long from the sixth plain press on, since five is not
    // yet more than LongPress.
    if (plain)
        ++m_presses;

    switch (key) {
    case PhoneKey::Left:
    case PhoneKey::Right:
    case PhoneKey::Up:
    case PhoneKey::Down:
        arrow(key);
        break;
    case PhoneKey::Center:
        if (!centre())
            return;
        break;
    default:
        m_state.iconBar.noSelection = 1;
        m_actions.RecargarIconos();
        break;
    }
    secondDispatch(key);
}

void KeyHandler::arrow(int key)
{
    const LayoutState &layout = m_state.layout;
    const IconBarState &bar = m_state.iconBar;
    const bool horizontal = layout.barPosition == Am::BarUp || layout.barPosition == Am::BarDown;
    const bool vertical = layout.barPosition == Am::BarLeft || layout.barPosition == Am::BarRight;
    // With a nonzero centreKeyMode the arrows run programs until the centre key clears
    // noSelection; from then on those along the bar call Izquierda or Derecha.
    const bool buttonsFirst = layout.centreKeyMode != 0 && bar.noSelection != 0;

    // Button slots 5..8 for up, down, left, right.
    int button = 0;
    bool back = false;
    bool alongBar = false;
    switch (key) {
    case PhoneKey::Left:
        button = 7, back = true, alongBar = horizontal;
        break;
    case PhoneKey::Right:
        button = 8, alongBar = horizontal;
        break;
    case PhoneKey::Up:
        button = 5, back = true, alongBar = vertical;
        break;
    case PhoneKey::Down:
        button = 6, alongBar = vertical;
        break;
    }

    // With a shown bar at Am::BarUp, Up runs slot 5 because it crosses the bar, while Left calls
    // Izquierda, or runs slot 7 if buttonsFirst holds. A hidden bar sends every arrow to its slot.
    if (bar.iconBarHidden == 1 || (!alongBar && (horizontal || vertical)) || (alongBar && buttonsFirst)) {
        runProg(button);
        return;
    }
    if (!alongBar)
        return; // a shown bar at an unknown position
    if (back)
        m_actions.Izquierda();
    else
        m_actions.Derecha();
}

// The centre key; false when it stops here.
bool KeyHandler::centre()
{
    IconBarState &bar = m_state.iconBar;
    if (m_state.nowPlaying.nowPlayingOn == 1) {
        m_actions.playPause();
        return false;
    }
    // A press during the slide is dropped, so the bar cannot be toggled again midway.
    if (m_actions.isSliding())
        return false;
    if (bar.noSelection == 1) {
        if (m_state.layout.centreKeyMode != 0) {
            bar.noSelection = 0;
            m_actions.RecargarIconos();
        } else {
            bar.iconBarHidden = bar.iconBarHidden ? 0 : 1;
            m_actions.Recargar();
            if (m_state.layout.analogClockOn == 1)
                m_actions.AnalogClock();
            m_actions.startSlide();
        }
        return true;
    }
    const int slot = bar.selectedSlot;
    // The range test guards the index into programExecs; a slot outside 1 to 5 gives an empty
    // string, which ends the press just as an empty entry does.
    const QString exec = slot >= 1 && slot <= 5 ? bar.programExecs[slot] : QString();
    if (exec.isEmpty())
        return false;
    m_actions.launchEntry(exec);
    // With the selection dropped, the next centre press takes the noSelection branch instead of
    // launching the entry again.
    bar.noSelection = 1;
    m_actions.RecargarIconos();
    return true;
}

void KeyHandler::secondDispatch(int key)
{
    NoticeState &notices = m_state.notices;
    if (key == PhoneKey::Call) {
        if (m_context.phone.phoneInCall() != 0) {
            raisePhone();
            return;
        }
        m_actions.launchById(QLatin1String(RecentCalls));
    } else if (key == PhoneKey::Side) {
        runButton(1);
    } else if (key == PhoneKey::VolumeUp || key == PhoneKey::VolumeDown) {
        if (m_state.nowPlaying.nowPlayingOn == 1) {
            m_actions.musicVolume(key == PhoneKey::VolumeUp);
            return;
        }
        if (m_context.phone.isAirplaneModeOn() == 0 && notices.popupOpen == 0) {
            // Set before the call because the popup is modal: keys handled while it is open must
            // find the flag up, or a second popup would open. KeyHandler itself never clears it.
            notices.popupOpen = 1;
            m_actions.openProfilePopup();
        }
    } else if ((key >= 0x00 && key <= 0x2A) || (key >= 0x30 && key <= 0x39)) {
        // Digits, * (0x2A) and # (0x23) are handed to the popup as typed text, so 0x35 gives "5".
        // Other codes below 0x2A, such as 0x24, open it empty; 0x2B to 0x2F open none.
        const bool dialable = (key >= 0x30 && key <= 0x39) || key == 0x2A || key == 0x23;
        const QString typed = dialable ? QString(QChar(key)) : QString();
        if (notices.popupOpen == 0) {
            notices.popupOpen = 1;
            m_actions.openDialPopup(typed);
        }
    }
    m_actions.CheckBT();
}

// During a call the call key brings the phone application forward: find its
// process id with ps, then raise its channel.
void KeyHandler::raisePhone()
{
    // Both writes must come before the read, which takes the PID from that file; without an entry
    // the channel name ends in 0.
    PhoneCommands::writePidHeader();
    PhoneCommands::appendPhonePid();
    const int pid = ZConfig(Settings::pidFile(), false).readNumEntry(QStringLiteral("LUMORA"),
                                                                     QStringLiteral("PID"), 0);
    ZMsg(QByteArray("EZX/Application/") + QByteArray::number(pid), "raise()").send();
}

void KeyHandler::keyRelease(int key)
{
    m_state.lock.idleSeconds = 0;
    if (m_state.lock.lockState != QLatin1String("NO"))
        return;
    const bool longPress = m_presses > LongPress;
    if (key == PhoneKey::Clear) {
        if (longPress && m_actions.confirmExit())
            m_actions.quit();
    } else if (key == PhoneKey::Camera) {
        if (longPress)
            PhoneCommands::startCameraFlash();
        else
            runButton(4);
    } else if (key == PhoneKey::Music) {
        musicKeyReleased(longPress);
    }
    m_presses = 0;
}

void KeyHandler::musicKeyReleased(bool longPress)
{
    NowPlayingState &nowPlaying = m_state.nowPlaying;
    nowPlaying.activePlayer = m_actions.detectPlayer();
    if (longPress) {
        if (nowPlaying.activePlayer == 1)
            m_actions.runExec(QLatin1String(MediaPlayer));
        else
            runButton(2);
        return;
    }
    // A short press switches the remote off even if the player has gone; switching it on needs a
    // detected player, and without one slot 2 runs.
    if (nowPlaying.nowPlayingOn == 1) {
        nowPlaying.nowPlayingOn = 0;
        m_actions.RecargarIconos();
    } else if (nowPlaying.activePlayer != 0) {
        nowPlaying.nowPlayingOn = 1;
        m_actions.RecargarIconos();
    } else {
        runButton(2);
    }
}

void KeyHandler::hardKey(const QByteArray &message, const QByteArray &data)
{
    if (m_state.layout.sysInfoFlag == Flag::Yes)
        m_actions.SystemInfo();
    m_actions.ShowClock();
    m_state.lock.idleSeconds = 0;
    if (m_state.lock.locked())
        return;
    if (message != "keyMsg(int,int)")
        return;
    PayloadReader reader(data);
    const int code = reader.readInt32();
    const int kind = reader.readInt32();
    // Checked after both reads, so a payload shorter than two ints runs nothing.
    if (reader.ok() && code == PhoneKey::Voice && kind == 1)
        runButton(3);
}
