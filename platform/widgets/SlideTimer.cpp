/*
 * Gives its timers one shared object name and later finds them by it among the descendants of the
 * top-level widgets.
 */
#include "platform/widgets/SlideTimer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {
const QString Name = QStringLiteral("slideTimer");
} // namespace

QTimer *SlideTimer::make(QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(Name);
    return timer;
}

bool SlideTimer::anyRunning()
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        // A timer made without a parent below some window is not found here.
        for (const QTimer *timer : window->findChildren<QTimer *>(Name)) {
            if (timer->isActive())
                return true;
        }
    }
    return false;
}
