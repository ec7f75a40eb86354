#include "sim/HeldKeys.h"

#include "sim/KeyScript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

HeldKeys::HeldKeys(QWidget *fallback, QObject *parent)
    : QObject(parent)
    , m_fallback(fallback)
{
    m_repeat.setTimerType(Qt::PreciseTimer);
    connect(&m_repeat, &QTimer::timeout, this, &HeldKeys::repeat);
    m_releasing.setSingleShot(true);
    connect(&m_releasing, &QTimer::timeout, this, &HeldKeys::release);
}

int HeldKeys::repeatsFor(qint64 heldMs)
{
    if (heldMs < RepeatDelayMs)
        return 0;
    return 1 + int((heldMs - RepeatDelayMs) / RepeatIntervalMs);
}

bool HeldKeys::handle(QKeyEvent *event)
{
    if (event->nativeScanCode() == 0)
        return false;
    if (event->isAutoRepeat())
        return true;
    const int key = event->key();
    if (event->type() == QEvent::KeyPress) {
        if (m_releasing.isActive() && key == m_key) {
            m_releasing.stop();
            return true;
        }
        if (m_releasing.isActive())
            release();
        m_key = key;
        m_modifiers = event->modifiers();
        m_text = event->text();
        m_repeats = 0;
        m_held.start();
        m_repeat.start(RepeatDelayMs);
        post(key, QEvent::KeyPress, false);
        return true;
    }
    if (key != m_key || m_releasing.isActive()) {
        // A key let go after another was pressed: its press is delivered already.
        post(key, QEvent::KeyRelease, false);
        return true;
    }
    m_heldMs = m_held.elapsed();
    m_releasing.start(PairMs);
    return true;
}

// The repeats the hold owes by now; none while a release may be the real one.
void HeldKeys::repeat()
{
    m_repeat.setInterval(RepeatIntervalMs);
    if (m_releasing.isActive())
        return;
    for (int owed = repeatsFor(m_held.elapsed()) - m_repeats; owed > 0; --owed)
        post(m_key, QEvent::KeyPress, true);
}

void HeldKeys::release()
{
    m_releasing.stop();
    m_repeat.stop();
    // A busy event loop may have missed ticks: the hold's length counts.
    for (int missing = repeatsFor(m_heldMs) - m_repeats; missing > 0; --missing)
        post(m_key, QEvent::KeyPress, true);
    post(m_key, QEvent::KeyRelease, false);
    m_key = 0;
}

void HeldKeys::post(int key, QEvent::Type type, bool autoRepeat)
{
    if (type == QEvent::KeyPress && autoRepeat)
        ++m_repeats;
    const QString text = key == m_key ? m_text : QString();
    if (QWidget *target = KeyScript::keyTarget(m_fallback))
        QApplication::postEvent(target, new QKeyEvent(type, key, key == m_key ? m_modifiers : Qt::NoModifier,
                                                      text, autoRepeat));
}
