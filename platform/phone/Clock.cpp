/*
 * Adds the host milliseconds elapsed since the last set to a stored moment, or returns that moment
 * unchanged while stopped.
 */
#include "platform/phone/Clock.h"

SetClock::SetClock(const QDateTime &start, bool running)
    : m_start(start)
    , m_hostStartMs(QDateTime::currentMSecsSinceEpoch())
    , m_running(running)
{
}

QDateTime SetClock::now() const
{
    if (!m_running)
        return m_start;
    return m_start.addMSecs(QDateTime::currentMSecsSinceEpoch() - m_hostStartMs);
}

void SetClock::set(const QDateTime &moment)
{
    m_start = moment;
    // Without this a running clock would also add the time elapsed before the set.
    m_hostStartMs = QDateTime::currentMSecsSinceEpoch();
}

void SetClock::advance(qint64 msecs)
{
    m_start = m_start.addMSecs(msecs);
}
