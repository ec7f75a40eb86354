#pragma once

#include "settings/SettingsKeys.h"

#include <QDateTime>
#include <QString>

// What the clock parts remember between ticks: the note shown last, the
// wall changer's interval, and what the skin clock last drew.
struct ClockState
{
    // Note shown last (1..Count); 0 before the first.
    int noteIndex = 0;

    // Start of the current wall-changer interval and time of the last check.
    QDateTime wallIntervalStart;
    QDateTime wallLastCheck;

    // "Yes" makes the next readWallClock() load every picture again.
    QString redraw = Flag::Yes;
    int lastHour = -1;
    int lastMinute = -1;
    int lastSecond = -1;
    int lastDayOfWeek = -1;
    int lastDay = -1;
    int lastMonth = -1;

    // Called when the desktop is built: the wall changer counts from here.
    void start(const QDateTime &now)
    {
        wallIntervalStart = now;
        wallLastCheck = now;
    }
};
