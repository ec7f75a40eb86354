/*
 * Gives each text of the user interface one constant made of a group, a key and a fallback, so
 * that other code names the constant and does not repeat the strings. Each nested namespace stands
 * for one group of the language file: its Group comes first and the settings below are built from
 * it. all() gathers constants from these namespaces into one list, which is kept in step by hand.
 * Nothing here reads a language file: the constants say where a text is looked up and what stands
 * in for it.
 */
#pragma once

#include "settings/SettingsKeys.h"

#include <QList>

// Groups and keys of the language files, each with the text shown when the
// language file lacks it ("" for nearly all).
namespace Texts {

namespace Common {
// Comes before the settings that use it. Inline variables are initialised in the order of their
// definition here, so Group is filled when MenuMenu and the rest copy it, and all source files
// that include this header share the same object.
inline const QString Group = QStringLiteral("COMMON");
inline const TextSetting MenuMenu{Group, QStringLiteral("MENU_MENU"), QString()};
inline const TextSetting MenuSelect{Group, QStringLiteral("MENU_SELECT"), QString()};
inline const TextSetting MenuCancel{Group, QStringLiteral("MENU_CANCEL"), QString()};
inline const TextSetting MenuMain{Group, QStringLiteral("MENU_MAIN"), QString()};
inline const TextSetting MenuUnlock{Group, QStringLiteral("MENU_UNLOCK"), QString()};
inline const TextSetting MenuBack{Group, QStringLiteral("MENU_BACK"), QString()};
inline const TextSetting MenuAccept{Group, QStringLiteral("MENU_ACCEPT"), QString()};
// Yes and No carry fallbacks because two blank answers could not be told apart. Neither is in
// all(), so code that walks that list does not see them.
inline const TextSetting MenuYes{Group, QStringLiteral("MENU_YES"), QStringLiteral("Yes")};
inline const TextSetting MenuNo{Group, QStringLiteral("MENU_NO"), QStringLiteral("No")};
// A language file of an older version has no such text: the notice must say something.
inline const TextSetting SaveFailed{Group, QStringLiteral("SAVE_FAILED"),
                                    QStringLiteral("The settings could not be saved.")};
} // namespace Common

namespace MainMenu {
// Each namespace declares its own Group, and a setting takes the nearest one: Lock gets MAINMENU,
// while the same line moved into Common would compile just as well and look in COMMON.
inline const QString Group = QStringLiteral("MAINMENU");
inline const TextSetting Lock{Group, QStringLiteral("LOCK"), QString()};
inline const TextSetting Capture{Group, QStringLiteral("CAPTURE"), QString()};
inline const TextSetting CreateSms{Group, QStringLiteral("CREATESMS"), QString()};
inline const TextSetting PlaneModeOn{Group, QStringLiteral("PLANEMODEON"), QString()};
inline const TextSetting PlaneModeOff{Group, QStringLiteral("PLANEMODEOFF"), QString()};
inline const TextSetting BluetoothOn{Group, QStringLiteral("BLUETOOTHON"), QString()};
inline const TextSetting BluetoothOff{Group, QStringLiteral("BLUETOOTHOFF"), QString()};
// Not the same text as Screen::Screen: the key is SCREEN in both, but this one is looked up in
// MAINMENU and the other in SCREEN.
inline const TextSetting Screen{Group, QStringLiteral("SCREEN"), QString()};
inline const TextSetting Alarm{Group, QStringLiteral("ALARM"), QString()};
} // namespace MainMenu

namespace Text {
inline const QString Group = QStringLiteral("TEXT");
// A key cannot be derived from the constant's name. ExitText has an underscore in its key,
// CreateSms has none in CREATESMS, and MissedMessage is shortened to MISSEDMSG, so the key has to
// match the language file letter by letter.
inline const TextSetting ExitText{Group, QStringLiteral("EXIT_TEXT"), QString()};
} // namespace Text

namespace Notify {
inline const QString Group = QStringLiteral("NOTIFY");
// TITLE is also a key of the ALERT group. Group and key together identify a text, so a lookup or a
// cache by key alone would mix up the two titles.
inline const TextSetting Title{Group, QStringLiteral("TITLE"), QString()};
inline const TextSetting MissedCall{Group, QStringLiteral("MISSEDCALL"), QString()};
inline const TextSetting MissedMessage{Group, QStringLiteral("MISSEDMSG"), QString()};
} // namespace Notify

namespace Calls {
inline const QString Group = QStringLiteral("CALLS");
inline const TextSetting Call{Group, QStringLiteral("CALL"), QString()};
// Separate from Common::MenuCancel, which is MENU_CANCEL in COMMON: a language file can word the
// two differently, and changing one leaves the other alone.
inline const TextSetting Cancel{Group, QStringLiteral("CANCEL"), QString()};
inline const TextSetting Dial{Group, QStringLiteral("DIAL"), QString()};
inline const TextSetting VersionAp{Group, QStringLiteral("VERSIONAP"), QString()};
inline const TextSetting VersionBp{Group, QStringLiteral("VERSIONBP"), QString()};
inline const TextSetting Properties{Group, QStringLiteral("PROPERTIES"), QString()};
} // namespace Calls

namespace Alert {
inline const QString Group = QStringLiteral("ALERT");
inline const TextSetting Title{Group, QStringLiteral("TITLE"), QString()};
inline const TextSetting Ring{Group, QStringLiteral("RING"), QString()};
inline const TextSetting Vib{Group, QStringLiteral("VIB"), QString()};
inline const TextSetting Silent{Group, QStringLiteral("SILENT"), QString()};
// RingVib and VibRing differ just in the order of their halves, in the name and in the key. Both
// have the same type, so the compiler does not notice a swap.
inline const TextSetting RingVib{Group, QStringLiteral("RING_VIB"), QString()};
inline const TextSetting VibRing{Group, QStringLiteral("VIB_RING"), QString()};
} // namespace Alert

namespace Settings {
inline const QString Group = QStringLiteral("SETTINGS");
inline const TextSetting Done{Group, QStringLiteral("DONE"), QString()};
inline const TextSetting Add{Group, QStringLiteral("ADD"), QString()};
// Written with a capital, since delete in lower case is a C++ keyword; the same holds for
// Wall::Default.
inline const TextSetting Delete{Group, QStringLiteral("DELETE"), QString()};
inline const TextSetting Reorder{Group, QStringLiteral("REORDER"), QStringLiteral("Reorder")};
inline const TextSetting Release{Group, QStringLiteral("RELEASE"), QString()};
inline const TextSetting SideButton{Group, QStringLiteral("SIDEBUTTON"), QString()};
inline const TextSetting Music{Group, QStringLiteral("MUSIC"), QString()};
inline const TextSetting Voice{Group, QStringLiteral("VOICE"), QString()};
inline const TextSetting Camera{Group, QStringLiteral("CAMERA"), QString()};
inline const TextSetting ButtonUp{Group, QStringLiteral("BUTTONUP"), QString()};
inline const TextSetting ButtonDown{Group, QStringLiteral("BUTTONDOWN"), QString()};
inline const TextSetting ButtonLeft{Group, QStringLiteral("BUTTONLEFT"), QString()};
inline const TextSetting ButtonRight{Group, QStringLiteral("BUTTONRIGHT"), QString()};
inline const TextSetting Error1{Group, QStringLiteral("ERROR1"), QString()};
inline const TextSetting Error2{Group, QStringLiteral("ERROR2"), QString()};
} // namespace Settings

namespace Screen {
inline const QString Group = QStringLiteral("SCREEN");
// The constant has the name of its namespace, so from Texts it is Screen::Screen. Below this line
// a plain Screen inside the namespace means the constant, while Screen followed by :: still finds
// the namespace.
inline const TextSetting Screen{Group, QStringLiteral("SCREEN"), QString()};
inline const TextSetting Show{Group, QStringLiteral("SHOW"), QString()};
inline const TextSetting Hide{Group, QStringLiteral("HIDE"), QString()};
inline const TextSetting Skin{Group, QStringLiteral("SKIN"), QString()};
// A single text, not the namespace Texts::Wall. Both can be used side by side in all(), because a
// name in front of :: is looked up among namespaces and types and skips variables.
inline const TextSetting Wall{Group, QStringLiteral("WALL"), QString()};
inline const TextSetting IconBar{Group, QStringLiteral("ICONBAR"), QString()};
inline const TextSetting Buttons{Group, QStringLiteral("BUTTONS"), QString()};
inline const TextSetting Shortcut{Group, QStringLiteral("SHORTCUT"), QString()};
inline const TextSetting Menu{Group, QStringLiteral("MENU"), QString()};
inline const TextSetting MenuClassic{Group, QStringLiteral("MENU_CLASSIC"), QString()};
inline const TextSetting MenuPlus{Group, QStringLiteral("MENU_PLUS"), QString()};
inline const TextSetting SysInfo{Group, QStringLiteral("SYSINFO"), QString()};
inline const TextSetting Notes{Group, QStringLiteral("NOTES"), QString()};
inline const TextSetting Date{Group, QStringLiteral("DATE"), QString()};
inline const TextSetting Clock{Group, QStringLiteral("CLOCK"), QString()};
inline const TextSetting Analog{Group, QStringLiteral("ANALOG"), QString()};
inline const TextSetting Digital{Group, QStringLiteral("DIGITAL"), QString()};
// One letter separates BarStyle from BarPStyle, in the name and in the key, and BarPosition is a
// third text of its own.
inline const TextSetting BarStyle{Group, QStringLiteral("BARSTYLE"), QString()};
inline const TextSetting BarPStyle{Group, QStringLiteral("BARPSTYLE"), QString()};
inline const TextSetting BarNormal{Group, QStringLiteral("BARNORMAL"), QString()};
inline const TextSetting BarContinued{Group, QStringLiteral("BARCONTINUED"), QString()};
inline const TextSetting BarFixed{Group, QStringLiteral("BARFIXED"), QString()};
inline const TextSetting BarPosition{Group, QStringLiteral("BARPOSITION"), QString()};
inline const TextSetting Up{Group, QStringLiteral("UP"), QString()};
inline const TextSetting Down{Group, QStringLiteral("DOWN"), QString()};
inline const TextSetting Left{Group, QStringLiteral("LEFT"), QStringLiteral("Left")};
inline const TextSetting Right{Group, QStringLiteral("RIGHT"), QStringLiteral("Right")};
inline const TextSetting IconText{Group, QStringLiteral("ICONTEXT"), QString()};
inline const TextSetting CenterKey{Group, QStringLiteral("CENTERKEY"), QString()};
inline const TextSetting ShowHide{Group, QStringLiteral("SHOWHIDE"), QString()};
inline const TextSetting Enable{Group, QStringLiteral("ENABLE"), QString()};
} // namespace Screen

namespace Wall {
inline const QString Group = QStringLiteral("WALL");
inline const TextSetting WallType{Group, QStringLiteral("WALLTYPE"), QString()};
inline const TextSetting Default{Group, QStringLiteral("DEFAULT"), QString()};
inline const TextSetting WallChanger{Group, QStringLiteral("WALLCHANGER"), QString()};
inline const TextSetting WallClock{Group, QStringLiteral("WALLCLOCK"), QString()};
inline const TextSetting WallPath{Group, QStringLiteral("WALLPATH"), QString()};
inline const TextSetting TimeText{Group, QStringLiteral("TIMETEXT"), QString()};
inline const TextSetting Minutes{Group, QStringLiteral("MINUTES"), QString()};
inline const TextSetting Image{Group, QStringLiteral("IMAGE"), QString()};
inline const TextSetting Theme{Group, QStringLiteral("THEME"), QString()};
inline const TextSetting Select{Group, QStringLiteral("SELECT"), QString()};
// Walltype "Animate" written in upper case, as the wallpaper editor looks it up.
inline const TextSetting Animate{Group, QStringLiteral("ANIMATE"), QString()};
} // namespace Wall

// Program names are keys of their own: the stored name, defaulting to itself.
namespace Translate {
inline const QString Group = QStringLiteral("TRANSLATE");
// The one program name that is fixed here. Its fallback differs from its key: without an entry the
// text is "Main Menu", not "MAIN".
inline const TextSetting Main{Group, QStringLiteral("MAIN"), QStringLiteral("Main Menu")};
} // namespace Translate

// Every fixed text above; a shipped language file has a value for each.
inline QList<TextSetting> all()
{
    // The compiler does not check this list against the constants: a new text has to be added here
    // by hand, or code that goes through all() passes it over. MenuYes, MenuNo and SaveFailed are
    // not in it. The qualified names are needed, as Title, Screen and Wall occur in more than one
    // place. Each call builds a new list, so a caller that needs it repeatedly does better to keep
    // the result.
    return {
        Common::MenuMenu, Common::MenuSelect, Common::MenuCancel, Common::MenuMain,
        Common::MenuUnlock, Common::MenuBack, Common::MenuAccept,
        MainMenu::Lock, MainMenu::Capture, MainMenu::CreateSms, MainMenu::PlaneModeOn,
        MainMenu::PlaneModeOff, MainMenu::BluetoothOn, MainMenu::BluetoothOff,
        MainMenu::Screen, MainMenu::Alarm,
        Text::ExitText,
        Notify::Title, Notify::MissedCall, Notify::MissedMessage,
        Calls::Call, Calls::Cancel, Calls::Dial, Calls::VersionAp, Calls::VersionBp,
        Calls::Properties,
        Alert::Title, Alert::Ring, Alert::Vib, Alert::Silent, Alert::RingVib,
        Alert::VibRing,
        Settings::Done, Settings::Add, Settings::Delete, Settings::Reorder,
        Settings::Release, Settings::SideButton, Settings::Music, Settings::Voice,
        Settings::Camera, Settings::ButtonUp, Settings::ButtonDown, Settings::ButtonLeft,
        Settings::ButtonRight, Settings::Error1, Settings::Error2,
        Screen::Screen, Screen::Show, Screen::Hide, Screen::Skin, Screen::Wall,
        Screen::IconBar, Screen::Buttons, Screen::Shortcut, Screen::Menu,
        Screen::MenuClassic, Screen::MenuPlus, Screen::SysInfo, Screen::Notes, Screen::Date,
        Screen::Clock, Screen::Analog, Screen::Digital, Screen::BarStyle, Screen::BarPStyle,
        Screen::BarNormal, Screen::BarContinued, Screen::BarFixed, Screen::BarPosition,
        Screen::Up, Screen::Down, Screen::Left, Screen::Right, Screen::IconText,
        Screen::CenterKey, Screen::ShowHide, Screen::Enable,
        Wall::WallType, Wall::Default, Wall::WallChanger, Wall::WallClock, Wall::WallPath,
        Wall::TimeText, Wall::Minutes, Wall::Image, Wall::Theme, Wall::Select,
        Wall::Animate,
        Translate::Main,
    };
}

} // namespace Texts
