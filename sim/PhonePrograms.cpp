/*
 * Acts out the phone's shell: run() identifies a command line as one of a fixed set and carries it
 * out as a change of SimulatedPhone's state, a file or a QCop message, without handing the text to
 * a host shell. The helpers report in words through say(), and signals tell the rest of the
 * simulator what to show or read again. themeSetupDone() is not reached from run(); it takes the
 * outcome of a theme setup and passes a success on to the desktop.
 */
#include "sim/PhonePrograms.h"

#include "launch/PhoneCommands.h"
#include "platform/bus/QCopChannel.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/SimulatedPhone.h"
#include "settings/Settings.h"
#include "sim/Control.h"
#include "sim/PhoneKeypad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using PhoneCommands::Command;

namespace {

// The most of /tmp/pid the simulated shell reads back.
constexpr qint64 MaxPidFileBytes = 1 << 20;

// Replaces a file of the phone's shared /tmp: whatever was there (a symlink
// included) goes, and the new file is created afresh, so nothing is ever
// written through a link another program left.
bool replaceFile(const QString &hostPath, const QByteArray &bytes)
{
    // The folder may not exist yet, and its absence would make the open below fail. NewOnly also
    // covers the moment after the removal: if another program creates the file just then, the open
    // fails and nothing is written to it.
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    QFile::remove(hostPath);
    QFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return file.write(bytes) == bytes.size();
}


} // namespace

PhonePrograms::PhonePrograms(const QByteArray &desktopChannel, QObject *parent)
    : QObject(parent)
    , m_desktopChannel(desktopChannel)
{
}

void PhonePrograms::say(const QString &text)
{
    emit line(QStringLiteral("phone: ") + text);
}

// Returns an exit code in the manner of a shell: 127 for an unknown command, 0 for a known one
// whatever came of it. A killall that finds no process, or a pid file that cannot be written,
// shows only in the lines.
int PhonePrograms::run(const QString &command)
{
    emit line(QStringLiteral("shell: ") + command);
    const std::optional<Command> known = PhoneCommands::identify(command);
    if (!known) {
        say(QStringLiteral("not a program of the phone; nothing runs"));
        return 127;
    }
    switch (*known) {
    case Command::CameraFlash:
        toggleFlash();
        break;
    case Command::KeyLock:
        lockKeypad();
        break;
    case Command::Inbox:
        say(QStringLiteral("inbox opens the message inbox"));
        emit started(QStringLiteral("Inbox"));
        break;
    case Command::WindowServer:
        say(QStringLiteral("windowsserver: the phone's window server is already running"));
        break;
    case Command::PidHeader:
        writePidFile(true);
        break;
    case Command::PhonePid:
        writePidFile(false);
        break;
    case Command::KillBluetooth:
    case Command::KillAddressBook:
    case Command::KillRockboxPortrait:
    case Command::KillRockboxLandscape:
        killAll(PhoneCommands::killedProcess(*known));
        break;
    case Command::RemoveBluetoothMarker:
        // phoneChanged() follows even if the marker was already gone.
        remove(PhonePath::BluetoothMarker);
        emit phoneChanged();
        break;
    }
    return 0;
}

void PhonePrograms::toggleFlash()
{
    // Only 0 counts as off; with any other number the flash is taken as on and gets turned off.
    const bool on = SimulatedPhone::stateNumber(SimulatedPhone::State::Flash) == 0;
    SimulatedPhone::setState(SimulatedPhone::State::Flash, on ? QStringLiteral("1") : QStringLiteral("0"));
    say(on ? QStringLiteral("cameraflash turns the flash on")
           : QStringLiteral("cameraflash turns the flash off"));
    emit notice(on ? QStringLiteral("Flash on") : QStringLiteral("Flash off"));
    emit phoneChanged();
}

void PhonePrograms::lockKeypad()
{
    // Setting the state is all it takes: PhoneKeypad compares it with 1 at each key, so the two
    // classes need no link to each other.
    SimulatedPhone::setState(SimulatedPhone::State::KeypadLock, QStringLiteral("1"));
    say(QStringLiteral("keylock locks the keypad; %1 unlocks it").arg(PhoneKeypad::unlockText()));
    emit phoneChanged();
}

// Programs of the simulated phone listen on their application channel; the
// one of that name is asked to end, as the signal of "killall" would.
void PhonePrograms::killAll(const QString &process)
{
    const QByteArray channel = "EZX/Application/" + process.toUtf8();
    if (!QCopChannel::isRegistered(channel)) {
        say(QStringLiteral("killall: no process named %1").arg(process));
        return;
    }
    // A request, not a kill: the program has to act on the message, so it may still be running
    // when this returns.
    QCopChannel::send(channel, Control::TerminateMessage);
    say(QStringLiteral("killall ends %1").arg(process));
}

void PhonePrograms::themeSetupDone(const QString &theme, const QString &error)
{
    // An empty theme marks a failure, and only then is error used. The desktop is not told, so it
    // keeps its present theme.
    if (theme.isEmpty()) {
        say(QStringLiteral("themesetup: ") + error);
        return;
    }
    // Sent before the notice. The theme's name is not passed here, only the fact that it changed.
    QCopChannel::send(m_desktopChannel, "signalThemeChange()");
    say(QStringLiteral("themesetup switches the theme to %1").arg(theme));
    emit notice(QStringLiteral("Theme %1").arg(QFileInfo(theme).fileName()));
}

// The header starts the file anew and drops what it held, while the pid line is added after the
// old content. The header command therefore belongs first: the two in order give "[LUMORA]" and
// then a "PID = " line.
void PhonePrograms::writePidFile(bool header)
{
    // The host's path, used for the reading and writing; the lines for a person name
    // PhonePath::Pid instead.
    const QString file = Settings::pidFile();
    QByteArray bytes;
    // Adding a line means reading the old content, joining the new line to it and replacing the
    // file, since opening it to append would follow a link. At most 1048576 old bytes are carried
    // over.
    if (header)
        bytes = "[LUMORA]\n";
    else
        bytes = BoundedRead::head(file, MaxPidFileBytes) + "PID = "
                + QByteArray::number(PhoneApplicationPid) + '\n';
    if (!replaceFile(file, bytes)) {
        say(QStringLiteral("cannot write %1").arg(PhonePath::Pid));
        return;
    }
    say(header ? QStringLiteral("%1 starts with [LUMORA]").arg(PhonePath::Pid)
               : QStringLiteral("ps finds the phone application, pid %1, written to %2")
                     .arg(PhoneApplicationPid)
                     .arg(PhonePath::Pid));
}

void PhonePrograms::remove(const QString &phonePath)
{
    if (QFile::remove(PhoneRoot::entryPath(phonePath)))
        say(QStringLiteral("rm removes %1").arg(phonePath));
    else
        say(QStringLiteral("rm: %1 is not there").arg(phonePath));
}
