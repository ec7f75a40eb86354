#include "platform/widgets/FocusReturn.h"

#include "platform/widgets/MainScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

bool isInside(const QWidget *widget, const QWidget *window)
{
    return widget && window && (widget == window || window->isAncestorOf(widget));
}

// Usable as the keyboard's next holder: shown, and not part of the closing window.
bool usable(const QWidget *widget, const QWidget *closing)
{
    return widget && widget->isVisible() && !isInside(widget, closing);
}

} // namespace

void FocusReturn::take(const QWidget *opening)
{
    QWidget *focus = QApplication::focusWidget();
    QWidget *active = QApplication::activeWindow();
    // Shown again while it still has the keyboard: keep what it had before.
    if (isInside(focus, opening) || isInside(active, opening))
        return;
    m_widget = focus;
    m_window = active;
}

void FocusReturn::giveBack(const QWidget *closing)
{
    QWidget *target = nullptr;
    if (QWidget *modal = QApplication::activeModalWidget(); usable(modal, closing)) {
        target = modal;
    } else {
        // The platform's focus window is what gets the keys; the widgets' own
        // idea of the active window may already point elsewhere.
        const QWindow *focus = QGuiApplication::focusWindow();
        if (focus && focus->isVisible() && focus != closing->windowHandle())
            return;
        if (usable(m_widget, closing))
            target = m_widget;
        else if (usable(m_window, closing))
            target = m_window;
        else if (usable(MainScreen::widget(), closing))
            target = MainScreen::widget();
    }
    m_widget = nullptr;
    m_window = nullptr;
    if (!target)
        return;

    QWidget *window = target->window();
    if (target == window && window->focusWidget())
        target = window->focusWidget();
    window->activateWindow();
    target->setFocus(Qt::ActiveWindowFocusReason);
}
