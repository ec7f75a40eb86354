#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <optional>

class Clock;

// The phone kernel's files that the desktop's system information reads,
// played by the simulated phone: /proc/meminfo (in the phone kernel's layout)
// and /sys/mpm/op, with a phone's figures that move a little over time.
// The phone's state fixes them: MemFree (kB free as the desktop counts it,
// free and cached together) and CpuSpeed (MHz), set with `lumoractl state`.
class PhoneSystemFiles : public QObject
{
    Q_OBJECT
public:
    // Plays the files from now on.
    explicit PhoneSystemFiles(const Clock &clock, QObject *parent = nullptr);

    // Writes them again each time the timer fires (the desktop's clock, their
    // only reader): no wake-up of their own, and none while it stands still
    // (the display off).
    void refreshWith(const QTimer *timer);

    // The files' text at a moment (seconds of the phone's clock): the figures
    // given, or the moving ones where none is given.
    static QByteArray meminfo(qint64 seconds, std::optional<qint64> memFreeKb);
    static QByteArray operatingPoint(qint64 seconds, std::optional<qint64> speedMhz);
    // The memory report with these figures in the lines the desktop reads.
    static QByteArray meminfo(qint64 memFreeKb, qint64 cachedKb, qint64 swapFreeKb);

    // Writes both files under the phone root for that moment, as the phone's
    // state has them. False when one could not be written.
    static bool write(qint64 seconds);
    // Writes both files with these texts (durable: as any file, fsynced).
    static bool write(const QByteArray &meminfoText, const QByteArray &operatingPointText,
                      bool durable = true);

private:
    void refresh();

    const Clock &m_clock;
    QByteArray m_written;
};
