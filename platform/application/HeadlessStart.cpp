/*
 * Tells from the environment and the arguments whether Qt would lack a display, and can choose the
 * offscreen platform through QT_QPA_PLATFORM. After drawOffscreen(), displayMissing() returns
 * false.
 */
#include "platform/application/HeadlessStart.h"

#include <QByteArray>
#include <QtGlobal>

namespace HeadlessStart {

bool displayMissing(int argc, char **argv)
{
    // A variable set to an empty text counts as unset.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    // Qt takes its options with one dash or two.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return false;
    }
    return true;
}

void drawOffscreen()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace HeadlessStart
