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
// RepeatIntervalMs until it is let go, and one release. The hold is measured
// from the first press to the real release.
//
// The keyboard's own repeats are dropped: events marked as repeats, and a
// release followed within PairMs by a press of the same key (the X server
// sends its repeats as such pairs, and Qt does not always mark them). So a
// release is known to be real only PairMs after it came.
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

private:
    void post(int key, QEvent::Type type, bool autoRepeat);
    void repeat();
    // The pending release was the real one: the repeats the hold still owes, then the release.
    void release();

    QWidget *m_fallback;
    QTimer m_repeat;
    QTimer m_releasing;
    QElapsedTimer m_held;
    qint64 m_heldMs = 0;
    int m_key = 0;
    Qt::KeyboardModifiers m_modifiers;
    QString m_text;
    int m_repeats = 0;
};
