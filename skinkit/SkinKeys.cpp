/*
 * Holds the table that says which group and key pairs a clock skin may contain and what kind of
 * value each one takes. build() fills it from the constants in SettingsKeys.h, all() keeps the
 * single copy, and find() and isGroup() search that copy. Names come from the constants, so a
 * renamed key follows by itself, but a new one is reported as unknown until it gets a line in
 * build(). The lists of words for bar places and alignments are kept beside the table, since a
 * Rule carries only the kind.
 */
#include "skinkit/SkinKeys.h"

#include "settings/SettingsKeys.h"

namespace SkinKeys {

namespace {

QList<Rule> build()
{
    using namespace Skin;
    QList<Rule> rules;
    // The other helpers end here, so each rule is appended in one place.
    const auto add = [&](const QString &group, const QString &key, Kind kind) {
        rules.append({group, key, kind});
    };
    const auto addText = [&](const TextSetting &setting, Kind kind) {
        add(setting.group, setting.key, kind);
    };
    const auto addNum = [&](const NumSetting &setting, Kind kind) {
        add(setting.group, setting.key, kind);
    };
    // Left and Top have the same names in every group placed this way, so the group alone is
    // enough.
    const auto addPlace = [&](const QString &group) {
        add(group, Key::Left, Kind::X);
        add(group, Key::Top, Kind::Y);
    };
    // Colours and size of a text element.
    const auto addStyle = [&](const QString &group) {
        add(group, Key::Color1, Kind::Number);
        add(group, Key::Color2, Kind::Number);
        add(group, Key::TextSize, Kind::TextSize);
    };

    addText(Screen::Wallpaper, Kind::Picture);
    // Pointers let the loop go over the settings without copying their strings.
    for (const TextSetting *flag :
         {&Screen::ShowBase, &Screen::OwnBase, &Screen::SysInfo, &Screen::Notes, &Screen::Analog,
          &Screen::ShowDate, &Screen::ShowTime, &Screen::Wallchanger, &Screen::AlbumArt,
          &Screen::DigitalClock, &Screen::Binary, &Screen::Secs, &Screen::Calendar})
        addText(*flag, Kind::Flag);
    // This key is a bare name and not a TextSetting, so its group is given by hand.
    add(Screen::Group, Screen::IconText, Kind::Flag);
    addText(Screen::Icons, Kind::BarPlace);
    addNum(Screen::Interval, Kind::Interval);

    // Slots are numbered from 1 to 5 in the key names, as in Left1 to Left5.
    for (int n = 1; n <= 5; ++n) {
        add(Icons::Group, Icons::left(n), Kind::X);
        add(Icons::Group, Icons::top(n), Kind::Y);
        addNum(Icons::iconSize(n), Kind::IconSize);
    }
    addNum(Icons::IconOn, Kind::IconSize);
    addNum(Icons::IconFixed, Kind::Number);
    add(Icons::Group, Icons::BarStyle, Kind::Number);
    addText(Icons::IconText, Kind::Flag);
    addText(Icons::ShowArrow, Kind::Flag);
    addNum(Icons::Arrow1Left, Kind::X);
    addNum(Icons::Arrow1Top, Kind::Y);
    addNum(Icons::Arrow2Left, Kind::X);
    addNum(Icons::Arrow2Top, Kind::Y);

    addPlace(IconText::Group);
    addText(IconText::Align, Kind::Align);
    addStyle(IconText::Group);

    for (const QString &group : {TextBlock::TimeGroup, TextBlock::DateGroup}) {
        addPlace(group);
        add(group, Key::Align, Kind::Align);
        addStyle(group);
    }

    addPlace(Notes::Group);
    for (const NumSetting *size : {&Notes::Width, &Notes::Height, &Notes::Lines, &Notes::Leading})
        addNum(*size, Kind::Number);
    addText(Notes::Align, Kind::Align);
    addStyle(Notes::Group);

    addText(SysInfo::SingleLine, Kind::Flag);
    addText(SysInfo::ShowText, Kind::Flag);
    for (int n = 1; n <= 3; ++n) {
        addNum(SysInfo::lineLeft(n), Kind::X);
        addNum(SysInfo::lineTop(n), Kind::Y);
        addText(SysInfo::lineAlign(n), Kind::Align);
    }
    // One style serves all three lines, while place and alignment are set for each line.
    addStyle(SysInfo::Group);

    addPlace(AlbumArt::Group);
    addNum(AlbumArt::Width, Kind::Number);
    addNum(AlbumArt::Height, Kind::Number);

    addText(Analog::Image, Kind::Picture);
    addPlace(Analog::Group);

    // These groups may show two digits, so they have a Space from the tens to the units. The
    // weekday and the month below are single pictures and have none.
    for (const QString &group : {Digits::HourGroup, Digits::MinGroup, Digits::SecGroup,
                                 Digits::DateGroup}) {
        addPlace(group);
        add(group, Key::Space, Kind::Number);
    }
    addPlace(Digits::DayOfWeekGroup);
    addPlace(Digits::MonthGroup);
    return rules;
}

} // namespace

// The table is built on the first call and stays unchanged until the program ends, so the pointers
// find() returns into it remain valid.
const QList<Rule> &all()
{
    static const QList<Rule> rules = build();
    return rules;
}

// Group and key must both match exactly, capitals included. The same key name may stand in several
// groups, so the key alone does not identify a rule.
const Rule *find(const QString &group, const QString &key)
{
    for (const Rule &rule : all()) {
        if (rule.group == group && rule.key == key)
            return &rule;
    }
    return nullptr;
}

// A group is known through its rules: one that has no key in the table counts as unknown.
bool isGroup(const QString &group)
{
    for (const Rule &rule : all()) {
        if (rule.group == group)
            return true;
    }
    return false;
}

QStringList barPlaces()
{
    return {Skin::Screen::IconsTop, Skin::Screen::IconsBottom, Am::BarUp, Am::BarDown,
            Am::BarLeft, Am::BarRight};
}

QStringList alignments()
{
    return {Skin::Align::Left, Skin::Align::Right, Skin::Align::Center};
}

} // namespace SkinKeys
