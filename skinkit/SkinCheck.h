#pragma once

#include <QList>
#include <QString>

class ZApplication;

// Reads a clock skin's folder as the desktop does and lists what would not
// show as the author meant: pictures the settings ask for that are missing or
// unreadable (and why), elements placed off the screen without 321, a bad
// Interval, text too large, icon sizes below 1, keys the desktop never reads,
// flags that are not exactly "Yes" or "No", pictures that the screen's edges,
// the status bar, the soft keys or a picture over them cut, and texts that
// their box or the screen's edge would cut.
namespace SkinCheck {

struct Finding
{
    QString file;    // relative to the skin's folder
    QString key;     // "GROUP/Key", "GROUP" or empty
    QString problem;

    // "file: key: problem"
    QString line() const;
};

// programDir: the folder of the desktop's languages and pictures, for the
// desktop that measures the texts.
QList<Finding> check(const QString &skinDir, const QString &programDir, ZApplication &app);

} // namespace SkinCheck
