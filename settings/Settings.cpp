/*
 * Builds the paths of the settings files and reads single values out of them with defaults and
 * limits applied. The path functions join names to the phone root or to appDir; the value
 * functions open a ZConfig on such a path and pass it to read(), which knows the setting's
 * fallback. languageFile() and skinDir() check names with isPlainName(), and skinPicture() with
 * isPathBelow(), before a path made from them is used.
 */
#include "settings/Settings.h"

#include "platform/files/PhoneRoot.h"
#include "platform/files/ZConfigFile.h"
#include "platform/store/ZConfig.h"

#include <QFileInfo>

#include <algorithm>

QString Settings::settingsPath() { return PhoneRoot::path(PhonePath::Settings); }
QString Settings::settingsCopyPath() { return PhoneRoot::entryPath(PhonePath::SettingsCopy); }
QString Settings::systemFile() { return PhoneRoot::path(PhonePath::System); }
QString Settings::themeFile() { return PhoneRoot::path(PhonePath::Theme); }
QString Settings::notepadFile() { return PhoneRoot::path(PhonePath::Notepad); }
QString Settings::registryFile() { return PhoneRoot::entryPath(PhonePath::Registry); }
QString Settings::pidFile() { return PhoneRoot::entryPath(PhonePath::Pid); }
QString Settings::bluetoothMarker() { return PhoneRoot::path(PhonePath::BluetoothMarker); }
QString Settings::rockboxStateFile() { return PhoneRoot::path(PhonePath::RockboxState); }
QString Settings::windowServerMarker() { return PhoneRoot::path(PhonePath::WindowServerMarker); }

QString Settings::appDirFromProgramPath(const QString &programPath)
{
    // lastIndexOf gives -1 without a "/", so the result is then empty.
    return programPath.left(programPath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Settings::backupSettingsPath(const QString &appDir)
{
    // Backup has no leading "/", so appDir must bring its own, as appDirFromProgramPath() leaves
    // it: "/a/b/prog" gives "/a/b/".
    return appDir + AppFile::Backup;
}

QString Settings::languagePath(const QString &appDir, const QString &languageName)
{
    // LanguagesFolder starts with "/", so an appDir ending in "/" gives "//languages/"; the system
    // reads the double slash as one.
    return appDir + AppFile::LanguagesFolder + languageName;
}

QString Settings::placeholderPicture(const QString &appDir)
{
    return appPicture(appDir, AppFile::Placeholder);
}

QString Settings::appPicture(const QString &appDir, const QString &name)
{
    return appDir + QLatin1Char('/') + name;
}

bool Settings::isPlainName(const QString &name)
{
    // A NUL would end the name early where it reaches the system.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar())
           && name != QLatin1String(".") && name != QLatin1String("..");
}

bool Settings::isPathBelow(const QString &relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QChar()))
        return false;
    const QStringList steps = relative.split(QLatin1Char('/'));
    // Whole steps are compared: "a/../b" is refused, while "a/..b" passes as an ordinary name.
    return !steps.contains(QLatin1String(".."));
}

QString Settings::languageFile(const QString &appDir)
{
    const ZConfig system(systemFile(), false);
    const QString name = read(system, SystemSet::LanguageType);
    const QString chosen = languagePath(appDir, name);
    // The name is tested first, so the file system is not asked about a path that a bad name has
    // built.
    if (isPlainName(name) && QFileInfo(chosen).isFile())
        return chosen;
    return languagePath(appDir, AppFile::DefaultLanguage);
}

QString Settings::skinDir(const QString &appDir, const QString &skinName)
{
    // Both sides are const QString objects that outlive the function, so the reference binds
    // without a copy.
    const QString &name = isPlainName(skinName) ? skinName : Am::WallclockSelected.fallback;
    return appDir + AppFile::ScreenFolder + name;
}

QString Settings::skinDir(const QString &appDir)
{
    const ZConfig settings(settingsPath(), false);
    return skinDir(appDir, read(settings, Am::WallclockSelected));
}

QString Settings::skinFile(const QString &appDir)
{
    return skinDir(appDir) + AppFile::SkinSettings;
}

QString Settings::skinPicture(const QString &skinDir, const QString &name)
{
    return isPathBelow(name) ? skinDir + QLatin1Char('/') + name : QString();
}

QString Settings::currentSkin()
{
    const ZConfig theme(themeFile(), false);
    return read(theme, ThemeLog::CurrentSkin);
}

QString Settings::themeIniFile(const QString &currentSkin)
{
    // currentSkin is a path on the phone and FileName starts with "/", so a value of "/x/y" gives
    // "/x/y/phone_p.ini", resolved under the phone root.
    return PhoneRoot::path(currentSkin + ThemeIni::FileName);
}

QString Settings::themeListFile(const QString &currentSkin)
{
    return PhoneRoot::path(currentSkin + ThemeList::FileName);
}

Settings::ThemeStyle Settings::themeStyle(const QString &currentSkin)
{
    const ZConfig ini(themeIniFile(currentSkin), false);
    ThemeStyle style;
    style.textColour = read(ini, ThemeIni::TextColour);
    style.outlineColour = read(ini, ThemeIni::OutlineColour);
    // Larger sizes are cut to the maximum: 20 becomes 16, while 14 stays 14.
    style.textSize = std::min(read(ini, ThemeIni::TextSize), ThemeIni::MaxTextSize);
    return style;
}

int Settings::dialTextColour(const QString &currentSkin)
{
    const ZConfig ini(themeIniFile(currentSkin), false);
    return read(ini, ThemeIni::DialColour);
}

Settings::ThemeListColours Settings::themeListColours(const QString &currentSkin)
{
    const ZConfig list(themeListFile(currentSkin), false);
    ThemeListColours colours;
    colours.text = read(list, ThemeList::TextColour);
    colours.selectedText = read(list, ThemeList::SelectedTextColour);
    colours.highlight = read(list, ThemeList::HighlightColour);
    colours.title = read(list, ThemeList::TitleColour);
    colours.titleText = read(list, ThemeList::TitleTextColour);
    return colours;
}

QString Settings::fileProblem(const QString &hostPath)
{
    const QFileInfo info(hostPath);
    // QFileInfo follows links, so a link to a missing target counts as missing too and gives no
    // problem.
    if (!info.exists())
        return QString();
    if (info.isDir())
        return QStringLiteral("it is a folder");
    // Folders have returned above, so what fails here is neither a regular file nor a folder.
    if (!info.isFile())
        return QStringLiteral("it is not a regular file (a FIFO or a device)");
    // A file of exactly MaxFileSize passes; only a larger one is reported.
    if (info.size() > ZConfigFile::MaxFileSize)
        return QStringLiteral("it is larger than %1 MB").arg(ZConfigFile::MaxFileSize / (1024 * 1024));
    if (!info.isReadable())
        return QStringLiteral("it cannot be read");
    return QString();
}

QString Settings::read(const ZConfig &store, const TextSetting &setting)
{
    const QString value = store.readEntry(setting.group, setting.key, setting.fallback);
    // Read at every tick: the value as written by the editors is found without
    // a caseless comparison.
    if (setting.choices.isEmpty() || setting.choices.contains(value))
        return value;
    // Returns the spelling of the list, not of the file, so callers can compare exactly: for
    // Walltype "wallclock" reads as "Wallclock", while "clock" matches nothing and reads as
    // "Default".
    for (const QString &choice : setting.choices) {
        if (value.compare(choice, Qt::CaseInsensitive) == 0)
            return choice;
    }
    return setting.fallback;
}

int Settings::read(const ZConfig &store, const NumSetting &setting)
{
    return store.readNumEntry(setting.group, setting.key, setting.fallback);
}

bool Settings::readFlag(const ZConfig &store, const TextSetting &setting)
{
    // Flag::isOn compares exactly: "Yes" is on, but "yes" is off unless the setting lists choices
    // that correct its case.
    return Flag::isOn(read(store, setting));
}

bool Settings::isSaneSkinInterval(int msecs)
{
    return msecs >= Skin::Screen::MinInterval;
}

int Settings::skinInterval(const ZConfig &skin)
{
    const int msecs = read(skin, Skin::Screen::Interval);
    // An interval of 99 or a negative one gives 5000, while 100, the limit itself, is kept.
    return isSaneSkinInterval(msecs) ? msecs : Skin::Screen::Interval.fallback;
}
