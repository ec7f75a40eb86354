#include "sim/PhoneWindows.h"

#include "platform/widgets/ZMainWidget.h"
#include "sim/KeyScript.h"
#include "sim/SimScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

PhoneWindows::PhoneWindows(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
    // The PC's keyboard came to the simulator's window or went elsewhere: the
    // phone's front window is the active one all the same, at once, before
    // any message the desktop reacts to only while it has the focus.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &PhoneWindows::activateFront);
}

PhoneWindows::~PhoneWindows()
{
    qApp->removeEventFilter(this);
}

void PhoneWindows::setDesktop(ZMainWidget *desktop)
{
    m_desktop = desktop;
    scheduleActivation();
}

void PhoneWindows::setHost(QWidget *host)
{
    m_host = host;
}

// Qt lets no input through to other windows while a modal one shows, except
// to the windows it is a transient parent of: the simulator's window becomes
// a transient child of the front modal phone window.
void PhoneWindows::followModal(QWidget *modal)
{
    QWindow *host = m_host ? m_host->windowHandle() : nullptr;
    if (!host)
        return;
    QWindow *parent = modal && SimScreen::isPhoneWindow(modal) ? modal->windowHandle() : nullptr;
    if (host->transientParent() != parent)
        host->setTransientParent(parent);
}

void PhoneWindows::postKey(QKeyEvent *event)
{
    QWidget *target = KeyScript::keyTarget(m_desktop);
    // The simulator's own window is never the phone's.
    if (target && !SimScreen::isPhoneWindow(target->window()))
        target = SimScreen::frontWindow(m_desktop);
    if (!target) {
        delete event;
        return;
    }
    QApplication::postEvent(target, event);
}

// While a phone popup is open, Qt gives it every mouse event, and a press
// outside it closes it. They all come from the simulator's window: the popup
// stays, as a phone's does, and a click on a button there is that button's.
bool PhoneWindows::popupMouse(QWidget *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return false;
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup || !SimScreen::isPhoneWindow(popup) || receiver->window() != popup)
        return false;
    if (type != QEvent::MouseButtonRelease || !m_host)
        return true;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    // A button pressed before the popup opened (the key that opened it) gets
    // its release, so it does not stay down.
    bool released = false;
    for (QAbstractButton *button : m_host->findChildren<QAbstractButton *>()) {
        if (!button->isDown())
            continue;
        QMouseEvent release(QEvent::MouseButtonRelease, button->mapFromGlobal(at), at,
                            mouse->button(), mouse->buttons(), mouse->modifiers());
        QCoreApplication::sendEvent(button, &release);
        released = true;
    }
    if (released)
        return true;
    for (QWidget *w = QApplication::widgetAt(at); w; w = w->parentWidget()) {
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->isEnabled() && button->window() == m_host)
                button->click();
            break;
        }
    }
    return true;
}

bool PhoneWindows::eventFilter(QObject *object, QEvent *event)
{
    if (!object->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(object);
    if (popupMouse(widget, event))
        return true;
    if (!widget->isWindow())
        return false;
    const QEvent::Type type = event->type();
    if (!SimScreen::isPhoneWindow(widget))
        return false;
    switch (type) {
    case QEvent::Polish:
    case QEvent::Show:
        // Set before the window is shown where possible: set on a shown
        // window, it is hidden and shown again.
        if (!widget->testAttribute(Qt::WA_DontShowOnScreen))
            widget->setAttribute(Qt::WA_DontShowOnScreen);
        if (type == QEvent::Show) {
            // Before it is registered as modal, which would block the window.
            if (widget->isModal())
                followModal(widget);
            scheduleActivation();
            emit changed();
        }
        break;
    case QEvent::Hide:
        scheduleActivation();
        emit changed();
        break;
    case QEvent::UpdateRequest:
    case QEvent::Move:
    case QEvent::Resize:
        emit changed();
        break;
    default:
        break;
    }
    return false;
}

// After the event that showed or hid a window, as the window system would.
void PhoneWindows::scheduleActivation()
{
    if (m_activationPending)
        return;
    m_activationPending = true;
    QMetaObject::invokeMethod(this, &PhoneWindows::activateFront, Qt::QueuedConnection);
}

void PhoneWindows::activateFront()
{
    m_activationPending = false;
    followModal(QApplication::activeModalWidget());
    if (!m_desktop)
        return;
    QWidget *front = SimScreen::frontWindow(m_desktop);
    if (front && front->isVisible() && QApplication::activeWindow() != front)
        QApplication::setActiveWindow(front);
}
