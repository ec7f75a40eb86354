#pragma once

#include "platform/widgets/ZMainWidget.h"

class QKeyEvent;

// The main window driven from the keypad: it takes the keyboard, and the two
// soft keys click its soft-key bar before any widget of the window sees them.
class ZKbMainWidget : public ZMainWidget
{
    Q_OBJECT
public:
    explicit ZKbMainWidget(int headerType = 0, QWidget *parent = nullptr,
                           const char *name = "ZMainWidget", int flags = 0);

    // If the key is a soft key meant for a window of this kind that has a
    // soft-key bar, clicks the bar (on the first press) and takes the event.
    // The application calls this for every key, whichever widget has focus.
    static bool dispatchSoftKey(QObject *receiver, QKeyEvent *event);

protected:
    bool event(QEvent *event) override;
};
