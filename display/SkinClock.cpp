/*
 * Draws the skin's clock with up to eight pictures: hour and minute digits in slots 1 to 4 and the
 * calendar in 5 to 8, or in binary mode one whole picture each for hour, minute and optional
 * second. On each tick readWallClock() re-reads settings and skin only if something it read before
 * has changed, gets the picture paths from imagesAt() and hands them to one of the two layouts. A
 * layout compares the moment with the last values in ClockState, loads what differs and then
 * places its slots. ClockState's redraw flag asks for loading even when the values are equal.
 */
#include "display/SkinClock.h"

#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "display/ClockState.h"
#include "platform/files/PictureCache.h"
#include "platform/phone/Clock.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include <QTimer>

namespace {

// In milliseconds. The digit layout shows no seconds, so a new minute may appear up to five
// seconds late.
constexpr int DigitInterval = 5000;

// skinDir + "/hour/" + n + ".png" and the like.
QString picturePath(const QString &skinDir, const char *folder, const QString &name)
{
    return skinDir + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') + name
           + QLatin1String(".png");
}

// The two digits of a value as picture names; one digit takes "0" for its tens.
QString tens(int value)
{
    const QString text = QString::number(value);
    return text.size() >= 2 ? text.left(1) : QStringLiteral("0");
}

// 7 gives "7" here and "0" from tens(); 42 gives "2" and "4". Callers pass hours, minutes and days
// of the month, so there are at most two digits.
QString units(int value)
{
    const QString text = QString::number(value);
    return text.size() >= 2 ? text.mid(1, 1) : text;
}

} // namespace

SkinClock::SkinClock(DesktopContext &context, DesktopWidgets &widgets, ClockState &state)
    : m_context(context), m_widgets(widgets), m_state(state)
{
}

namespace {

bool isBinary(const ZConfig &skin)
{
    // Every value other than No counts as binary, not just Yes.
    return Settings::read(skin, Skin::Screen::Binary) != Flag::No;
}

} // namespace

std::array<SkinClock::Image, 8> SkinClock::imagesAt(const ZConfig &skin, const QString &skinDir,
                                                    const QDateTime &moment)
{
    using namespace Skin::Digits;
    // A slot that is not set below keeps an empty picture path, which is how the layouts recognise
    // an unused one.
    std::array<Image, 8> images;
    const auto set = [&](int n, const char *folder, const QString &name, const QString &group,
                         bool spaced = false) {
        // Slots count from 1, the array from 0.
        images[n - 1] = {picturePath(skinDir, folder, name), group, spaced};
    };
    const QTime time = moment.time();
    // Binary mode returns early, so the digital clock and calendar flags have no effect in it.
    // Numbers are not padded: 9:05 uses hour/9.png and min/5.png.
    if (isBinary(skin)) {
        set(1, "hour", QString::number(time.hour()), HourGroup);
        set(2, "min", QString::number(time.minute()), MinGroup);
        // Seconds share the minute pictures.
        if (Settings::readFlag(skin, Skin::Screen::Secs))
            set(3, "min", QString::number(time.second()), SecGroup);
        return images;
    }
    // Four single digits: 9:05 uses 0, 9, 0 and 5. Tens and units share a group, and the spaced
    // flag moves the units to the right of the tens.
    if (Settings::readFlag(skin, Skin::Screen::DigitalClock)) {
        set(1, "hour", tens(time.hour()), HourGroup);
        set(2, "hour", units(time.hour()), HourGroup, true);
        // The minute digits come from the hour folder too.
        set(3, "hour", tens(time.minute()), MinGroup);
        set(4, "hour", units(time.minute()), MinGroup, true);
    }
    // Qt counts weekdays from 1 for Monday to 7 for Sunday, and months from 1, so the picture
    // names in these folders do too.
    if (Settings::readFlag(skin, Skin::Screen::Calendar)) {
        const QDate date = moment.date();
        set(5, "days", QString::number(date.dayOfWeek()), DayOfWeekGroup);
        set(6, "day", tens(date.day()), DateGroup);
        set(7, "day", units(date.day()), DateGroup, true);
        set(8, "months", QString::number(date.month()), MonthGroup);
    }
    return images;
}

// The first call is never quiet because m_skin is still empty, so settings and skin are read at
// least once.
void SkinClock::readWallClock()
{
    // Nothing read last time (settings, skin, pictures) can have changed.
    const bool quiet = m_read.unchanged() && m_skin;
    const FileWatch::Reads::Recording recording(m_read);
    if (!quiet) {
        {
            // The skin's folder, worked out again only when the settings changed.
            const ZConfig settings(Settings::settingsPath(), false);
            const quint64 key = settings.contentKey();
            // A key of 0 is not trusted as a match: the folder is then worked out again even if
            // the stored key is 0 as well.
            if (key == 0 || key != m_skinFrom) {
                m_skinFrom = key;
                m_skinDir = Settings::skinDir(m_context.appDir,
                                              Settings::read(settings, Am::WallclockSelected));
                m_skinFile = m_skinDir + AppFile::SkinSettings;
            }
        }
        m_skin.emplace(m_skinFile, false);
        m_binary = isBinary(*m_skin);
        m_binaryInterval = m_binary ? Settings::skinInterval(*m_skin) : 0;
    }
    // Taken only after the emplace() above, which destroys the old ZConfig and would leave an
    // earlier reference dangling.
    const ZConfig &skin = *m_skin;
    const QString &skinDir = m_skinDir;
    const QDateTime now = m_context.clock.now();
    const bool binary = m_binary;
    // The pictures follow from the skin's content and the fields of the
    // moment that it shows; most ticks find them all as they were.
    const QTime time = now.time();
    // Outside binary mode the second is fixed at -1, so the paths are rebuilt once a minute and
    // not on each tick that falls in a new second.
    const Shown shown{skinDir,           skin.contentKey(), now.date(), time.hour(),
                      time.minute(), binary ? time.second() : -1};
    // Of each image, whether it shows the same file as before, unchanged since.
    std::array<bool, 8> kept;
    // After a re-read no slot counts as kept, since a file may have new content under the same
    // path.
    kept.fill(quiet);
    if (shown.contentKey == 0 || !(shown == m_shown)) {
        const std::array<Image, 8> images = imagesAt(skin, skinDir, now);
        // Compares with the previous paths, so it has to run before m_images is overwritten. From
        // 10:15:20 to 10:15:21 in binary mode only the seconds slot loses its mark.
        for (size_t i = 0; i < images.size(); ++i)
            kept[i] = kept[i] && images[i].picture == m_images[i].picture;
        m_images = images;
        m_shown = shown;
    }
    if (binary)
        binaryLayout(skin, now, m_images, kept);
    else
        digitLayout(skin, now, m_images);
}

void SkinClock::digitLayout(const ZConfig &skin, const QDateTime &now,
                            const std::array<Image, 8> &images)
{
    setInterval(DigitInterval);
    const bool redraw = m_state.redraw == Flag::Yes;
    const auto load = [&](int n) { show(n, PictureCache::load(images[n - 1].picture)); };

    // imagesAt() fills the four time slots together, so the first one's path speaks for all of
    // them.
    if (!images[0].picture.isEmpty()) {
        const int hour = now.time().hour();
        const int minute = now.time().minute();
        // Going from 9:59 to 10:00 loads all four digits; from 10:00 to 10:01 only slots 3 and 4.
        if (hour != m_state.lastHour || redraw) {
            m_state.lastHour = hour;
            load(1);
            load(2);
        }
        if (minute != m_state.lastMinute || redraw) {
            m_state.lastMinute = minute;
            load(3);
            load(4);
        }
        // Runs on every call, even when no picture was loaded, so a changed skin position or
        // header height takes effect.
        for (int n = 1; n <= 4; ++n)
            place(n, skin, images[n - 1]);
    } else {
        for (int n = 1; n <= 4; ++n)
            hide(n);
    }

    // Slot 5 likewise speaks for the whole calendar, slots 5 to 8.
    if (!images[4].picture.isEmpty()) {
        const QDate date = now.date();
        if (date.dayOfWeek() != m_state.lastDayOfWeek || redraw) {
            m_state.lastDayOfWeek = date.dayOfWeek();
            load(5);
        }
        if (date.day() != m_state.lastDay || redraw) {
            m_state.lastDay = date.day();
            load(6);
            load(7);
        }
        if (date.month() != m_state.lastMonth || redraw) {
            m_state.lastMonth = date.month();
            load(8);
        }
        m_state.redraw = Flag::No;
        for (int n = 5; n <= 8; ++n)
            place(n, skin, images[n - 1]);
    }
}

void SkinClock::binaryLayout(const ZConfig &skin, const QDateTime &now,
                             const std::array<Image, 8> &images, const std::array<bool, 8> &kept)
{
    setInterval(m_binaryInterval);
    const QTime time = now.time();
    // This layout never clears the flag: every call loads its pictures again
    // (the cache keeps that from decoding them again), but for those already
    // on show from files unchanged since.
    const bool redrawAll = m_state.redraw == Flag::Yes;
    const auto load = [&](int n) { show(n, PictureCache::load(images[n - 1].picture)); };
    // With the flag set, a slot is spared only if its file is the same and unchanged and the
    // widget still shows what show() last gave it.
    const auto redraw = [&](int n) { return redrawAll && !(kept[n - 1] && stillShows(n)); };

    if (time.hour() != m_state.lastHour || redraw(1)) {
        m_state.lastHour = time.hour();
        load(1);
    }
    if (time.minute() != m_state.lastMinute || redraw(2)) {
        m_state.lastMinute = time.minute();
        load(2);
    }
    // The seconds are optional: without them slot 3 has no path and is moved away.
    if (!images[2].picture.isEmpty()) {
        if (time.second() != m_state.lastSecond || redraw(3)) {
            m_state.lastSecond = time.second();
            load(3);
        }
        place(3, skin, images[2]);
    } else {
        hide(3);
    }
    place(1, skin, images[0]);
    place(2, skin, images[1]);
    // These slots may still be on screen from a digit skin shown earlier.
    for (int n = 4; n <= 8; ++n)
        hide(n);
}

void SkinClock::setInterval(int msecs)
{
    m_interval = msecs;
    // setInterval restarts a running timer; only do it for a real change.
    if (m_widgets.clockTimer && m_widgets.clockTimer->interval() != msecs)
        m_widgets.clockTimer->setInterval(msecs);
}

ZImage *SkinClock::image(int n) const
{
    return m_widgets.skinClockImages[n - 1];
}

void SkinClock::show(int n, const QPixmap &picture)
{
    ZImage *target = image(n);
    // Copies of one cached pixmap share their cacheKey(), so equal keys mean the picture is
    // already there and setPixmap() can be skipped. A movie on the widget has to be replaced in
    // any case.
    if (target && (target->pixmap().cacheKey() != picture.cacheKey() || target->movie()))
        target->setPixmap(picture);
    m_showing[n - 1] = picture.cacheKey();
}

bool SkinClock::stillShows(int n) const
{
    const ZImage *target = image(n);
    // Detects a picture or movie set on the widget by other code since show(). A missing widget
    // counts as still showing, as there is nothing to load for it.
    return !target || (!target->movie() && target->pixmap().cacheKey() == m_showing[n - 1]);
}

void SkinClock::place(int n, const ZConfig &skin, const Image &at)
{
    using namespace Skin::Digits;
    Placed &placed = m_placed[n - 1];
    const quint64 key = skin.contentKey();
    // The position is read from the skin again only if its content, the group or the spacing
    // differs from last time; a key of 0 forces the read.
    if (key == 0 || placed.contentKey != key || placed.group != at.group
        || placed.spaced != at.spaced) {
        int left = skin.readNumEntry(at.group, Skin::Key::Left, Left);
        const int top = skin.readNumEntry(at.group, Skin::Key::Top, Top);
        // With Left 100 and Space 20 the tens digit sits at 100 and the units digit at 120.
        if (at.spaced)
            left += skin.readNumEntry(at.group, Skin::Key::Space, Space);
        placed = {key, at.group, at.spaced, left, top};
    }
    const int left = placed.left;
    const int top = placed.top;
    // Skin positions include the header, the panel's do not: top 50 under a header of 20 becomes y
    // 30. The header is left out of the stored position, so a new height applies on the next call.
    const int header = m_widgets.desktop ? m_widgets.desktop->headerSize() : 0;
    ZImage *target = image(n);
    // Moves the image only if it is elsewhere or not yet a child of the panel, which spares a move
    // on each tick.
    if (target && m_widgets.scrollPanel
        && (target->parentWidget() != m_widgets.scrollPanel
            || target->pos() != QPoint(left, top - header)))
        m_widgets.scrollPanel->moveChild(target, left, top - header);
}

void SkinClock::hide(int n)
{
    ZImage *target = image(n);
    const QPoint hidden(Position::Hidden, Position::Hidden);
    // The same test as in place(): an image already parked is not moved again.
    if (target && m_widgets.scrollPanel
        && (target->parentWidget() != m_widgets.scrollPanel || target->pos() != hidden))
        m_widgets.scrollPanel->moveChild(target, hidden.x(), hidden.y());
}
