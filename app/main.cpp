/*
 * Answers the help and version switches itself, and otherwise builds the application, phone and
 * clock on the stack, hands them to the one desktop widget and runs the event loop until it ends.
 */
#include "app/ScreenX.h"
#include "platform/phone/Clock.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/application/ZApplication.h"
#include "platform/application/Installation.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

#include <cstdio>

namespace {

const char Usage[] =
    "Usage: lumora [-h | --help | -v | --version]\n"
    "The Lumora idle screen. It takes no options: the phone's files are under\n"
    "$LUMORA_PHONE_ROOT (default /), and the languages, clock skins and pictures\n"
    "beside the program or in its installation's share folder.\n";

} // namespace

int main(int argc, char **argv)
{
    // Checked before the application object exists, and only for a lone argument: `lumora -h -v`
    // has argc 3 and starts the desktop.
    if (argc == 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && (qstrcmp(argv[1], "--version") == 0 || qstrcmp(argv[1], "-v") == 0)) {
        std::printf("lumora %s\n", qPrintable(Installation::version()));
        return 0;
    }
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    SimulatedPhone phone;
    SystemClock clock;
    // The phone starts the program by its full path, with its files beside it.
    const QString ownDir = Settings::appDirFromProgramPath(QString::fromLocal8Bit(argv[0]));
    const QString dataFolder = Installation::dataFolder(ownDir, AppFile::LanguagesFolder);
    // ScreenX takes a program path and uses its folder, so a file name is added; no separator is
    // inserted, so dataFolder must already end in one.
    desktopWidget = new ScreenX(dataFolder + QStringLiteral("lumora"), app, phone, clock);
    const int result = app.exec();
    // Deleted while app, phone and clock, which it was given by reference, still exist; the
    // QPointer is null if the widget has already gone, making this a no-op.
    delete desktopWidget;
    return result;
}
