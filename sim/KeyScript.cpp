/*
 * Plays the steps as a state machine on one repeating timer: start() rewinds, and next() posts at
 * most one press or release at each timeout. m_step, m_pressesDone and m_down hold the whole
 * position between ticks, so a nested event loop opened by a key goes on from the same place. The
 * target is looked up anew for each event, because the key before it may have moved the focus.
 */
#include "sim/KeyScript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyScript::KeyScript(const QList<KeyNames::Step> &steps, QWidget *fallbackTarget,
                     int intervalMs, QObject *parent)
    : QObject(parent)
    , m_steps(steps)
    , m_fallback(fallbackTarget)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &KeyScript::next);
}

void KeyScript::start()
{
    m_step = 0;
    m_pressesDone = 0;
    m_down = false;
    m_timer.start();
}

QWidget *KeyScript::keyTarget(QWidget *fallback)
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return fallback;
}

void KeyScript::post(bool press, bool repeat)
{
    const KeyNames::Step &step = m_steps.at(m_step);
    const int key = step.key.hostKey ? step.key.hostKey : step.key.phoneCode;
    // Printable keys carry their character, as the keyboard's do.
    const QString text = key < 0x1000 ? QString(QChar(key)) : QString();
    QWidget *target = keyTarget(m_fallback);
    if (!target)
        return;
    QApplication::postEvent(target, new QKeyEvent(press ? QEvent::KeyPress : QEvent::KeyRelease,
                                                  key, Qt::NoModifier, text, repeat));
}

// One event per tick. A held key: its presses (repeats after the first), then
// its release. A key pressed N times: press and release, N times.
void KeyScript::next()
{
    if (m_step >= m_steps.size()) {
        m_timer.stop();
        emit finished();
        return;
    }
    const KeyNames::Step &step = m_steps.at(m_step);
    // "5:2" ticks as press, release, press, release; a held key ticks as eight presses, and the
    // ninth tick releases it. Only a release with all presses done moves on to the next step.
    const bool lastPress = m_pressesDone == step.presses;
    if (m_down && (!step.held || lastPress)) {
        post(false, false);
        m_down = false;
        if (lastPress) {
            ++m_step;
            m_pressesDone = 0;
        }
        return;
    }
    if (m_pressesDone == 0)
        emit pressed(step.text);
    post(true, m_pressesDone > 0 && step.held);
    m_down = true;
    ++m_pressesDone;
}
