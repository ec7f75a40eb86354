#pragma once

class QWidget;

// Raises a top-level window where the window system stacks windows. The
// offscreen and minimal platforms keep no stacking order (a raise does
// nothing there but warn), so it is left out on them.
void raiseWindow(QWidget *window);
