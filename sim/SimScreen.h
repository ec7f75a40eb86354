#pragma once

#include "platform/widgets/ZWidgetDump.h"

#include <QImage>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;
class ZMainWidget;

// What the phone's screen shows: the desktop window with every open popup or
// dialog drawn over it where it sits, and the elements of all of them.
namespace SimScreen {

// From now on, notes which window is in front of which; call it before the
// first window shows.
void watchWindows();

// The simulator's own window: it and the windows it opens (tool tips) are
// never part of the phone's screen.
void excludeWindow(QWidget *window);

// A top-level window of the phone (not the simulator's own).
bool isPhoneWindow(const QWidget *window);

// The phone's window that has the keyboard: the front one of the visible
// windows that take it (not popups or notices shown without activation),
// else the desktop.
QWidget *frontWindow(ZMainWidget *desktop);

// The desktop's window size, with the visible top-level windows of the
// application painted over it in stacking order (dialogs, then popups), the one in front last.
QImage capture(ZMainWidget *desktop);

// Runs `then` once no slide moves on the screen (at once when none does),
// waiting at most maxWaitMs; `context` going away cancels it.
void whenStill(QObject *context, std::function<void()> then, int maxWaitMs = 5000);

// One JSON object per element: {"window", "name", "x", "y", "w", "h",
// "visible", "text"}; positions in the desktop's content-area coordinates
// for the desktop and its popups, in its own for a full-screen dialog.
QStringList dump(ZMainWidget *desktop);

// The dump's line for one element.
QString dumpLine(const QString &window, const ZWidgetDump::Entry &entry);

} // namespace SimScreen
