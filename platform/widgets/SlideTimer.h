#pragma once

class QObject;
class QTimer;

// The timers that move a slide step by step (the icon bar, the main menu's
// large pictures): made here, so that whatever shows the screen (a
// screenshot) can wait for a still picture.
namespace SlideTimer {

QTimer *make(QObject *parent);
// Whether a slide moves in any of the application's windows.
bool anyRunning();

} // namespace SlideTimer
