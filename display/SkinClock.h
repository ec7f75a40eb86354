#pragma once

#include "platform/files/FileWatch.h"
#include "platform/store/ZConfig.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

class QDateTime;
class QPixmap;
class ZImage;
struct ClockState;
struct DesktopContext;
struct DesktopWidgets;

// The picture clock of a clock skin: digit or binary layout and the calendar,
// in the eight skin-clock images. A picture is loaded only when its value
// changed (or a redraw was asked for), and decoded only when its file changed.
class SkinClock
{
public:
    SkinClock(DesktopContext &context, DesktopWidgets &widgets, ClockState &state);

    // ScreenX::readWallClock. Also sets the clock timer's interval: 5000 ms for
    // the digit layout, the skin's Interval for the binary one.
    void readWallClock();

    // The interval readWallClock() last gave the clock timer (ms).
    int interval() const { return m_interval; }

    // What image n (1..8) shows at a moment: its picture file and the group
    // whose Left, Top (and Space, for a second digit) place it. An image
    // without a picture is not shown by this skin. readWallClock() loads
    // exactly these, so a skin's files can be checked against them.
    struct Image
    {
        QString picture;
        QString group;
        bool spaced = false;
    };
    static std::array<Image, 8> imagesAt(const ZConfig &skin, const QString &skinDir,
                                         const QDateTime &moment);

private:
    void digitLayout(const ZConfig &skin, const QDateTime &now,
                     const std::array<Image, 8> &images);
    // kept: of each image, whether its picture is the one shown last, from
    // files unchanged since.
    void binaryLayout(const ZConfig &skin, const QDateTime &now,
                      const std::array<Image, 8> &images, const std::array<bool, 8> &kept);
    void setInterval(int msecs);
    // Image n (1..8) shows the picture, skipped when it already does.
    void show(int n, const QPixmap &picture);
    // Image n still shows what show() last gave it.
    bool stillShows(int n) const;
    // Image n at the group's (Left, Top + offset) in skin coordinates.
    void place(int n, const ZConfig &skin, const Image &image);
    void hide(int n);
    ZImage *image(int n) const;

    DesktopContext &m_context;
    DesktopWidgets &m_widgets;
    ClockState &m_state;
    int m_interval = 5000;

    // The skin in the settings, and the settings content it was read from.
    quint64 m_skinFrom = 0;
    QString m_skinDir;
    QString m_skinFile;
    // The skin as last read, kept with what it says of the layout while
    // nothing that readWallClock() read can have changed.
    std::optional<ZConfig> m_skin;
    bool m_binary = false;
    int m_binaryInterval = 0;
    std::array<qint64, 8> m_showing{};
    FileWatch::Reads m_read;
    // What m_images were worked out from.
    struct Shown
    {
        QString skinDir;
        quint64 contentKey = 0;
        QDate date;
        int hour = -1;
        int minute = -1;
        int second = -1;
        bool operator==(const Shown &o) const
        {
            return contentKey == o.contentKey && date == o.date && hour == o.hour
                   && minute == o.minute && second == o.second && skinDir == o.skinDir;
        }
    };
    Shown m_shown;
    std::array<Image, 8> m_images;
    // Where each image was placed from, in skin coordinates.
    struct Placed
    {
        quint64 contentKey = 0;
        QString group;
        bool spaced = false;
        int left = 0;
        int top = 0;
    };
    std::array<Placed, 8> m_placed;
};
