/*
 * Keeps one process-wide pointer to the screen widget, which turns null when that widget is
 * destroyed.
 */
#include "platform/widgets/MainScreen.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> &current()
{
    static QPointer<QWidget> widget;
    return widget;
}
} // namespace

QWidget *MainScreen::widget()
{
    return current();
}

void MainScreen::setWidget(QWidget *widget)
{
    current() = widget;
}
