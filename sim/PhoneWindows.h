#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;
class ZMainWidget;

// The phone's windows in the simulator's window: the desktop, its dialogs
// and popups never show on the PC's screen themselves (the simulator's window
// draws them, see ScreenView). Their front window stays the active one, as on
// the phone, whether or not the PC's keyboard is on the simulator: the
// desktop reacts to events only while it has the focus.
// Construct it before the first phone window shows.
class PhoneWindows : public QObject
{
    Q_OBJECT
public:
    explicit PhoneWindows(QObject *parent = nullptr);
    ~PhoneWindows() override;

    // The desktop: the window that is active when no other one is open.
    void setDesktop(ZMainWidget *desktop);

    // The simulator's window: a modal phone dialog leaves it usable, as its
    // panel and keys are the phone's buttons and keypad.
    void setHost(QWidget *host);

    // Gives a key event to the phone, as a key of its keypad: to the widget
    // the scripted keys go to.
    void postKey(QKeyEvent *event);

signals:
    // Something the phone's screen shows may have changed.
    void changed();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool popupMouse(QWidget *receiver, QEvent *event);
    void scheduleActivation();
    void activateFront();
    void followModal(QWidget *modal);

    QPointer<ZMainWidget> m_desktop;
    QPointer<QWidget> m_host;
    bool m_activationPending = false;
};
