#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTimer>

class QKeyEvent;
class QWidget;

// The phone's keypad times a held key itself: whatever the keyboard's own
// repeat does (the X server's repeat on, off or at any rate), a key held down
// gives its first press, then a repeated press after RepeatDelayMs and every
// RepeatIntervalMs until it is let go, and one release. The keyboard's own
// repeats (auto-repeat press and release pairs) are dropped; the hold is
// measured from the first press to the real release.
//
// Only keys from the keyboard are timed: they carry its scan code. Scripted
// keys and the repeats made here carry none and pass untouched.
class HeldKeys : public QObject
{
    Q_OBJECT
public:
    static constexpr int RepeatDelayMs = 500;
    static constexpr int RepeatIntervalMs = 100;

    // Repeats go where a key goes now (KeyScript::keyTarget), else to fallback.
    explicit HeldKeys(QWidget *fallback, QObject *parent = nullptr);

    // The application's key hook: true when the event is dropped or replaced.
    bool handle(QKeyEvent *event);

    // Repeated presses a hold of this long gives, after its first press.
    static int repeatsFor(qint64 heldMs);

private:
    void post(QEvent::Type type, bool autoRepeat);
    void repeat();

    QWidget *m_fallback;
    QTimer m_timer;
    QElapsedTimer m_held;
    int m_key = 0;
    Qt::KeyboardModifiers m_modifiers;
    QString m_text;
    int m_repeats = 0;
};
