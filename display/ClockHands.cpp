/*
 * Paints an analogue clock by turning two hand pictures and drawing them on a copy of the clean
 * wallpaper, which then becomes the desktop's background. paint() works in stages: it refreshes
 * the hand paths and file stamps if a watched file changed, works out the angles, compares
 * everything with the last drawing and redraws if something differs. The members keep that last
 * drawing's inputs and the key of the installed picture, so a repeated call costs little.
 */
#include "display/ClockHands.h"

#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "platform/files/PictureCache.h"
#include "display/WallpaperState.h"
#include "platform/phone/Clock.h"
#include "platform/files/FileStamp.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "settings/Settings.h"

#include <QPainter>
#include <QTransform>

namespace {

// The hand turned about its centre; the result is the rotated picture's
// bounding box, so its centre stays the hand's centre.
QPixmap turned(const QPixmap &hand, int degrees)
{
    if (hand.isNull())
        return hand;
    return hand.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
}

void drawCentred(QPainter &painter, const QRect &face, const QPixmap &hand)
{
    if (hand.isNull())
        return;
    painter.drawPixmap(face.x() + face.width() / 2 - hand.width() / 2,
                       face.y() + face.height() / 2 - hand.height() / 2, hand);
}

} // namespace

ClockHands::ClockHands(DesktopContext &context, DesktopWidgets &widgets,
                       const WallpaperState &wallpaper)
    : m_context(context), m_widgets(widgets), m_wallpaper(wallpaper)
{
}

int ClockHands::hourAngle(const QTime &time)
{
    // Noon keeps hour 12 and gives 360 degrees, the same position as 0. At 15:20 the hour is 3, so
    // the angle is 3 * 30 + 20 / 2 = 100.
    const int hour = time.hour() > 12 ? time.hour() - 12 : time.hour();
    return hour * 30 + time.minute() / 2;
}

int ClockHands::minuteAngle(const QTime &time)
{
    return time.minute() * 6;
}

void ClockHands::paint()
{
    ZKbMainWidget *desktop = m_widgets.desktop;
    if (!desktop)
        return;

    if (!m_read.unchanged()) {
        const FileWatch::Reads::Recording recording(m_read);
        // The hands' files follow from the settings; worked out again only
        // when the settings file's content changed.
        const ZConfig settings(Settings::settingsPath(), false);
        const quint64 key = settings.contentKey();
        // A key of 0 is never taken as a match; the paths are then worked out again.
        if (key == 0 || key != m_handsFrom) {
            m_handsFrom = key;
            if (Settings::read(settings, Am::Walltype) == Am::WalltypeClock) {
                const QString skinDir = Settings::skinDir(
                    m_context.appDir, Settings::read(settings, Am::WallclockSelected));
                m_hourPath = Settings::skinPicture(skinDir, AppFile::HourHand);
                m_minutePath = Settings::skinPicture(skinDir, AppFile::MinuteHand);
            } else {
                m_hourPath = m_context.appDir + AppFile::HourHand;
                m_minutePath = m_context.appDir + AppFile::MinuteHand;
            }
        }
        // Taken even when the paths stay the same: a picture replaced under its old name gets
        // another stamp, and that alone makes DrawnFrom differ.
        m_hourStamp = FileStamp::of(m_hourPath);
        m_minuteStamp = FileStamp::of(m_minutePath);
    }
    const QString &hourPath = m_hourPath;
    const QString &minutePath = m_minutePath;

    const QTime time = m_context.clock.now().time();
    const int hourDegrees = hourAngle(time);
    const int minuteDegrees = minuteAngle(time);
    const QRect face = m_wallpaper.analogFaceRect;

    // Same hands on the same clean wallpaper, still installed: nothing to redo.
    const DrawnFrom from{hourDegrees,
                         minuteDegrees,
                         face,
                         m_wallpaper.wallPixmap.cacheKey(),
                         hourPath,
                         minutePath,
                         m_hourStamp,
                         m_minuteStamp};
    // The desktop's key differs from m_installedKey once another picture was set as background;
    // the hands are then painted again although the time is the same.
    if (m_drawn && *m_drawn == from && desktop->getScreenFSBA().cacheKey() == m_installedKey)
        return;

    // A copy, so that the wallpaper stays free of hands and the next drawing does not show the old
    // ones underneath.
    QPixmap copy = m_wallpaper.wallPixmap.copy();
    if (!copy.isNull()) {
        QPainter painter(&copy);
        drawCentred(painter, face, turned(PictureCache::load(hourPath), hourDegrees));
        drawCentred(painter, face, turned(PictureCache::load(minutePath), minuteDegrees));
    }
    desktop->setScreenFSBA(copy, 100, 5);
    desktop->setFullScreenMode(true, true);
    desktop->setFullScreenMode(false, false);
    m_drawn = from;
    // Read back through the getter that the check above uses, so the two keys are comparable.
    m_installedKey = desktop->getScreenFSBA().cacheKey();
}
