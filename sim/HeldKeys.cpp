#include "sim/HeldKeys.h"

#include "sim/KeyScript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

HeldKeys::HeldKeys(QWidget *fallback, QObject *parent)
    : QObject(parent)
    , m_fallback(fallback)
{
    connect(&m_timer, &QTimer::timeout, this, &HeldKeys::repeat);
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
        m_key = key;
        m_modifiers = event->modifiers();
        m_text = event->text();
        m_repeats = 0;
        m_held.start();
        m_timer.start(RepeatDelayMs);
        return false;
    }
    if (key != m_key)
        return false;
    m_timer.stop();
    // A busy event loop may have missed ticks: the hold's length counts, and
    // the release comes after the repeats it owes.
    const int missing = repeatsFor(m_held.elapsed()) - m_repeats;
    if (missing > 0) {
        for (int i = 0; i < missing; ++i)
            post(QEvent::KeyPress, true);
        post(QEvent::KeyRelease, false);
    }
    m_key = 0;
    return missing > 0;
}

void HeldKeys::repeat()
{
    m_timer.setInterval(RepeatIntervalMs);
    post(QEvent::KeyPress, true);
}

void HeldKeys::post(QEvent::Type type, bool autoRepeat)
{
    if (type == QEvent::KeyPress)
        ++m_repeats;
    if (QWidget *target = KeyScript::keyTarget(m_fallback))
        QApplication::postEvent(target, new QKeyEvent(type, m_key, m_modifiers, m_text, autoRepeat));
}
