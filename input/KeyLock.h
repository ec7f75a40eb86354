#pragma once

#include <QString>

class ZSoftKey;
struct DesktopContext;

// The desktop's own key lock: "YES" while locked.
struct LockState
{
    QString lockState = QStringLiteral("NO");
    int idleSeconds = 0;

    bool locked() const { return lockState == QLatin1String("YES"); }
};

// Locks by hand or after the slider stayed closed without key activity, and
// unlocks; while locked the soft keys show only the unlock text.
class KeyLock
{
public:
    KeyLock(LockState &state, DesktopContext &context);

    // bloquear: lock now, the phone's keypad too.
    void lockNow(ZSoftKey *softKeys);
    // One tick of the automatic lock, for a tick of tickMs milliseconds (a
    // clock skin may change it); true when it has just locked.
    bool tick(ZSoftKey *softKeys, int tickMs);
    // The state part of DesbloquearAhora (the caller restores the soft keys).
    void unlock();
    // Any key activity.
    void resetIdle() { m_state.idleSeconds = 0; }
    // The locked soft keys: the left one blank, the right one the unlock text.
    void showLocked(ZSoftKey *softKeys);

private:
    LockState &m_state;
    DesktopContext &m_context;
};
