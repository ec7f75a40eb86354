#pragma once

#include <QString>

// The desktop's fixed shell commands, run through ShellRunner. Every path is
// resolved under the phone root and quoted, so no file name can change what
// the shell runs. Nothing is checked afterwards.
namespace PhoneCommands {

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

// The theme set-up program, waited for.
void runThemeSetup();
// The temporary copy of the settings file used while reordering programs.
void copySettings();
void removeSettingsCopy();

} // namespace PhoneCommands
