#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class QKeyEvent;
class QWidget;

// The phone's keypad times a held key itself: whatever the keyboard's own
// repeat does (the X server's repeat on, off or at any rate), a key held down
// gives its first press, then a repeated press after RepeatDelayMs and every
// RepeatIntervalMs until it is let go, and one release. The hold is measured
// from the first press to the real release.
//
// A key is known by its scan code, not by what it types: Shift+8 pressed as
// "*" may be let go as "8" once Shift is up, and its release is the "*"'s.
//
// The keyboard's own repeats are dropped: events marked as repeats, and a
// release followed by a press of the same key with the same timestamp (the X
// server sends its repeats as such pairs, and Qt does not always mark them).
// A release is known to be real when the next press has another timestamp,
// or when none came within PairMs.
//
// Every key still down is let go when the simulator loses the keyboard: its
// release would go to another program.
//
// Only keys from the keyboard are timed: they carry its scan code. Scripted
// keys and the events made here carry none and pass untouched. The keyboard's
// keys are taken and given again as posted events, so they stay in order.
class HeldKeys : public QObject
{
    Q_OBJECT
public:
    static constexpr int RepeatDelayMs = 500;
    static constexpr int RepeatIntervalMs = 100;
    static constexpr int PairMs = 50;

    // Keys go where a key goes now (KeyScript::keyTarget), else to fallback.
    explicit HeldKeys(QWidget *fallback, QObject *parent = nullptr);

    // The application's key hook: true when the event is dropped or replaced.
    bool handle(QKeyEvent *event);

    // Repeated presses a hold of this long gives, after its first press.
    static int repeatsFor(qint64 heldMs);

public slots:
    // Lets go of every key that is down, as if each were released now.
    void releaseAll();

private:
    struct Down
    {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    void post(const Down &down, QEvent::Type type, bool autoRepeat);
    void repeat();
    // The pending release was the real one: the repeats the hold still owes, then the release.
    void release();

    QWidget *m_fallback;
    QTimer m_repeat;
    QTimer m_releasing;
    QElapsedTimer m_held;
    qint64 m_heldMs = 0;
    // The keys down by scan code, as they were pressed.
    QHash<quint32, Down> m_down;
    // The key being timed (0: none) and the timestamp of its pending release.
    quint32 m_scan = 0;
    quint64 m_releaseTime = 0;
    int m_repeats = 0;
};
