#pragma once

#include <QColor>
#include <QJsonArray>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;
class ZMainWidget;

// What a screen dump says about each element of a main window: its name, its
// place in content-area coordinates (the header has negative y, the soft-key
// bar y >= 320), whether any of it can be seen, and its text.
namespace ZWidgetDump {

struct Entry
{
    QString name;
    QRect geometry;
    bool visible = false;
    QString text;
    // Labels and soft keys only: the text as drawn (lines joined by "\n",
    // keys by "|"; a cut text ends in "…"; of a label only what its window
    // leaves in sight) and the width it needs, margins included; -1 for
    // other elements.
    QString shown;
    int textWidth = -1;
    // The colour its text is drawn in and where the text lies in the element
    // (labels and soft keys).
    QColor color;
    QRect textRect;
};

// The window's elements in creation order: every descendant widget with an
// object name, and an open options menu of its soft-key bar.
QList<Entry> collect(const ZMainWidget *window);

// The text a dump shows for one widget: a label's text, the soft keys'
// shown texts as "left|right", a menu's item texts one per line, the
// header's title, a popup's title (on the popup and its title bar), a plain
// label's text, a number module's value, a list's rows one per line (the
// lines of a row joined by " / ", the current row after "> ", a checkable
// row's mark as "(*) " or "( ) "); empty for pictures and plain widgets.
QString textOf(const QWidget *widget);

// Fills the entry's shown text, its width and its colour for a label or the
// soft keys.
void measureText(const QWidget *widget, Entry &entry);

// {"name", "x", "y", "w", "h", "visible", "text"} for each entry, and
// "shown", "textWidth", "color" ("#rrggbb") and "textRect" ([x, y, w, h] in
// the element) for a label or the soft keys.
QJsonArray toJson(const QList<Entry> &entries);

} // namespace ZWidgetDump
