#pragma once

#include <QPointer>

class QWidget;

// Gives the keyboard back to the window underneath when a popup or dialog
// closes. Hiding the active window does not make another one active by
// itself (the offscreen platform and some window managers leave no window
// active at all), and whatever checks the desktop's focus would then stop
// for good.
//
// The window calls take() as it is shown, and giveBack() once it is hidden.
// The keyboard then goes to:
//   - a modal window still open (the popup underneath, or a notice that came
//     up over the closing one);
//   - else nowhere new, when the platform has already given it to another
//     shown window;
//   - else the widget that had it before, or, when that has gone, its window,
//     or the application's screen.
class FocusReturn
{
public:
    void take(const QWidget *opening);
    void giveBack(const QWidget *closing);

private:
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
};
