/*
 * Raises a non-null window after a platform check made once and kept, so the first call needs the
 * application object to exist.
 */
#include "platform/widgets/WindowFront.h"

#include <QGuiApplication>
#include <QWidget>

void raiseWindow(QWidget *window)
{
    static const bool stacks = QGuiApplication::platformName() != QLatin1String("offscreen")
                               && QGuiApplication::platformName() != QLatin1String("minimal");
    if (window && stacks)
        window->raise();
}
