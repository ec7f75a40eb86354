#pragma once

#include "settings/SettingsKeys.h"

#include <QString>

class ZConfig;

// Where the settings files are, and the few values derived from them that
// several parts of the desktop share. Nothing is cached: every call opens a
// short-lived store, so a value a dialog has just written is seen at once.
namespace Settings {

// Host paths of the phone's files, resolved under the phone root. The settings
// copy, the registry snapshot and the pid file are replaced, never written
// through: their paths name a link left there itself.
QString settingsPath();
QString settingsCopyPath();
QString systemFile();
QString themeFile();
QString notepadFile();
QString registryFile();
QString pidFile();
QString bluetoothMarker();
QString rockboxStateFile();
QString windowServerMarker();

// The directory of the program path argv[0], up to and including its last "/";
// "" when the path has no "/".
QString appDirFromProgramPath(const QString &programPath);

// Files delivered beside the program; appDir-based, never under the phone root.
QString backupSettingsPath(const QString &appDir);
QString languagePath(const QString &appDir, const QString &languageName);
QString placeholderPicture(const QString &appDir);
QString appPicture(const QString &appDir, const QString &name);

// Settings values that name something beside the program (a language, a clock
// skin, a skin's picture) must never lead out of their folder, whoever wrote
// the settings file. A plain name is one entry of the folder: no "/", not "."
// or "..". A path below a folder is relative and has no ".." step.
bool isPlainName(const QString &name);
bool isPathBelow(const QString &relative);

// appDir + "/languages/" + SYS_SYSTEM_SET/LanguageType of systemFile, or the
// en-us file when that is not a regular file or not a plain name ("../x").
QString languageFile(const QString &appDir);

// The selected clock skin's folder and its settings file, from AM/WallclockSelected;
// a skin name that is not a plain name counts as the default skin.
QString skinDir(const QString &appDir);
QString skinDir(const QString &appDir, const QString &skinName);
QString skinFile(const QString &appDir);
// A picture of the skin: skinDir + "/" + name, or "" (no picture) for a name
// that is not a path below the skin's folder.
QString skinPicture(const QString &skinDir, const QString &name);

// The current theme's folder as the phone names it (THEME_GROUP_LOG/CurrentSkin).
QString currentSkin();
// Host paths of the theme's style and list files for a currentSkin value.
QString themeIniFile(const QString &currentSkin);
QString themeListFile(const QString &currentSkin);

// The desktop's text style from the theme; the defaults when the theme has none.
struct ThemeStyle
{
    int textColour = 0;
    int outlineColour = 0;
    int textSize = 14;
};
ThemeStyle themeStyle(const QString &currentSkin);
// Text colour of the dial popup.
int dialTextColour(const QString &currentSkin);
// Colours of the theme's lists and title bars; ThemeList::NoColour where the
// theme gives none.
struct ThemeListColours
{
    int text = ThemeList::NoColour;
    int selectedText = ThemeList::NoColour;
    int highlight = ThemeList::NoColour;
    int title = ThemeList::NoColour;
    int titleText = ThemeList::NoColour;
};
ThemeListColours themeListColours(const QString &currentSkin);

// Why the settings file at a host path cannot be read or replaced (a folder,
// a FIFO or device, a file too large), for the user; "" when it can, or when
// it is missing (a save makes it).
QString fileProblem(const QString &hostPath);

// Reads with the setting's own default.
QString read(const ZConfig &store, const TextSetting &setting);
int read(const ZConfig &store, const NumSetting &setting);
bool readFlag(const ZConfig &store, const TextSetting &setting);

// A clock skin's SCREEN/Interval in milliseconds: its default when the skin
// gives less than Skin::Screen::MinInterval.
int skinInterval(const ZConfig &skin);
bool isSaneSkinInterval(int msecs);

} // namespace Settings
