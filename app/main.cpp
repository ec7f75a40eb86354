#include "app/ScreenX.h"
#include "platform/phone/Clock.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/application/ZApplication.h"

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
