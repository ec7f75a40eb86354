/*
 * Describes each popup as data and translates between its rows and the stored setting. The factory
 * functions hand out one shared constant object each; preselectedRow() turns the stored value into
 * a row, and write() turns the chosen row back into a value. Rows and values are parallel lists,
 * so an entry added to or moved in one needs the same change in the other.
 */
#include "dialogs/ScreenChoice.h"

#include "platform/store/ZConfig.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

namespace {

using Preselect = ScreenChoice::Preselect;
namespace S = Texts::Screen;

const QString Yes = Flag::Yes;
const QString No = Flag::No;

// Takes the fallback from the caller, so a popup can use a key with a default of its own.
TextSetting am(const QString &key, const QString &fallback)
{
    return {Am::Group, key, fallback};
}

// The braces fill the struct by position, so the order here must follow the order of its fields.
// Row 0 writes Yes and row 1 writes No; a missing key reads as No and checks row 1.
ScreenChoice showHide(const TextSetting &title, const QString &key)
{
    return {title, {S::Show, S::Hide}, am(key, No), {Yes, No}, false, Preselect::ShowHide};
}

} // namespace

// The static is built at the first call and shared afterwards, so the returned reference stays
// valid. This popup is numeric: a stored 1 checks row 1.
const ScreenChoice &ScreenChoice::menuStyle()
{
    static const ScreenChoice c{S::Menu, {S::MenuClassic, S::MenuPlus}, am(Am::Menu.key, "0"),
                                {"0", "1"}, true, Preselect::Exact};
    return c;
}

const ScreenChoice &ScreenChoice::systemInfo()
{
    static const ScreenChoice c = showHide(S::SysInfo, Am::SysInfo.key);
    return c;
}

const ScreenChoice &ScreenChoice::notes()
{
    static const ScreenChoice c = showHide(S::Notes, Am::Notes.key);
    return c;
}

const ScreenChoice &ScreenChoice::date()
{
    static const ScreenChoice c = showHide(S::Date, Am::Date.key);
    return c;
}

const ScreenChoice &ScreenChoice::clock()
{
    // The fallback No is also the third value, so a missing key checks the Hide row.
    static const ScreenChoice c{S::Clock, {S::Analog, S::Digital, S::Hide}, am(Am::Clock.key, No),
                                {Am::ClockAnalog, Am::ClockDigital, No}, false, Preselect::Exact};
    return c;
}

const ScreenChoice &ScreenChoice::barStyle()
{
    // Titled with its own key, not with the row's.
    static const ScreenChoice c{S::BarPStyle, {S::BarNormal, S::BarContinued, S::BarFixed},
                                am(Am::BarStyle.key, "0"), {"0", "1", "2"}, false,
                                Preselect::Exact};
    return c;
}

const ScreenChoice &ScreenChoice::barPosition()
{
    static const ScreenChoice c{S::BarPosition, {S::Up, S::Down, S::Left, S::Right},
                                Am::BarPosition,
                                {Am::BarUp, Am::BarDown, Am::BarLeft, Am::BarRight}, false,
                                Preselect::Exact};
    return c;
}

const ScreenChoice &ScreenChoice::iconText()
{
    static const ScreenChoice c = showHide(S::IconText, Am::IconText.key);
    return c;
}

// Anything stored other than "0" checks row 1, so some row is checked whatever form the value has,
// while write() stores only "0" or "1".
const ScreenChoice &ScreenChoice::centreKey()
{
    static const ScreenChoice c{S::CenterKey, {S::ShowHide, S::Enable}, am(Am::CenterKey.key, No),
                                {"0", "1"}, false, Preselect::ZeroOrOne};
    return c;
}

QString ScreenChoice::titleText(const Language &language) const
{
    return language.text(title);
}

QStringList ScreenChoice::rowTexts(const Language &language) const
{
    QStringList texts;
    for (const TextSetting &row : rows)
        texts << language.text(row);
    return texts;
}

int ScreenChoice::preselectedRow(const ZConfig &settings) const
{
    if (numeric) {
        // Comparing as integers needs the fallback as a number too: "0" becomes 0 and matches the
        // first row when the key is missing.
        const int value = settings.readNumEntry(setting.group, setting.key, setting.fallback.toInt());
        for (int i = 0; i < values.size(); ++i) {
            if (values.at(i).toInt() == value)
                return i;
        }
        return -1;
    }
    // The value as the desktop reads it.
    const QString value = Settings::read(settings, setting);
    switch (preselect) {
    case Preselect::ShowHide:
        return value == Yes ? 0 : 1;
    case Preselect::ZeroOrOne:
        return value == QLatin1String("0") ? 0 : 1;
    case Preselect::Exact:
        break;
    }
    // indexOf() gives -1 for a value that is not in the list, which leaves every row unchecked.
    return int(values.indexOf(value));
}

void ScreenChoice::write(ZConfig &settings, int row) const
{
    if (row < 0 || row >= values.size())
        return;
    // The same numeric switch guides preselectedRow(), so a value is read back in the form it was
    // written.
    if (numeric)
        settings.writeEntry(setting.group, setting.key, values.at(row).toInt());
    else
        settings.writeEntry(setting.group, setting.key, values.at(row));
}
