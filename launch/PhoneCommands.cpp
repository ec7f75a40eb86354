#include "launch/PhoneCommands.h"

#include "platform/files/PhoneRoot.h"
#include "platform/phone/ShellRunner.h"
#include "settings/Settings.h"

namespace {

const QString ToolFolder = QStringLiteral("/ezxlocal/Orvane/usr/bin/");

QString phoneFile(const QString &phonePath)
{
    return ShellRunner::quote(PhoneRoot::path(phonePath));
}

void run(const QString &command)
{
    ShellRunner::instance().run(command);
}

void startTool(const QString &name)
{
    run(phoneFile(ToolFolder + name) + QStringLiteral(" &"));
}

} // namespace

void PhoneCommands::startCameraFlash() { startTool(QStringLiteral("cameraflash")); }
void PhoneCommands::startKeyLock() { startTool(QStringLiteral("keylock")); }
void PhoneCommands::startInbox() { startTool(QStringLiteral("inbox")); }

void PhoneCommands::startWindowServer()
{
    run(phoneFile(QStringLiteral("/usr/SYSqtapp/windowsserver/windowsserver")) + QLatin1Char('&'));
}

void PhoneCommands::writePidHeader()
{
    run(QStringLiteral("echo \"[LUMORA]\" > ") + ShellRunner::quote(Settings::pidFile()));
}

void PhoneCommands::appendPhonePid()
{
    run(QStringLiteral("num=`ps | grep -i \"phone\" | sed -e '/grep/d' | awk '{ print $1 }'`; "
                       "echo \"PID = $num\" >> ")
        + ShellRunner::quote(Settings::pidFile()));
}

void PhoneCommands::killBluetooth() { run(QStringLiteral("busybox killall bluetooth")); }
void PhoneCommands::killAddressBook() { run(QStringLiteral("busybox killall addrbk")); }

void PhoneCommands::killRockbox()
{
    run(QStringLiteral("busybox killall rockboxui.portrait"));
    run(QStringLiteral("busybox killall rockboxui.landscape"));
}

void PhoneCommands::removeBluetoothMarker()
{
    run(QStringLiteral("rm ") + ShellRunner::quote(Settings::bluetoothMarker()));
}

void PhoneCommands::runThemeSetup()
{
    run(phoneFile(QStringLiteral("/usr/SYSqtapp/systemsetup/themesetup")));
}

void PhoneCommands::copySettings()
{
    run(QStringLiteral("cp ") + ShellRunner::quote(Settings::settingsPath()) + QLatin1Char(' ')
        + ShellRunner::quote(Settings::settingsCopyPath()));
}

void PhoneCommands::removeSettingsCopy()
{
    run(QStringLiteral("rm ") + ShellRunner::quote(Settings::settingsCopyPath()));
}
