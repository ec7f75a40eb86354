#pragma once

#include "platform/files/KeptFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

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

    // What the three texts are made from.
    struct Source
    {
        QByteArray operatingPoint;
        qint64 memory = 0;
        qint64 swap = 0;
        bool captions = false;
        bool singleLine = false;
        bool operator==(const Source &o) const
        {
            return memory == o.memory && swap == o.swap && captions == o.captions
                   && singleLine == o.singleLine && operatingPoint == o.operatingPoint;
        }
    };
    std::array<QString, 3> texts(const Source &source);

    DesktopWidgets &m_widgets;
    const LayoutState &m_layout;
    Formatted m_memory;
    Formatted m_swap;
    KeptFile m_operatingPoint;
    KeptFile m_meminfo;
    // The files' bytes the texts were last made from.
    struct Read
    {
        QByteArray operatingPoint;
        QByteArray report;
    } m_read;
    Source m_source;
    std::array<QString, 3> m_texts;
    bool m_textsValid = false;
};
