#include "sim/HeldKeys.h"

#include "sim/KeyScript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

HeldKeys::HeldKeys(QWidget *fallback, QObject *parent)
    : QObject(parent)
    , m_fallback(fallback)
{
    m_repeat.setTimerType(Qt::PreciseTimer);
    connect(&m_repeat, &QTimer::timeout, this, &HeldKeys::repeat);
    m_releasing.setSingleShot(true);
    connect(&m_releasing, &QTimer::timeout, this, &HeldKeys::release);
    // The keyboard went to another program: no release will come here.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (!window)
            releaseAll();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            releaseAll();
    });
}

int HeldKeys::repeatsFor(qint64 heldMs)
{
    if (heldMs < RepeatDelayMs)
        return 0;
    return 1 + int((heldMs - RepeatDelayMs) / RepeatIntervalMs);
}

bool HeldKeys::handle(QKeyEvent *event)
{
    const quint32 scan = event->nativeScanCode();
    if (scan == 0)
        return false;
    if (event->isAutoRepeat())
        return true;
    if (event->type() == QEvent::KeyPress) {
        if (m_releasing.isActive()) {
            // The X server's repeat: a release and a press at the same moment.
            if (scan == m_scan && event->timestamp() == m_releaseTime) {
                m_releasing.stop();
                return true;
            }
            release();
        }
        if (m_down.contains(scan))
            return true;
        m_down.insert(scan, {event->key(), event->modifiers(), event->text()});
        m_scan = scan;
        m_repeats = 0;
        m_held.start();
        m_repeat.start(RepeatDelayMs);
        post(m_down.value(scan), QEvent::KeyPress, false);
        return true;
    }
    if (!m_down.contains(scan))
        return true;
    if (scan != m_scan || m_releasing.isActive()) {
        // A key let go after another was pressed: its press is delivered already.
        post(m_down.take(scan), QEvent::KeyRelease, false);
        return true;
    }
    m_heldMs = m_held.elapsed();
    m_releaseTime = event->timestamp();
    m_releasing.start(PairMs);
    return true;
}

// The repeats the hold owes by now; none while a release may be the real one.
void HeldKeys::repeat()
{
    m_repeat.setInterval(RepeatIntervalMs);
    if (m_releasing.isActive() || !m_scan)
        return;
    for (int owed = repeatsFor(m_held.elapsed()) - m_repeats; owed > 0; --owed)
        post(m_down.value(m_scan), QEvent::KeyPress, true);
}

void HeldKeys::release()
{
    m_releasing.stop();
    m_repeat.stop();
    if (!m_scan)
        return;
    const Down down = m_down.take(m_scan);
    m_scan = 0;
    // A busy event loop may have missed ticks: the hold's length counts.
    for (int missing = repeatsFor(m_heldMs) - m_repeats; missing > 0; --missing)
        post(down, QEvent::KeyPress, true);
    post(down, QEvent::KeyRelease, false);
}

void HeldKeys::releaseAll()
{
    if (m_scan && !m_releasing.isActive())
        m_heldMs = m_held.elapsed();
    release();
    const QList<Down> rest = m_down.values();
    m_down.clear();
    for (const Down &down : rest)
        post(down, QEvent::KeyRelease, false);
}

void HeldKeys::post(const Down &down, QEvent::Type type, bool autoRepeat)
{
    if (type == QEvent::KeyPress && autoRepeat)
        ++m_repeats;
    if (QWidget *target = KeyScript::keyTarget(m_fallback))
        QApplication::postEvent(target, new QKeyEvent(type, down.key, down.modifiers, down.text, autoRepeat));
}
