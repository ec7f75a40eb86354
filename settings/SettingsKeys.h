#pragma once

#include "platform/files/PhoneFiles.h"

#include <QString>
#include <QStringList>

// Every file, group, key and default value the desktop reads or writes, in one
// place. A setting bundles its group, key and the default of the desktop's read,
// so a caller cannot pair a key with the wrong fallback. Readers that need another
// default (the editors preselecting a choice) pass their own.
//
// Phone paths here are the phone's own names; open them through the functions of
// settings/Settings.h, which resolve them under the phone root.

struct TextSetting
{
    QString group;
    QString key;
    QString fallback;
    // A setting with a fixed set of values reads as the one it names in any
    // case, and as the fallback when it names none ("" included): a value a
    // person typed by hand never leaves the desktop without a layout.
    QStringList choices = {};
};

struct NumSetting
{
    QString group;
    QString key;
    int fallback;
};

// Flags are the exact texts "Yes" and "No"; anything else, "" included, is off.
namespace Flag {
inline const QString Yes = QStringLiteral("Yes");
inline const QString No = QStringLiteral("No");
inline bool isOn(const QString &value) { return value == Yes; }
} // namespace Flag

// An element moved to (Hidden, Hidden) lies outside the 240 x 320 content area;
// a skin coordinate of Hidden means "not shown".
namespace Position {
inline constexpr int Hidden = 321;
} // namespace Position

namespace PhonePath {
inline const QString Settings = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_lumora.cfg");
inline const QString SettingsCopy = QStringLiteral("/tmp/ezx_lumora.cfg");
inline const QString System = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_system.cfg");
inline const QString Theme = QString::fromLatin1(PhoneFiles::ThemeSettings);
inline const QString Notepad = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_notepad.cfg");
// The wallpaper photo fitted to the screen, so a start does not decode it again.
inline const QString KeptWallpaper = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_lumora_wall.png");
// Icons and album art scaled from large files, so a start does not decode them again.
inline const QString KeptPictures = QStringLiteral("/ezxlocal/download/appwrite/setup/.ezx_lumora_pictures");
inline const QString Registry = QStringLiteral("/tmp/AMmenu");
inline const QString Pid = QStringLiteral("/tmp/pid");
inline const QString BluetoothMarker = QStringLiteral("/tmp/BT.on");
inline const QString RockboxState = QStringLiteral("/tmp/rbcurrent");
inline const QString WindowServerMarker = QStringLiteral("/ezxlocal/lumora.qws");
// Followed by the application name.
inline const QString QueuePrefix = QStringLiteral("/tmp/qcop-msg-");
} // namespace PhonePath

// Names of the files delivered beside the program, relative to appDir. The
// languages and screen folders are joined as appDir + "/languages/" + name, the
// single pictures as appDir + "/" + name, the backup as appDir + name.
namespace AppFile {
inline const QString Backup = QStringLiteral("ezxlumobackup.cfg");
inline const QString LanguagesFolder = QStringLiteral("/languages/");
inline const QString ScreenFolder = QStringLiteral("/screen/");
inline const QString SkinSettings = QStringLiteral("/settings.cfg");
inline const QString Placeholder = QStringLiteral("null.png");
inline const QString BaseUp = QStringLiteral("base/up.png");
inline const QString BaseDown = QStringLiteral("base/down.png");
inline const QString BaseLeft = QStringLiteral("base/left.png");
inline const QString BaseRight = QStringLiteral("base/right.png");
inline const QString HourHand = QStringLiteral("hhand.png");
inline const QString MinuteHand = QStringLiteral("mhand.png");
inline const QString DefaultLanguage = QStringLiteral("en-us");
} // namespace AppFile

// settingsPath, group AM.
namespace Am {
inline const QString Group = QStringLiteral("AM");
inline const TextSetting Walltype{Group, QStringLiteral("Walltype"), QStringLiteral("Default"),
                                  {QStringLiteral("Default"), QStringLiteral("Wallchanger"),
                                   QStringLiteral("Animate"), QStringLiteral("Wallclock")}};
inline const TextSetting WallclockSelected{
    Group, QStringLiteral("WallclockSelected"), QStringLiteral("01")};
inline const TextSetting Wall{Group, QStringLiteral("Wall"), QString()};
inline const TextSetting Wallpath{
    Group, QStringLiteral("Wallpath"), QStringLiteral("/mmc/mmca1/Images")};
inline const NumSetting Wallinterval{Group, QStringLiteral("Wallinterval"), 5};
inline const TextSetting AnimationImage{Group, QStringLiteral("AnimationImage"), QString()};
inline const NumSetting Top{Group, QStringLiteral("Top"), 5};
inline const TextSetting Clock{Group, QStringLiteral("Clock"), QString()};
inline const TextSetting Date{Group, QStringLiteral("Date"), QString()};
inline const TextSetting SysInfo{Group, QStringLiteral("SysInfo"), Flag::No};
inline const TextSetting Notes{Group, QStringLiteral("Notes"), Flag::No};
inline const TextSetting IconText{Group, QStringLiteral("IconText"), Flag::No};
inline const TextSetting BarPosition{Group, QStringLiteral("BarPosition"), QStringLiteral("Up"),
                                     {QStringLiteral("Up"), QStringLiteral("Down"),
                                      QStringLiteral("Left"), QStringLiteral("Right")}};
inline const NumSetting BarStyle{Group, QStringLiteral("BarStyle"), 0};
inline const NumSetting CenterKey{Group, QStringLiteral("CenterKey"), 0};
inline const NumSetting Menu{Group, QStringLiteral("Menu"), 0};
inline const NumSetting Icons{Group, QStringLiteral("Icons"), 0};
// Written on every layout, never read back; no default.
inline const QString ClockPos = QStringLiteral("ClockPos");

// Values of Walltype.
inline const QString WalltypeDefault = QStringLiteral("Default");
inline const QString WalltypeChanger = QStringLiteral("Wallchanger");
inline const QString WalltypeAnimate = QStringLiteral("Animate");
inline const QString WalltypeClock = QStringLiteral("Wallclock");
// Wallpath value that switches the wall changer off.
inline const QString WallpathOff = Flag::No;
// Values of Clock.
inline const QString ClockDigital = QStringLiteral("Digital");
inline const QString ClockAnalog = QStringLiteral("Analog");
// Values of BarPosition.
inline const QString BarUp = QStringLiteral("Up");
inline const QString BarDown = QStringLiteral("Down");
inline const QString BarLeft = QStringLiteral("Left");
inline const QString BarRight = QStringLiteral("Right");
} // namespace Am

// settingsPath, groups PROGRAMS (icon bar, n = 1 .. AM/Icons) and BUTTONS
// (keys, n = 1 .. 8). All entries are texts defaulting to "".
namespace Programs {
inline const QString Group = QStringLiteral("PROGRAMS");
} // namespace Programs

namespace Buttons {
inline const QString Group = QStringLiteral("BUTTONS");
inline constexpr int Count = 8;
} // namespace Buttons

namespace ProgramKey {
inline QString name(int n) { return QStringLiteral("Program%1").arg(n); }
inline QString exec(int n) { return QStringLiteral("Exec%1").arg(n); }
inline QString icon(int n) { return QStringLiteral("Icon%1").arg(n); }
} // namespace ProgramKey

// systemFile, group SYS_SYSTEM_SET (read only).
namespace SystemSet {
inline const QString Group = QStringLiteral("SYS_SYSTEM_SET");
inline const TextSetting LanguageType{
    Group, QStringLiteral("LanguageType"), AppFile::DefaultLanguage};
inline const NumSetting TimeFormat{Group, QStringLiteral("TimeFormat"), 0};
inline const NumSetting DateFormat{Group, QStringLiteral("DateFormat"), 0};
} // namespace SystemSet

// themeFile, group THEME_GROUP_LOG: the current theme's folder.
namespace ThemeLog {
inline const QString Group = QString::fromLatin1(PhoneFiles::ThemeGroup);
inline const TextSetting CurrentSkin{Group, QString::fromLatin1(PhoneFiles::CurrentSkinKey), QString()};
} // namespace ThemeLog

// The theme's own files, relative to currentSkin (all integers).
namespace ThemeIni {
inline const QString FileName = QStringLiteral("/phone_p.ini");
inline const NumSetting TextColour{
    QStringLiteral("Font_DigitalClockStd"), QStringLiteral("Color"), 0};
inline const NumSetting OutlineColour{
    QStringLiteral("Font_DigitalClockStd"), QStringLiteral("OutlineColor"), 0};
inline const NumSetting TextSize{QStringLiteral("Font_IdleStatusStd"), QStringLiteral("Size"), 14};
inline constexpr int MaxTextSize = 16;
inline const NumSetting DialColour{
    QStringLiteral("Font_DialingSmallStd"), QStringLiteral("Color"), 0};
} // namespace ThemeIni

// The look of lists, dialogs and popups. A colour the theme does not give
// reads as NoColour: the look picks one that reads on its background.
namespace ThemeList {
inline const QString FileName = QStringLiteral("/common.ini");
inline constexpr int NoColour = -1;
inline const NumSetting TextColour{QStringLiteral("Font_ListitemAStd"), QStringLiteral("Color"),
                                   NoColour};
inline const NumSetting SelectedTextColour{QStringLiteral("Font_ListitemASel"),
                                           QStringLiteral("Color"), NoColour};
inline const NumSetting HighlightColour{QStringLiteral("Fill_ListitemASel"),
                                        QStringLiteral("Color"), NoColour};
inline const NumSetting TitleColour{QStringLiteral("Fill_TitleStd"), QStringLiteral("Color"),
                                    NoColour};
inline const NumSetting TitleTextColour{QStringLiteral("Font_TitleStd"), QStringLiteral("Color"),
                                        NoColour};
// The theme's own background for dialogs, beside its wallpaper.
inline const QString DialogPicture = QStringLiteral("/dialog_background.png");
} // namespace ThemeList

// notepadFile, group NOTES: Count notes, each with a shown flag and a text.
namespace Notepad {
inline const QString Group = QStringLiteral("NOTES");
inline const NumSetting Count{Group, QStringLiteral("Count"), 0};
inline TextSetting flag(int n) { return {Group, QStringLiteral("Note%1flag").arg(n), Flag::Yes}; }
inline TextSetting text(int n) { return {Group, QStringLiteral("Note%1text").arg(n), QString()}; }
} // namespace Notepad

// skinFile (skinDir + "/settings.cfg").
namespace Skin {

// The skin's own base picture under the icon bar (SCREEN/OwnBase); its hands
// are AppFile::HourHand and AppFile::MinuteHand in the skin's folder.
inline const QString OwnBasePicture = QStringLiteral("base.png");

// Group SCREEN: the skin's options.
namespace Screen {
inline const QString Group = QStringLiteral("SCREEN");
inline const TextSetting Wallpaper{Group, QStringLiteral("Wallpaper"), QString()};
inline const TextSetting ShowBase{Group, QStringLiteral("ShowBase"), Flag::Yes};
inline const TextSetting OwnBase{Group, QStringLiteral("OwnBase"), Flag::No};
inline const TextSetting SysInfo{Group, QStringLiteral("SysInfo"), Flag::No};
inline const TextSetting Notes{Group, QStringLiteral("Notes"), Flag::No};
inline const TextSetting Analog{Group, QStringLiteral("Analog"), Flag::No};
inline const TextSetting ShowDate{Group, QStringLiteral("ShowDate"), Flag::No};
inline const TextSetting ShowTime{Group, QStringLiteral("ShowTime"), Flag::No};
inline const TextSetting Wallchanger{Group, QStringLiteral("Wallchanger"), Flag::No};
inline const TextSetting Icons{Group, QStringLiteral("Icons"), QStringLiteral("Top"),
                               {QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Up"),
                                QStringLiteral("Down"), QStringLiteral("Left"), QStringLiteral("Right")}};
// Defaults to the value of AM/IconText.
inline const QString IconText = QStringLiteral("IconText");
inline const TextSetting AlbumArt{Group, QStringLiteral("AlbumArt"), Flag::No};
inline const TextSetting DigitalClock{Group, QStringLiteral("DigitalClock"), Flag::Yes};
inline const TextSetting Binary{Group, QStringLiteral("Binary"), Flag::No};
inline const TextSetting Secs{Group, QStringLiteral("Secs"), Flag::Yes};
inline const TextSetting Calendar{Group, QStringLiteral("Calendar"), Flag::Yes};
inline const NumSetting Interval{Group, QStringLiteral("Interval"), 5000};
// Below this many milliseconds an Interval counts as not given: 0 would tick
// flat out and a negative value would stop the clock.
inline constexpr int MinInterval = 100;
// Icons values of the skin besides Up/Down/Left/Right; they mean Up and Down.
inline const QString IconsTop = QStringLiteral("Top");
inline const QString IconsBottom = QStringLiteral("Bottom");
} // namespace Screen

// Key names shared by the placement groups.
namespace Key {
inline const QString Left = QStringLiteral("Left");
inline const QString Top = QStringLiteral("Top");
inline const QString Width = QStringLiteral("Width");
inline const QString Height = QStringLiteral("Height");
inline const QString Align = QStringLiteral("Align");
inline const QString Color1 = QStringLiteral("Color1");
inline const QString Color2 = QStringLiteral("Color2");
inline const QString TextSize = QStringLiteral("TextSize");
inline const QString Space = QStringLiteral("Space");
} // namespace Key

// Align values; any other text leaves the alignment as it was.
namespace Align {
inline const QString Left = QStringLiteral("Left");
inline const QString Right = QStringLiteral("Right");
inline const QString Center = QStringLiteral("Center");
} // namespace Align

// Group ICONS. LeftN/TopN default to the bar-position layout; Color and size
// keys of the text groups default to the theme values.
namespace Icons {
inline const QString Group = QStringLiteral("ICONS");
inline QString left(int n) { return QStringLiteral("Left%1").arg(n); }
inline QString top(int n) { return QStringLiteral("Top%1").arg(n); }
inline NumSetting iconSize(int n) { return {Group, QStringLiteral("Icon%1size").arg(n), 30}; }
inline const NumSetting IconOn{Group, QStringLiteral("IconOn"), 40};
inline const NumSetting IconFixed{Group, QStringLiteral("IconFixed"), 3};
// Defaults to AM/BarStyle.
inline const QString BarStyle = QStringLiteral("BarStyle");
inline const TextSetting IconText{Group, QStringLiteral("IconText"), Flag::Yes};
inline const TextSetting ShowArrow{Group, QStringLiteral("ShowArrow"), Flag::No};
inline const NumSetting Arrow1Left{Group, QStringLiteral("Arrow1left"), 0};
inline const NumSetting Arrow1Top{Group, QStringLiteral("Arrow1top"), 0};
inline const NumSetting Arrow2Left{Group, QStringLiteral("Arrow2left"), 0};
inline const NumSetting Arrow2Top{Group, QStringLiteral("Arrow2top"), 0};
} // namespace Icons

// Group ICONTEXT: the selected program's name.
namespace IconText {
inline const QString Group = QStringLiteral("ICONTEXT");
inline const NumSetting Left{Group, Key::Left, 0};
inline const NumSetting Top{Group, Key::Top, 0};
inline const TextSetting Align{Group, Key::Align, QString()};
} // namespace IconText

// Groups TEXTTIME and TEXTDATE share keys and defaults.
namespace TextBlock {
inline const QString TimeGroup = QStringLiteral("TEXTTIME");
inline const QString DateGroup = QStringLiteral("TEXTDATE");
inline constexpr int Left = Position::Hidden;
inline constexpr int Top = Position::Hidden;
inline const QString Align = Skin::Align::Left;
inline constexpr int TextSize = 12;
} // namespace TextBlock

// Group NOTES.
namespace Notes {
inline const QString Group = QStringLiteral("NOTES");
inline const NumSetting Left{Group, Key::Left, 6};
inline const NumSetting Top{Group, Key::Top, 6};
inline const NumSetting Width{Group, Key::Width, 200};
inline const NumSetting Height{Group, Key::Height, 26};
inline const NumSetting Lines{Group, QStringLiteral("Lines"), 1};
inline const NumSetting Leading{Group, QStringLiteral("Leading"), 1};
inline const TextSetting Align{Group, Key::Align, Skin::Align::Left};
inline const NumSetting TextSize{Group, Key::TextSize, 12};
} // namespace Notes

// Group SYSINFO: up to three lines.
namespace SysInfo {
inline const QString Group = QStringLiteral("SYSINFO");
inline const TextSetting SingleLine{Group, QStringLiteral("SingleLine"), Flag::No};
inline NumSetting lineLeft(int n)
{
    return {Group, QStringLiteral("Line%1left").arg(n), Position::Hidden};
}
inline NumSetting lineTop(int n)
{
    return {Group, QStringLiteral("Line%1top").arg(n), Position::Hidden};
}
inline TextSetting lineAlign(int n)
{
    return {Group, QStringLiteral("Line%1align").arg(n), Skin::Align::Left};
}
inline const TextSetting ShowText{Group, QStringLiteral("ShowText"), Flag::Yes};
inline const NumSetting TextSize{Group, Key::TextSize, 12};
} // namespace SysInfo

// Group ALBUMART.
namespace AlbumArt {
inline const QString Group = QStringLiteral("ALBUMART");
inline const NumSetting Left{Group, Key::Left, Position::Hidden};
inline const NumSetting Top{Group, Key::Top, Position::Hidden};
inline const NumSetting Width{Group, Key::Width, 30};
inline const NumSetting Height{Group, Key::Height, 30};
} // namespace AlbumArt

// Group ANALOG: the analogue clock face.
namespace Analog {
inline const QString Group = QStringLiteral("ANALOG");
inline const TextSetting Image{Group, QStringLiteral("Image"), QString()};
inline const NumSetting Left{Group, Key::Left, 0};
inline const NumSetting Top{Group, Key::Top, 0};
} // namespace Analog

// Image clock and calendar groups: HOUR, MIN, SEC, DATE have Left, Top, Space;
// DAYOFWEEK and MONTH have Left, Top.
namespace Digits {
inline const QString HourGroup = QStringLiteral("HOUR");
inline const QString MinGroup = QStringLiteral("MIN");
inline const QString SecGroup = QStringLiteral("SEC");
inline const QString DateGroup = QStringLiteral("DATE");
inline const QString DayOfWeekGroup = QStringLiteral("DAYOFWEEK");
inline const QString MonthGroup = QStringLiteral("MONTH");
inline constexpr int Left = 20;
inline constexpr int Top = 20;
inline constexpr int Space = 5;
} // namespace Digits

} // namespace Skin
