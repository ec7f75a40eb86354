#include "sim/SimClock.h"

SimClock::SimClock(const QDateTime &start, bool running)
    : m_start(start.isValid() ? start : QDateTime::currentDateTime())
    , m_speed(running ? 1 : 0)
{
    m_since.start();
}

QDateTime SimClock::now() const
{
    return m_start.addMSecs(m_since.elapsed() * m_speed);
}

void SimClock::set(const QDateTime &moment)
{
    m_start = moment;
    m_since.restart();
}

void SimClock::setSpeed(int speed)
{
    // From where the clock is now: a change of pace never jumps.
    set(now());
    m_speed = qMax(0, speed);
}
