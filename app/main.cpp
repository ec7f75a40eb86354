#include "app/ScreenX.h"
#include "platform/Clock.h"
#include "platform/SimulatedPhone.h"
#include "platform/ZApplication.h"

int main(int argc, char **argv)
{
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    SimulatedPhone phone;
    SystemClock clock;
    desktopWidget = new ScreenX(QString::fromLocal8Bit(argv[0]), app, phone, clock);
    const int result = app.exec();
    delete desktopWidget;
    return result;
}
