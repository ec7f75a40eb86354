#include "display/SystemInfoLines.h"

#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "platform/widgets/ZLabel.h"


namespace {

const QString OperatingPointFile = QStringLiteral("/sys/mpm/op");
const QString MeminfoFile = QStringLiteral("/proc/meminfo");

// Lines of the memory report, counted from 1: two memory figures and the swap.
constexpr int MemLineA = 2;
constexpr int MemLineB = 4;
constexpr int SwapLine = 13;

// Line n (from 1) of the text, without its line end; empty when there is none.
QByteArrayView lineOf(QByteArrayView text, int n)
{
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            return {};
        start = end + 1;
    }
    qsizetype end = text.indexOf('\n', start);
    if (end < 0)
        end = text.size();
    QByteArrayView line = text.sliced(start, end - start);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Cuts a formatted number to at most two decimals, without rounding.
QString twoDecimals(QString text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text.truncate(dot + 3);
    return text;
}

} // namespace

SystemInfoLines::SystemInfoLines(DesktopWidgets &widgets, const LayoutState &layout)
    : m_widgets(widgets), m_layout(layout), m_operatingPoint(OperatingPointFile),
      m_meminfo(MeminfoFile)
{
}

qint64 SystemInfoLines::meminfoValue(QByteArrayView line)
{
    // The field can be wider than any fixed window of the line, so take the
    // last word as a whole number, or the one before it when the last word
    // is a unit such as "kB".
    QByteArrayView rest = line;
    for (int word = 0; word < 2; ++word) {
        while (!rest.isEmpty() && isBlank(rest.back()))
            rest.chop(1);
        qsizetype start = rest.size();
        while (start > 0 && !isBlank(rest.at(start - 1)))
            --start;
        if (start == rest.size())
            return 0;
        bool ok = false;
        const qint64 value = rest.sliced(start).toLongLong(&ok, 10);
        if (ok)
            return value > 0 ? value : 0;
        rest.truncate(start);
    }
    return 0;
}

QString SystemInfoLines::formatSize(qint64 n)
{
    if (n < 1024)
        return QString::number(n) + QStringLiteral(" Kb");
    if (n < 1048576)
        return twoDecimals(QString::asprintf("%g", double(n) / 1024)) + QStringLiteral(" Mb");
    return twoDecimals(QString::asprintf("%g", double(n) / 1024 / 1024)) + QStringLiteral(" Gb");
}

QString SystemInfoLines::formatSize(const QString &kilobytes)
{
    bool ok = false;
    const qint64 n = kilobytes.toLongLong(&ok, 10);
    return formatSize(ok ? n : 0);
}

QString SystemInfoLines::Formatted::of(qint64 kilobytes)
{
    if (kilobytes != value || text.isNull()) {
        value = kilobytes;
        text = formatSize(kilobytes);
    }
    return text;
}

void SystemInfoLines::refresh()
{
    const QByteArray opFile = m_operatingPoint.head(256);
    // Lines 2, 4 and 13 of the report fit well within its first 4 KiB.
    const QByteArray report = m_meminfo.head(4096);
    const bool captions = Flag::isOn(m_layout.sysInfoShowText);
    const bool singleLine = Flag::isOn(m_layout.sysInfoSingleLine);
    // The same bytes as last time give the same texts: no parsing.
    if (!m_textsValid || opFile != m_read.operatingPoint || report != m_read.report
        || captions != m_source.captions || singleLine != m_source.singleLine) {
        m_read = {opFile, report};
        // Summed in 64 bits: two large fields must not wrap into a negative size.
        const Source source{QByteArray(lineOf(opFile, 1).toByteArray()),
                            meminfoValue(lineOf(report, MemLineA))
                                + meminfoValue(lineOf(report, MemLineB)),
                            meminfoValue(lineOf(report, SwapLine)), captions, singleLine};
        if (!m_textsValid || !(source == m_source)) {
            m_source = source;
            m_texts = texts(source);
            m_textsValid = true;
        }
    }
    // Texts already shown are left alone, so a tick that changes nothing
    // repaints nothing.
    ZLabel *const *lines = m_widgets.sysInfoLabels.data();
    for (int n = 0; n < 3; ++n) {
        if (lines[n])
            lines[n]->setText(m_texts[n]);
    }
}

std::array<QString, 3> SystemInfoLines::texts(const Source &source)
{
    const QString op = QString::fromLocal8Bit(source.operatingPoint);
    const QString memText = m_memory.of(source.memory);
    const QString swapText = m_swap.of(source.swap);
    const QString cpuCaption = QStringLiteral("CPU: ");
    const QString memCaption = QStringLiteral("Mem: ");
    std::array<QString, 3> lines;
    if (source.singleLine)
        lines[0] = cpuCaption + op + QStringLiteral(" - ") + memCaption + memText
                   + QStringLiteral(" + ") + swapText;
    else
        lines[0] = source.captions ? cpuCaption + op : op;
    lines[1] = source.captions ? memCaption + memText : memText;
    lines[2] = source.captions ? QStringLiteral("Swap: ") + swapText : swapText;
    return lines;
}
