#pragma once

#include "platform/files/FileStamp.h"
#include "platform/files/FileWatch.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTime>

#include <optional>

struct DesktopContext;
struct DesktopWidgets;
struct WallpaperState;

// The analogue clock's hands, painted on a copy of the composed wallpaper and
// installed as the background. Skips all work while the hands would land where
// they already are on the same background.
class ClockHands
{
public:
    ClockHands(DesktopContext &context, DesktopWidgets &widgets, const WallpaperState &wallpaper);

    // ScreenX::AnalogClock.
    void paint();

    // Clockwise degrees from 12 o'clock.
    static int hourAngle(const QTime &time);
    static int minuteAngle(const QTime &time);

private:
    DesktopContext &m_context;
    DesktopWidgets &m_widgets;
    const WallpaperState &m_wallpaper;

    // What the installed background was made from.
    struct DrawnFrom
    {
        int hourDegrees;
        int minuteDegrees;
        QRect face;
        qint64 wallpaperKey;
        QString hourPath;
        QString minutePath;
        FileStamp hourStamp;
        FileStamp minuteStamp;

        bool operator==(const DrawnFrom &o) const
        {
            return hourDegrees == o.hourDegrees && minuteDegrees == o.minuteDegrees
                   && face == o.face && wallpaperKey == o.wallpaperKey && hourPath == o.hourPath
                   && minutePath == o.minutePath && hourStamp == o.hourStamp
                   && minuteStamp == o.minuteStamp;
        }
    };
    std::optional<DrawnFrom> m_drawn;
    qint64 m_installedKey = 0;
    // The hands' files and the settings content they were read from, and
    // the files' stamps: looked at again only when something may have changed.
    quint64 m_handsFrom = 0;
    QString m_hourPath;
    QString m_minutePath;
    FileStamp m_hourStamp;
    FileStamp m_minuteStamp;
    FileWatch::Reads m_read;
};
