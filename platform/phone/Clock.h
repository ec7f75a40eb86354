#pragma once

#include <QDateTime>

// Where the desktop takes the time from, so tests and screenshots can fix it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The host's local time.
class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Starts at a given moment and runs on from there at the host's pace (the
// simulator's --clock), or stands still until set again (tests).
class SetClock : public Clock
{
public:
    explicit SetClock(const QDateTime &start, bool running = false);

    QDateTime now() const override;
    void set(const QDateTime &moment);
    void advance(qint64 msecs);

private:
    QDateTime m_start;
    qint64 m_hostStartMs;
    bool m_running;
};
