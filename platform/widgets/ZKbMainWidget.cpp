/*
 * Turns soft key events into clicks on the soft key bar of the window that holds the receiving
 * widget, whichever child that is. Anything it does not take goes on to the normal event handling.
 */
#include "platform/widgets/ZKbMainWidget.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ZSoftKey.h"

#include <QKeyEvent>

ZKbMainWidget::ZKbMainWidget(int headerType, QWidget *parent, const char *name, int flags)
    : ZMainWidget(headerType, parent, name, flags)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool ZKbMainWidget::dispatchSoftKey(QObject *receiver, QKeyEvent *event)
{
    // Compared with phone codes, so the event must be translated already: a raw Key_F9 is not
    // taken.
    const int key = event->key();
    if (key != PhoneKey::SoftLeft && key != PhoneKey::SoftRight)
        return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget)
        return false;
    auto *main = qobject_cast<ZKbMainWidget *>(widget->window());
    if (!main)
        return false;
    // Without a bar the event is left unaccepted for others to handle.
    ZSoftKey *bar = main->getSoftKey();
    if (!bar)
        return false;
    event->accept();
    // Auto-repeats and releases are consumed too but do not click, so holding the key clicks once
    // and no other handler sees half a key stroke.
    if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
        bar->click(key == PhoneKey::SoftLeft ? ZSoftKey::LEFT : ZSoftKey::RIGHT);
    return true;
}

bool ZKbMainWidget::event(QEvent *event)
{
    // Reached only without a ZApplication, which dispatches earlier.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && dispatchSoftKey(this, static_cast<QKeyEvent *>(event)))
        return true;
    return ZMainWidget::event(event);
}
