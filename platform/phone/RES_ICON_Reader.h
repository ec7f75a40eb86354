#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The current theme's icons: "<theme folder>/<name>.png", where the theme folder
// is the phone's current theme (CurrentSkin of the theme settings). Pictures are
// decoded once and kept until their file changes.
class RES_ICON_Reader
{
public:
    RES_ICON_Reader() = default;

    // The icon, or a null pixmap when the theme has none of that name.
    QPixmap getIcon(const QString &name, bool scaled = false) const;
    // The icon decoded straight at the size it is drawn at (proportions not kept).
    QPixmap getIcon(const QString &name, const QSize &size) const;
    // The icon as it is when it is no taller than side, else decoded at side x side:
    // a huge icon file costs no more than the row it is drawn in.
    QPixmap getIconAtMost(const QString &name, int side) const;

    // The host path of the icon file that getIcon() reads.
    static QString iconPath(const QString &name);
};
