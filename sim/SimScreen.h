#pragma once

#include <QImage>
#include <QStringList>

class ZMainWidget;

// What the phone's screen shows: the desktop window with every open popup or
// dialog drawn over it where it sits, and the elements of all of them.
namespace SimScreen {

// From now on, notes which window is in front of which; call it before the
// first window shows.
void watchWindows();

// The desktop's window size, with the visible top-level windows of the
// application painted over it in stacking order (dialogs, then popups), the one in front last.
QImage capture(ZMainWidget *desktop);

// One JSON object per element: {"window", "name", "x", "y", "w", "h",
// "visible", "text"}; positions in the desktop's content-area coordinates
// for the desktop and its popups, in its own for a full-screen dialog.
QStringList dump(ZMainWidget *desktop);

} // namespace SimScreen
