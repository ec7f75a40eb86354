#pragma once

#include <QList>
#include <QString>

#include <optional>

// The desktop's fixed shell commands, run through ShellRunner. Every path is
// resolved under the phone root and quoted, so no file name can change what
// the shell runs. Nothing is checked afterwards.
namespace PhoneCommands {

// Every command the desktop can run, so that a stand-in for the phone can
// tell which of the phone's programs a command line starts.
enum class Command {
    CameraFlash,
    KeyLock,
    Inbox,
    WindowServer,
    PidHeader,
    PhonePid,
    KillBluetooth,
    KillAddressBook,
    KillRockboxPortrait,
    KillRockboxLandscape,
    RemoveBluetoothMarker,
};

QList<Command> all();
// The exact command line, paths resolved under the current phone root.
QString text(Command command);
// Which command a command line is; nothing for any other text.
std::optional<Command> identify(const QString &commandLine);
// The process name a "busybox killall" command ends; empty for the others.
QString killedProcess(Command command);

// Tool programs, left running in the background.
void startCameraFlash();
void startKeyLock();
void startInbox();
void startWindowServer();

// "/tmp/pid" names the phone application's process: a header line, then
// "PID = <pid>" from ps.
void writePidHeader();
void appendPhonePid();

void killBluetooth();
void killAddressBook();
// Portrait first, then landscape, each to completion.
void killRockbox();

void removeBluetoothMarker();

} // namespace PhoneCommands
