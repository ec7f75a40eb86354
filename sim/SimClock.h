#pragma once

#include "platform/phone/Clock.h"

#include <QElapsedTimer>

// The simulated phone's clock: set to any moment, standing still or running
// at the host's pace or faster (×60 shows an hour in a minute), so a person
// can watch clocks, the slideshow and the key lock without waiting.
class SimClock : public Clock
{
public:
    // An invalid start: the host's time now.
    SimClock(const QDateTime &start, bool running);

    QDateTime now() const override;
    void set(const QDateTime &moment);
    // Phone seconds per host second; 0 stands still.
    void setSpeed(int speed);
    int speed() const { return m_speed; }

private:
    QDateTime m_start;
    QElapsedTimer m_since;
    int m_speed = 1;
};
