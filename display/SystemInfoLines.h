#pragma once

#include <QByteArrayView>
#include <QString>

struct DesktopWidgets;
struct LayoutState;

// The three system-information lines: the processor's operating point, memory
// and swap from the kernel's memory report. Fills the labels the layout has
// placed; never moves or hides them.
class SystemInfoLines
{
public:
    SystemInfoLines(DesktopWidgets &widgets, const LayoutState &layout);

    // Reads both sources and sets the three texts (ScreenX::SystemInfo).
    void refresh();

    // A kilobyte count as shown: "512 Kb", "1.46 Mb", "1.5 Gb".
    static QString formatSize(qint64 kilobytes);
    static QString formatSize(const QString &kilobytes);

    // The kilobyte count of one line of the memory report ("MemFree:  1234 kB"):
    // the whole number before the unit; 0 when there is none.
    static qint64 meminfoValue(QByteArrayView line);

private:
    // The last size formatted, kept while the count stays the same.
    struct Formatted
    {
        qint64 value = 0;
        QString text;
        QString of(qint64 kilobytes);
    };

    DesktopWidgets &m_widgets;
    const LayoutState &m_layout;
    Formatted m_memory;
    Formatted m_swap;
};
