#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Every key the desktop reads from a clock skin's settings.cfg and the kind of
// value it takes, listed from the desktop's own key constants.
namespace SkinKeys {

enum class Kind {
    Flag,     // exactly "Yes" or "No"
    Number,   // a whole number (sizes, colours, styles)
    X,        // a screen coordinate, or 321 to hide the element
    Y,
    TextSize, // pixel size of a text
    Interval, // milliseconds between clock refreshes
    Picture,  // a file in the skin's folder
    BarPlace, // where the icon bar goes
    Align,    // alignment of a text
    IconSize, // side of an icon in pixels, at least 1
};

struct Rule
{
    QString group;
    QString key;
    Kind kind;
};

const QList<Rule> &all();
// The rule of a key, or null for a key the desktop never reads.
const Rule *find(const QString &group, const QString &key);
bool isGroup(const QString &group);

// The values a BarPlace key takes (SCREEN/Icons).
QStringList barPlaces();
// The values an Align key takes.
QStringList alignments();

} // namespace SkinKeys
