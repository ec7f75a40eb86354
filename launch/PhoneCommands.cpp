/*
 * Builds the desktop's command lines, hands them to the shared ShellRunner and recognises them
 * again. text() is the single source: run() executes its result and identify() compares against
 * it, so a line changed there stays recognisable. killedProcess() supplies the names for the kill
 * lines. writePidHeader() has to come before appendPhonePid(), since the first replaces the pid
 * file and the second adds to it.
 */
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

QString tool(const QString &name)
{
    // The " &" stays outside the quotes; inside them the shell would take it as part of the file
    // name instead of running the tool in the background.
    return phoneFile(ToolFolder + name) + QStringLiteral(" &");
}

QString killAll(const QString &name)
{
    return QStringLiteral("busybox killall ") + name;
}

void run(PhoneCommands::Command command)
{
    ShellRunner::instance().run(PhoneCommands::text(command));
}

} // namespace

namespace PhoneCommands {

QList<Command> all()
{
    // identify() searches this list only, so a command left out here would not be recognised.
    return {Command::CameraFlash,         Command::KeyLock,
            Command::Inbox,               Command::WindowServer,
            Command::PidHeader,           Command::PhonePid,
            Command::KillBluetooth,       Command::KillAddressBook,
            Command::KillRockboxPortrait, Command::KillRockboxLandscape,
            Command::RemoveBluetoothMarker};
}

QString killedProcess(Command command)
{
    switch (command) {
    case Command::KillBluetooth: return QStringLiteral("bluetooth");
    case Command::KillAddressBook: return QStringLiteral("addrbk");
    case Command::KillRockboxPortrait: return QStringLiteral("rockboxui.portrait");
    case Command::KillRockboxLandscape: return QStringLiteral("rockboxui.landscape");
    default: return QString();
    }
}

QString text(Command command)
{
    switch (command) {
    case Command::CameraFlash: return tool(QStringLiteral("cameraflash"));
    case Command::KeyLock: return tool(QStringLiteral("keylock"));
    case Command::Inbox: return tool(QStringLiteral("inbox"));
    case Command::WindowServer:
        return phoneFile(QStringLiteral("/usr/SYSqtapp/windowsserver/windowsserver"))
               + QLatin1Char('&');
    case Command::PidHeader:
        return QStringLiteral("echo \"[LUMORA]\" > ") + ShellRunner::quote(Settings::pidFile());
    case Command::PhonePid:
        // grep's own line in the ps list can hold "phone" too, so sed drops lines with "grep"
        // before awk takes the first column, the pid.
        return QStringLiteral("num=`ps | grep -i \"phone\" | sed -e '/grep/d' | awk '{ print $1 }'`; "
                              "echo \"PID = $num\" >> ")
               + ShellRunner::quote(Settings::pidFile());
    case Command::KillBluetooth:
    case Command::KillAddressBook:
    case Command::KillRockboxPortrait:
    case Command::KillRockboxLandscape:
        return killAll(killedProcess(command));
    case Command::RemoveBluetoothMarker:
        return QStringLiteral("rm ") + ShellRunner::quote(Settings::bluetoothMarker());
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // about a new command without a case.
    return QString();
}

std::optional<Command> identify(const QString &commandLine)
{
    for (Command command : all()) {
        // The match is exact, down to the space before "&", and the paths follow the current phone
        // root: a line built under another root is not recognised.
        if (text(command) == commandLine)
            return command;
    }
    return std::nullopt;
}

void startCameraFlash() { run(Command::CameraFlash); }
void startKeyLock() { run(Command::KeyLock); }
void startInbox() { run(Command::Inbox); }
void startWindowServer() { run(Command::WindowServer); }
void writePidHeader() { run(Command::PidHeader); }
void appendPhonePid() { run(Command::PhonePid); }
void killBluetooth() { run(Command::KillBluetooth); }
void killAddressBook() { run(Command::KillAddressBook); }

void killRockbox()
{
    run(Command::KillRockboxPortrait);
    run(Command::KillRockboxLandscape);
}

void removeBluetoothMarker() { run(Command::RemoveBluetoothMarker); }

} // namespace PhoneCommands
