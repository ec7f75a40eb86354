#include "sim/PhoneSystemFiles.h"

#include "platform/files/ZConfigFile.h"
#include "platform/phone/Clock.h"
#include "platform/phone/SimulatedPhone.h"

#include <cmath>
#include <utility>

namespace {

const QString MeminfoFile = QStringLiteral("/proc/meminfo");
const QString OperatingPointFile = QStringLiteral("/sys/mpm/op");

// A 48 MB phone with a swap file on its card.
constexpr qint64 MemTotal = 49152;
constexpr qint64 SwapTotal = 16384;

// A slow swing around a middle figure, so that two reads a while apart differ
// a little, as a running phone's do.
qint64 swing(qint64 middle, qint64 amplitude, qint64 seconds, double periodSeconds)
{
    const double angle = 2 * M_PI * double(seconds % qint64(periodSeconds)) / periodSeconds;
    return middle + qint64(std::lround(double(amplitude) * std::sin(angle)));
}

QByteArray line(const char *name, qint64 kilobytes)
{
    return QByteArray(name).leftJustified(14, ' ')
        + QByteArray::number(kilobytes).rightJustified(8, ' ') + " kB\n";
}

std::optional<qint64> stateFigure(const char *key)
{
    bool ok = false;
    const qint64 value = SimulatedPhone::state(key).toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

// Both files' texts at a moment, as the phone's state has them.
std::pair<QByteArray, QByteArray> reportsAt(qint64 seconds)
{
    using State = SimulatedPhone::State;
    return {PhoneSystemFiles::meminfo(seconds, stateFigure(State::MemFree)),
            PhoneSystemFiles::operatingPoint(seconds, stateFigure(State::CpuSpeed))};
}

} // namespace

PhoneSystemFiles::PhoneSystemFiles(const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{
    refresh();
}

void PhoneSystemFiles::refreshWith(const QTimer *timer)
{
    connect(timer, &QTimer::timeout, this, &PhoneSystemFiles::refresh);
}

void PhoneSystemFiles::refresh()
{
    const auto [memory, speed] = reportsAt(m_clock.now().toSecsSinceEpoch());
    // A kernel's reports: nothing to keep through a crash, nothing to write
    // when they say what they said, and written over in place while their
    // size stays (as it does: the figures are of fixed width).
    if (memory + speed == m_written)
        return;
    const bool inPlace = ZConfigFile::overwriteSameSize(MeminfoFile, memory)
        && ZConfigFile::overwriteSameSize(OperatingPointFile, speed);
    if (inPlace || write(memory, speed, false))
        m_written = memory + speed;
}

QByteArray PhoneSystemFiles::meminfo(qint64 seconds, std::optional<qint64> memFreeKb)
{
    // The desktop shows MemFree + Cached: a figure of the state is all free.
    const qint64 free = memFreeKb ? *memFreeKb : swing(4300, 900, seconds, 97);
    const qint64 cached = memFreeKb ? 0 : swing(14800, 400, seconds, 131);
    const qint64 swapFree = swing(12100, 300, seconds, 173);
    return meminfo(free, cached, swapFree);
}

QByteArray PhoneSystemFiles::meminfo(qint64 free, qint64 cached, qint64 swapFree)
{
    return line("MemTotal:", MemTotal) + line("MemFree:", free) + line("Buffers:", 212)
        + line("Cached:", cached) + line("SwapCached:", 0) + line("Active:", 21344)
        + line("Inactive:", 9876) + line("HighTotal:", 0) + line("HighFree:", 0)
        + line("LowTotal:", MemTotal) + line("LowFree:", free) + line("SwapTotal:", SwapTotal)
        + line("SwapFree:", swapFree) + line("Dirty:", 8) + line("Writeback:", 0)
        + line("Mapped:", 11920) + line("Slab:", 3104) + line("CommitLimit:", 40960)
        + line("Committed_AS:", 52212) + line("PageTables:", 412);
}

QByteArray PhoneSystemFiles::operatingPoint(qint64 seconds, std::optional<qint64> speedMhz)
{
    // The phone's power manager steps up now and then.
    const qint64 mhz = speedMhz ? *speedMhz : (seconds / 30 % 4 == 0 ? 416 : 312);
    return QByteArray::number(mhz) + " MHz\n";
}

bool PhoneSystemFiles::write(qint64 seconds)
{
    const auto [memory, speed] = reportsAt(seconds);
    return write(memory, speed);
}

bool PhoneSystemFiles::write(const QByteArray &meminfoText, const QByteArray &operatingPointText,
                             bool durable)
{
    const bool memory = ZConfigFile::writePhoneFile(MeminfoFile, meminfoText, durable);
    const bool speed = ZConfigFile::writePhoneFile(OperatingPointFile, operatingPointText, durable);
    return memory && speed;
}
