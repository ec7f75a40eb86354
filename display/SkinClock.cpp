#include "display/SkinClock.h"

#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "display/ClockState.h"
#include "platform/files/PictureCache.h"
#include "platform/phone/Clock.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include <QTimer>

namespace {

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

void SkinClock::readWallClock()
{
    const QString skinDir = Settings::skinDir(m_context.appDir);
    const ZConfig skin(skinDir + AppFile::SkinSettings, false);
    if (Settings::read(skin, Skin::Screen::Binary) == Flag::No)
        digitLayout(skin, skinDir);
    else
        binaryLayout(skin, skinDir);
}

void SkinClock::digitLayout(const ZConfig &skin, const QString &skinDir)
{
    setInterval(DigitInterval);
    const QDateTime now = m_context.clock.now();
    const bool redraw = m_state.redraw == Flag::Yes;
    using namespace Skin::Digits;

    if (Settings::readFlag(skin, Skin::Screen::DigitalClock)) {
        const int hour = now.time().hour();
        const int minute = now.time().minute();
        if (hour != m_state.lastHour || redraw) {
            m_state.lastHour = hour;
            show(1, PictureCache::load(picturePath(skinDir, "hour", tens(hour))));
            show(2, PictureCache::load(picturePath(skinDir, "hour", units(hour))));
        }
        // The minute digits come from the hour folder too.
        if (minute != m_state.lastMinute || redraw) {
            m_state.lastMinute = minute;
            show(3, PictureCache::load(picturePath(skinDir, "hour", tens(minute))));
            show(4, PictureCache::load(picturePath(skinDir, "hour", units(minute))));
        }
        place(1, skin, HourGroup);
        place(2, skin, HourGroup, true);
        place(3, skin, MinGroup);
        place(4, skin, MinGroup, true);
    } else {
        for (int n = 1; n <= 4; ++n)
            hide(n);
    }

    if (Settings::readFlag(skin, Skin::Screen::Calendar)) {
        const QDate date = now.date();
        if (date.dayOfWeek() != m_state.lastDayOfWeek || redraw) {
            m_state.lastDayOfWeek = date.dayOfWeek();
            show(5, PictureCache::load(
                        picturePath(skinDir, "days", QString::number(date.dayOfWeek()))));
        }
        if (date.day() != m_state.lastDay || redraw) {
            m_state.lastDay = date.day();
            show(6, PictureCache::load(picturePath(skinDir, "day", tens(date.day()))));
            show(7, PictureCache::load(picturePath(skinDir, "day", units(date.day()))));
        }
        if (date.month() != m_state.lastMonth || redraw) {
            m_state.lastMonth = date.month();
            show(8, PictureCache::load(
                        picturePath(skinDir, "months", QString::number(date.month()))));
        }
        m_state.redraw = Flag::No;
        place(5, skin, DayOfWeekGroup);
        place(6, skin, DateGroup);
        place(7, skin, DateGroup, true);
        place(8, skin, MonthGroup);
    }
}

void SkinClock::binaryLayout(const ZConfig &skin, const QString &skinDir)
{
    setInterval(Settings::read(skin, Skin::Screen::Interval));
    const QTime time = m_context.clock.now().time();
    // This layout never clears the flag: every call loads its pictures again
    // (the cache keeps that from decoding them again).
    const bool redraw = m_state.redraw == Flag::Yes;
    using namespace Skin::Digits;

    if (time.hour() != m_state.lastHour || redraw) {
        m_state.lastHour = time.hour();
        show(1, PictureCache::load(picturePath(skinDir, "hour", QString::number(time.hour()))));
    }
    if (time.minute() != m_state.lastMinute || redraw) {
        m_state.lastMinute = time.minute();
        show(2, PictureCache::load(picturePath(skinDir, "min", QString::number(time.minute()))));
    }
    if (Settings::readFlag(skin, Skin::Screen::Secs)) {
        if (time.second() != m_state.lastSecond || redraw) {
            m_state.lastSecond = time.second();
            show(3, PictureCache::load(
                        picturePath(skinDir, "min", QString::number(time.second()))));
        }
        place(3, skin, SecGroup);
    } else {
        hide(3);
    }
    place(1, skin, HourGroup);
    place(2, skin, MinGroup);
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
    if (target && (target->pixmap().cacheKey() != picture.cacheKey() || target->movie()))
        target->setPixmap(picture);
}

void SkinClock::place(int n, const ZConfig &skin, const QString &group, bool withSpace)
{
    using namespace Skin::Digits;
    int left = skin.readNumEntry(group, Skin::Key::Left, Left);
    const int top = skin.readNumEntry(group, Skin::Key::Top, Top);
    if (withSpace)
        left += skin.readNumEntry(group, Skin::Key::Space, Space);
    const int header = m_widgets.desktop ? m_widgets.desktop->headerSize() : 0;
    ZImage *target = image(n);
    if (target && m_widgets.scrollPanel
        && (target->parentWidget() != m_widgets.scrollPanel
            || target->pos() != QPoint(left, top - header)))
        m_widgets.scrollPanel->moveChild(target, left, top - header);
}

void SkinClock::hide(int n)
{
    ZImage *target = image(n);
    const QPoint hidden(Position::Hidden, Position::Hidden);
    if (target && m_widgets.scrollPanel
        && (target->parentWidget() != m_widgets.scrollPanel || target->pos() != hidden))
        m_widgets.scrollPanel->moveChild(target, hidden.x(), hidden.y());
}
