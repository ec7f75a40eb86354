#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Language;

// What the wallpaper editor shows and offers, read afresh from the settings
// file and the program's skins at every call.
namespace WallOptions {

// One row of the editor: the option's name and its current value.
struct Row
{
    QString name;
    QString value;
};

// The rows of the stored wallpaper type: the type itself, then the type's own
// options (folder and interval of the slideshow, the animation's file, the
// clock skin and, when that skin runs a slideshow, its folder and interval).
QList<Row> rows(const QString &appDir, const Language &language);

// Whether the skin's settings switch the slideshow on (SCREEN/Wallchanger).
bool skinAllowsChanger(const QString &appDir, const QString &skinName);

// The folders under appDir + "/screen/", hidden ones included, in ascending
// order; nothing when that folder cannot be read.
std::optional<QStringList> skinNames(const QString &appDir);

// The text after the last "/"; "" for a text without "/".
QString fileNamePart(const QString &path);

} // namespace WallOptions
