/*
 * Refreshes the desktop's time, date and note texts on each tick and calls hooks when other parts
 * have to redraw. showClock() first brings m_inputs up to date, since the checks after it work
 * from those values, then reports skin and wallpaper changes, sets the labels, moves to the next
 * note and ends with the wall changer and the two status hooks. Settings, formatted texts and the
 * list of hidden notes are cached, so a tick on which nothing changed does little work.
 */
#include "display/ClockText.h"

#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/ClockState.h"
#include "platform/phone/Clock.h"
#include "platform/phone/PhoneServices.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZLabel.h"
#include "settings/Settings.h"

#include <algorithm>

namespace {

void call(const std::function<void()> &hook)
{
    // Calling an empty std::function throws, so a hook left unset is passed over.
    if (hook)
        hook();
}

QString twoDigits(int value)
{
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

} // namespace

ClockText::ClockText(DesktopContext &context, DesktopWidgets &widgets, LayoutState &layout,
                     ClockState &state, Hooks hooks)
    : m_context(context), m_widgets(widgets), m_layout(layout), m_state(state),
      m_hooks(std::move(hooks))
{
}

QString ClockText::timeText(const QTime &time, int timeFormat)
{
    const int hour = time.hour();
    const int minute = time.minute();
    if (timeFormat != 0)
        return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute);
    // Midnight and noon are both written as 12: 0:05 gives 12:05am, 12:05 gives 12:05pm and 13:05
    // gives 1:05pm.
    const bool pm = hour >= 12;
    int shown = hour;
    if (hour > 12)
        shown = hour - 12;
    else if (hour == 0)
        shown = 12;
    return QString::number(shown) + QLatin1Char(':') + twoDigits(minute)
           + (pm ? QStringLiteral("pm") : QStringLiteral("am"));
}

QString ClockText::dateText(const QDate &date, int dateFormat)
{
    const QString day = twoDigits(date.day());
    const QString month = twoDigits(date.month());
    const QString year = QString::number(date.year());
    const QString pattern = QStringLiteral("%1/%2/%3");
    switch (dateFormat) {
    case 0:
        return pattern.arg(month, day, year);
    case 1:
        return pattern.arg(year, month, day);
    case 2:
        return pattern.arg(day, month, year);
    default:
        return month;
    }
}

void ClockText::readInputs()
{
    const int languageDateFormat = m_context.language.dateFormat();
    // The language's format comes from the context, not from a file read below, so it is compared
    // by itself.
    if (m_inputsRead.unchanged() && languageDateFormat == m_inputs.languageDateFormat)
        return;
    const FileWatch::Reads::Recording recording(m_inputsRead);
    // Starts from the defaults, so the skin fields of an earlier clock mode do not survive a
    // change of mode.
    Inputs in;
    {
        const ZConfig settings(Settings::settingsPath(), false);
        in.mode = Settings::read(settings, Am::Walltype);
        // Minutes as the user gives them; in seconds they may pass an int.
        in.intervalSecs = qint64(Settings::read(settings, Am::Wallinterval)) * 60;
        if (in.mode == Am::WalltypeClock)
            in.skinName = Settings::read(settings, Am::WallclockSelected);
    }
    if (in.mode == Am::WalltypeClock) {
        const ZConfig skin(Settings::skinDir(m_context.appDir, in.skinName) + AppFile::SkinSettings,
                           false);
        in.skinWallChanger = Settings::readFlag(skin, Skin::Screen::Wallchanger);
    }
    in.currentSkin = Settings::currentSkin();
    {
        const ZConfig system(Settings::systemFile(), false);
        in.timeFormat = Settings::read(system, SystemSet::TimeFormat);
        // Unless the user chose one, the date is written as the language writes it.
        in.dateFormat = system.readNumEntry(SystemSet::DateFormat.group, SystemSet::DateFormat.key,
                                            languageDateFormat);
    }
    in.languageDateFormat = languageDateFormat;
    m_inputs = in;
}

void ClockText::showClock()
{
    readInputs();
    const Inputs &in = m_inputs;

    const QString themeWallpaper = m_context.phone.themeValue(PhoneServices::ThemeWallpaper);
    // Asked for on each tick until the context's currentSkin matches the settings.
    if (in.currentSkin != m_context.currentSkin)
        call(m_hooks.recargarMenu);
    if (in.mode == Am::WalltypeDefault && themeWallpaper != m_layout.themeWallpaper)
        call(m_hooks.recargar);
    if (m_layout.analogClockOn == 1)
        call(m_hooks.analogClock);

    const QDateTime now = m_context.clock.now();
    const int timeFormat = in.timeFormat;
    const int dateFormat = in.dateFormat;
    const QTime time = now.time();
    if (time.hour() != m_shown.hour || time.minute() != m_shown.minute
        || timeFormat != m_shown.timeFormat) {
        m_shown.hour = time.hour();
        m_shown.minute = time.minute();
        m_shown.timeFormat = timeFormat;
        m_shown.time = timeText(time, timeFormat);
    }
    if (now.date() != m_shown.date || dateFormat != m_shown.dateFormat) {
        m_shown.date = now.date();
        m_shown.dateFormat = dateFormat;
        m_shown.dateText = dateText(now.date(), dateFormat);
    }
    // Set on every tick (something else may have cleared them); an unchanged
    // text is left alone by the label.
    if (m_widgets.timeLabel)
        m_widgets.timeLabel->setText(m_shown.time);
    if (m_widgets.dateLabel)
        m_widgets.dateLabel->setText(m_shown.dateText);

    if (Flag::isOn(m_layout.notesFlag))
        showNote();

    checkWallChanger(now);

    call(m_hooks.checkAvion);
    call(m_hooks.checkBT);
}

// Moves on by one note per call. A Count of 0 leaves the label as it is; a negative Count, or
// notes that are all hidden, empties it and keeps noteIndex.
void ClockText::showNote()
{
    const ZConfig notepad(Settings::notepadFile(), false);
    const int count = Settings::read(notepad, Notepad::Count);
    if (count == 0)
        return;
    QString text;
    if (count > 0) {
        const QVector<int> &hidden = hiddenNotes(notepad);
        // The first note after the one shown last, wrapping after Count; a
        // note is shown unless its flag says otherwise.
        const auto firstShownFrom = [&](int n) {
            // The list is sorted, so n and the iterator step together over a run of hidden notes:
            // with 2 and 3 hidden and Count 4, a start at 2 gives 4. A result of 0 means that no
            // note is left up to Count.
            auto it = std::lower_bound(hidden.cbegin(), hidden.cend(), n);
            while (n <= count && it != hidden.cend() && *it == n) {
                ++n;
                ++it;
            }
            return n <= count ? n : 0;
        };
        const bool fromStart = m_state.noteIndex >= count || m_state.noteIndex < 0;
        int index = fromStart ? 0 : firstShownFrom(m_state.noteIndex + 1);
        // With Count 3, note 3 hidden and note 2 shown last, the search from 3 gives 0 and this
        // one from 1 finds note 1.
        if (index == 0)
            index = firstShownFrom(1);
        if (index > 0) {
            m_state.noteIndex = index;
            text = Settings::read(notepad, Notepad::text(index));
        }
    }
    if (m_widgets.notesLabel)
        m_widgets.notesLabel->setText(text);
}

// Worked out from the keys the file has, not from 1..Count: a Count of two
// billion with no notes costs nothing, and 60,000 notes are read once, not at
// every tick.
const QVector<int> &ClockText::hiddenNotes(const ZConfig &notepad)
{
    const quint64 key = notepad.contentKey();
    if (key != 0 && key == m_notes.contentKey)
        return m_notes.hidden;
    m_notes.contentKey = key;
    m_notes.hidden.clear();
    static const QByteArray yes = Flag::Yes.toUtf8();
    notepad.visitGroup(Notepad::Group, [this](QByteArrayView name, QByteArrayView value) {
        // Only "Note<n>flag" as the desktop asks for it: "Note01flag" is another key.
        constexpr QByteArrayView prefix("Note");
        constexpr QByteArrayView suffix("flag");
        if (value == yes || !name.startsWith(prefix) || !name.endsWith(suffix))
            return;
        // The length cannot be negative: no ending of "Note" is a beginning of "flag", so the two
        // cannot overlap in a name.
        const QByteArrayView digits =
            name.sliced(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.isEmpty() || digits.front() == '0')
            return;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return;
        }
        bool ok = false;
        // A number too large for an int fails here and is dropped; Count is an int, so no index
        // can reach it.
        const int n = digits.toInt(&ok);
        if (ok)
            m_notes.hidden.append(n);
    });
    // showNote() uses lower_bound, which needs ascending order whatever order the keys came in.
    std::sort(m_notes.hidden.begin(), m_notes.hidden.end());
    return m_notes.hidden;
}

void ClockText::checkWallChanger(const QDateTime &now)
{
    const QString &mode = m_inputs.mode;
    // Worked out afresh on each tick, so leaving a changer mode turns it off.
    m_layout.wallChangerOn = 0;
    if (mode == Am::WalltypeClock) {
        call(m_hooks.readWallClock);
        if (m_inputs.skinWallChanger)
            m_layout.wallChangerOn = 1;
    }
    if (mode == Am::WalltypeChanger)
        m_layout.wallChangerOn = 1;
    if (m_layout.wallChangerOn != 1)
        return;

    if (!m_state.wallIntervalStart.isValid())
        m_state.start(now);
    m_state.wallLastCheck = now;
    // With an interval of 300 seconds begun at 12:00:00, a tick at 12:05:20 fires and the next
    // interval counts from 12:05:20, not 12:05:00. A clock set back makes secsTo() smaller, so the
    // change comes later.
    if (m_state.wallIntervalStart.secsTo(now) >= m_inputs.intervalSecs) {
        call(m_hooks.walltimertick);
        m_state.wallIntervalStart = now;
    }
}
