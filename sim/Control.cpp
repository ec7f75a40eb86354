/*
 * Carries out the commands of lumoractl. run() finds the first argument in a table and calls its
 * handler with a Context, which holds the arguments and the two output streams. A handler checks
 * its arguments, changes the simulated phone's files or state where the command asks for it, and
 * in most cases ends in sendMessage(), which puts a message on a bus channel and reports what
 * became of it. Changes come before the message, so that a receiver reacting to it finds the new
 * values. The result is an exit code: 0 for done, 1 for failed, 2 for wrong usage.
 */
#include "sim/Control.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FolderEntries.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/ZConfigFile.h"
#include "platform/bus/QCopChannel.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/bus/ZMsg.h"
#include "settings/SettingsKeys.h"
#include "sim/KeyNames.h"
#include "sim/MessageText.h"
#include "sim/PhoneSystemFiles.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

#include <csignal>
#include <functional>

namespace Control {

namespace {

// Begins with QueuedPrefix, so messages to the desktop may wait in a file while it has no
// listener.
const QByteArray DesktopChannel = "EZX/Application/Lumora";
// What follows this prefix names the queue file: EZX/Application/Lumora belongs to
// /tmp/qcop-msg-Lumora under the phone root. The other channels below do not begin with it and are
// not queued.
const QByteArray QueuedPrefix = "EZX/Application/";
const QByteArray NoticeChannel = "UNS/Server";
const QByteArray SystemChannel = "EZX/System";
const QByteArray HardKeyChannel = "/hardkey/bc";
const QByteArray LauncherChannel = "/AM/Launcher";

// Notice kinds of the notification server.
constexpr int MissedCallKind = 0;
constexpr int MessageKind = 3;

const QString MusicFolder = QStringLiteral("/mmc/mmca1/Music/");
// This and the next three form two pairs, the same folder in the phone's naming and in Rockbox's.
// phonePathOf() and rockboxPath() swap one for the other. The closing slash belongs to the match,
// so a folder that just begins with the same letters is left alone.
const QString MmcPhone = QStringLiteral("/mmc/mmca1/");
const QString MmcRockbox = QStringLiteral("/MMC/");
const QString StoragePhone = QStringLiteral("/ezxlocal/download/mystuff/");
const QString StorageRockbox = QStringLiteral("/Phone/");

// Written by the signal handler and read by the timer in cmdRockbox(). A volatile sig_atomic_t is
// a type that a handler may set portably.
volatile std::sig_atomic_t stopRequested = 0;

// Sets a flag and does no more, because Qt calls such as quit() must not be made from inside a
// signal handler.
void requestStop(int)
{
    stopRequested = 1;
}

// Where Rockbox's path is in the phone's own naming.
QString phonePathOf(const QString &rockbox)
{
    // The reverse of rockboxPath(): /MMC/Music/A/b.mp3 becomes /mmc/mmca1/Music/A/b.mp3. A path
    // with neither prefix comes back unchanged, so one that is already in the phone's naming
    // passes through.
    if (rockbox.startsWith(MmcRockbox))
        return MmcPhone + rockbox.mid(MmcRockbox.size());
    if (rockbox.startsWith(StorageRockbox))
        return StoragePhone + rockbox.mid(StorageRockbox.size());
    return rockbox;
}

// Payload for messages whose arguments are all integers, written in the order given. That order
// has to follow the message's signature: ints({3, 1}) writes 3 and then 1.
QByteArray ints(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (qint32 value : values)
        PhoneData::writeInt32(out, value);
    return bytes;
}

// Accepts decimal and 0x hex.
std::optional<qint32> number(const QString &text)
{
    bool ok = false;
    // Base 0 takes the notation from the text: 0x1035 is 4149, and a leading 0 means octal, so 010
    // is 8. Empty text fails, which callers use to catch a missing argument.
    const qlonglong value = text.trimmed().toLongLong(&ok, 0);
    if (!ok || value < std::numeric_limits<qint32>::min()
        || value > std::numeric_limits<quint32>::max())
        return std::nullopt;
    // Values above the signed range are accepted so that all 32 bits can be written in hex, and
    // keep their bit pattern: 0xFFFFFFFF is 4294967295 and becomes -1. The range check before this
    // keeps anything wider out.
    return qint32(quint32(value));
}

// A blocking call on the connection the message went out on: when it returns,
// everything sent before it has reached the bus.
void flushBus()
{
    // The answer to the question is of no interest, the waiting is: without it this short-lived
    // program could end with the message still unsent. Without a connection there is no interface
    // to ask, hence the check.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

// What each handler works with. args.first() is the command itself, so a command without arguments
// has size 1. args is a copy that a handler may rewrite, as cmdNextTrack() does, while the streams
// belong to the caller of run() and must outlive it.
struct Context
{
    QStringList args;
    QTextStream &out;
    QTextStream &err;

    // Returns the exit code 2, so a handler can report and leave in one statement.
    int usageError(const QString &text)
    {
        err << "lumoractl: " << text << "\n(lumoractl help lists the commands)\n";
        return 2;
    }
};

// The simulator owns the phone's channels from its start: when none of them
// has a listener on this bus, no simulator runs there.
bool simulatorListens()
{
    // One listener settles it. sendMessage() asks this when the target channel itself is silent,
    // to tell a running simulator with nobody on that channel (a note, exit code 0) from a bus
    // where nobody is there at all (exit code 1).
    for (const QByteArray &channel : {HardKeyChannel, NoticeChannel, SystemChannel, LauncherChannel}) {
        if (QCopChannel::isRegistered(channel))
            return true;
    }
    return false;
}

// The common end of the commands that send something: notes who listens, sends, waits for the bus
// and then reports. Returns 0 if the message was queued or went out to a bus with a listener or a
// simulator, otherwise 1. The payload must already be encoded in the order the message expects.
int sendMessage(Context &c, const QByteArray &channel, const QByteArray &message,
                const QByteArray &payload)
{
    // ZMsg queues only names that stay a file name in /tmp.
    const bool queued = channel.startsWith(QueuedPrefix)
                        && !channel.mid(QueuedPrefix.size()).contains('/');
    // Asked before sending, because a receiver may leave the channel in answer to the message, and
    // a later question would then wrongly find nobody.
    const bool listened = QCopChannel::isRegistered(channel);
    // Used for the reports alone; ZMsg is not told this path.
    const QString queueFile =
        queued ? PhoneRoot::path(PhonePath::QueuePrefix
                                 + QFile::decodeName(channel.mid(QueuedPrefix.size())))
               : QString();
    // The phone always has its /tmp; a bare phone root may not.
    if (queued)
        QDir().mkpath(PhoneRoot::path(QStringLiteral("/tmp")));

    ZMsg msg(channel, message);
    // Written raw, since the payload is already encoded and nothing may be put in front of it.
    msg.writeRawData(payload.constData(), int(payload.size()));
    msg.send();
    flushBus();

    const QString what = QString::fromUtf8(channel) + QLatin1Char(' ')
                         + MessageText::describe(message, payload);
    // Queued counts as success, as the message waits in its file. Dropped and NotSent end here
    // with 1. Sent says that the message left, not that somebody got it, so that case goes on to
    // the checks below.
    switch (msg.outcome()) {
    case ZMsg::Outcome::Queued:
        c.out << "queued " << what << "\n  in " << queueFile << " (nobody listens on " << channel
              << ")\n";
        return 0;
    case ZMsg::Outcome::Dropped:
        c.err << "lumoractl: dropped: " << what << "\n  (queue file " << queueFile
              << " is locked by another process)\n";
        return 1;
    case ZMsg::Outcome::NotSent:
        c.err << "lumoractl: not sent: " << what << '\n';
        return 1;
    case ZMsg::Outcome::Sent:
        break;
    }
    // A warning without a return: the message went out instead of into the file, and the next
    // checks decide the exit code.
    if (queued && !listened) {
        c.err << "lumoractl: cannot queue in " << queueFile
              << " (not a plain file of its own), sent instead\n";
    }
    // Checked before simulatorListens(), so that a missing bus is reported as such and not as a
    // missing simulator.
    if (!QDBusConnection::sessionBus().isConnected()) {
        c.err << "lumoractl: no session bus: " << what << " stayed in this process\n";
        return 1;
    }
    if (!listened && !simulatorListens()) {
        c.err << "lumoractl: no simulator runs on this bus: nobody received " << what
              << "\n  (start lumora-sim, or give the --root of a running one)\n";
        return 1;
    }
    c.out << "sent " << what << '\n';
    if (!listened)
        c.out << "  (nobody listens on " << channel << ")\n";
    return 0;
}

int cmdSend(Context &c)
{
    // Command, channel and message make three. Arguments from the fourth on become the payload,
    // and there may be none: "send EZX/System LCDOn" has an empty payload.
    if (c.args.size() < 3)
        return c.usageError(QStringLiteral("send needs a channel and a message"));
    QString error;
    const std::optional<QByteArray> payload = encodeArguments(c.args.mid(3), &error);
    if (!payload)
        return c.usageError(error);
    return sendMessage(c, c.args.at(1).toUtf8(), c.args.at(2).toUtf8(), *payload);
}

// Serves four commands that differ in message and numbers: new-message sends addItem with 3 and 1,
// seen-message sends removeItem with 3 and 3, and the two call commands do the same with kind 0.
int cmdNotice(Context &c, const char *message, qint32 first, qint32 second)
{
    if (c.args.size() != 1)
        return c.usageError(c.args.first() + QStringLiteral(" takes no arguments"));
    return sendMessage(c, NoticeChannel, message, ints({first, second}));
}

int cmdDisplay(Context &c)
{
    // value(1) gives an empty string where there is no argument, so it can be read before the
    // count is checked. Other handlers rely on the same.
    const QString state = c.args.value(1);
    if (c.args.size() != 2 || (state != QLatin1String("on") && state != QLatin1String("off")))
        return c.usageError(QStringLiteral("display on|off"));
    return sendMessage(c, SystemChannel, state == QLatin1String("on") ? "LCDOn" : "LCDOff", {});
}

int cmdSlider(Context &c)
{
    const QString state = c.args.value(1);
    if (c.args.size() != 2
        || (state != QLatin1String("open") && state != QLatin1String("closed")))
        return c.usageError(QStringLiteral("slider open|closed"));
    // Open is 0 and closed is 1, in the stored state as well as in the message. The state is
    // stored first, so a receiver that looks it up on the message finds the new position.
    const int status = state == QLatin1String("open") ? 0 : 1;
    SimulatedPhone::setState(SimulatedPhone::State::Slider, QString::number(status));
    // Opening the slider unlocks the phone's keypad, whoever locked it.
    if (status == 0 && SimulatedPhone::stateNumber(SimulatedPhone::State::KeypadLock) == 1) {
        // Reached just when the keypad was locked, so the line below is printed for a real change.
        // Closing the slider does not lock the keypad again.
        SimulatedPhone::setState(SimulatedPhone::State::KeypadLock, QStringLiteral("0"));
        c.out << "keypad unlocked\n";
    }
    return sendMessage(c, DesktopChannel, "sliderStatusChanged(int)", ints({status}));
}

int cmdKey(Context &c)
{
    if (c.args.size() < 2 || c.args.size() > 3)
        return c.usageError(QStringLiteral("key NAME|CODE [KIND]"));
    const std::optional<KeyNames::Key> key = KeyNames::resolve(c.args.at(1));
    if (!key)
        return c.usageError(QStringLiteral("unknown key \"%1\"").arg(c.args.at(1)));
    // Holds 1 unless a KIND is given; a KIND that is not a number empties it, which the check
    // below turns into a usage error. "key 0x1035 0" sends 4149 and 0.
    std::optional<qint32> kind = 1;
    if (c.args.size() == 3)
        kind = number(c.args.at(2));
    if (!kind)
        return c.usageError(QStringLiteral("KIND must be a number"));
    return sendMessage(c, HardKeyChannel, "keyMsg(int,int)", ints({key->phoneCode, *kind}));
}

// Takes a path in the phone's naming, stores it in Rockbox's and tells the desktop. A path already
// in Rockbox's naming works too: rockboxPath() leaves it as it is.
int cmdTrack(Context &c)
{
    if (c.args.size() != 2 || c.args.at(1).isEmpty())
        return c.usageError(QStringLiteral("track PATH"));
    const QString phonePath = c.args.at(1);
    const QString line = rockboxPath(phonePath);
    const QString file = PhoneRoot::path(PhonePath::RockboxState);
    // Written before the message goes out, because UPDATE_MUSIC carries no path and the file is
    // where the track is named. If it cannot be written, no message is sent.
    if (!ZConfigFile::writePhoneFile(PhonePath::RockboxState, line.toUtf8() + '\n')) {
        c.err << "lumoractl: cannot write " << file << '\n';
        return 1;
    }
    c.out << "wrote " << file << ": " << line << '\n';
    const QString onPhone = phonePathOf(line);
    // A track that is not there gets a note and no error, so the desktop can be tried with a
    // missing file. The check needs the phone's naming, hence the way back through phonePathOf().
    if (!QFileInfo::exists(PhoneRoot::path(onPhone)))
        c.out << "  (note: " << onPhone << " is not on the phone)\n";
    return sendMessage(c, DesktopChannel, "UPDATE_MUSIC", {});
}

// Stands in for a running Rockbox by keeping its channel registered. It runs an event loop until
// the terminate message or a signal arrives, while the other handlers return after their work.
int cmdRockbox(Context &c)
{
    if (c.args.size() != 1)
        return c.usageError(QStringLiteral("rockbox takes no arguments"));
    if (!QDBusConnection::sessionBus().isConnected()) {
        c.err << "lumoractl: no session bus to register Rockbox's channel on\n";
        return 1;
    }
    // Local on purpose: the channel and its handler, which refers to c, live as long as the event
    // loop below and no longer.
    QCopChannel channel(RockboxChannel);
    QObject::connect(&channel, &QCopChannel::received,
                     [&c](const QByteArray &message, const QByteArray &data) {
                         c.out << "rockbox <- " << MessageText::describe(message, data) << '\n';
                         // Flushed line by line, since the loop may run for long and the text
                         // would otherwise stay in the stream.
                         c.out.flush();
                         // The phone's killall ends the player.
                         if (message == TerminateMessage)
                             QCoreApplication::quit();
                     });
    // Lets the registration reach the bus before the next line announces it.
    flushBus();
    c.out << "Rockbox is running (" << RockboxChannel << " registered); Ctrl-C stops it\n";
    c.out.flush();

    // Cleared before the handlers are set, so a signal from an earlier run does not end this one
    // at once.
    stopRequested = 0;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer poll;
    // A signal does not wake the event loop by itself, so the flag is looked at every 100 ms and
    // Ctrl-C takes effect after about a tenth of a second at most.
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (stopRequested)
            QCoreApplication::quit();
    });
    poll.start(100);
    QCoreApplication::exec();
    // Without this, a later Ctrl-C would just set a flag that nobody reads any more.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    c.out << "Rockbox stopped\n";
    return 0;
}

// Sends a message without a payload to the desktop. The phone itself is not changed: theme-change
// announces a change, while next-theme makes one first.
int cmdNoArgs(Context &c, const char *message)
{
    if (c.args.size() != 1)
        return c.usageError(c.args.first() + QStringLiteral(" takes no arguments"));
    return sendMessage(c, DesktopChannel, message, {});
}

int cmdReturnToIdle(Context &c)
{
    // The reason is 0 unless one is given. With too many arguments it stays 0, and the count below
    // refuses the command.
    std::optional<qint32> reason = 0;
    if (c.args.size() == 2)
        reason = number(c.args.at(1));
    if (c.args.size() > 2 || !reason)
        return c.usageError(QStringLiteral("return-to-idle [REASON]"));
    return sendMessage(c, DesktopChannel, "askReturnToIdle(int)", ints({*reason}));
}

int cmdLanguage(Context &c)
{
    const QString language = c.args.value(1);
    // Any name is allowed, so a missing language can be tried too; a line
    // break would end the settings line early.
    if (c.args.size() != 2 || language.isEmpty() || language.contains(QLatin1Char('\n'))
        || language.contains(QLatin1Char('\r')))
        return c.usageError(QStringLiteral("language LANG (a language file name, e.g. en-us)"));
    const QString systemFile = PhoneRoot::path(PhonePath::System);
    // A bare phone root may lack the folder of the settings file.
    QDir().mkpath(QFileInfo(systemFile).absolutePath());
    {
        // In a block of its own, so that the settings object is gone before the desktop is told to
        // read the file. flush() is called by hand because a failure has to stop the message, and
        // a destructor could not report one.
        ZConfig system(systemFile);
        system.writeEntry(SystemSet::LanguageType.group, SystemSet::LanguageType.key, language);
        if (!system.flush()) {
            c.err << "lumoractl: cannot write " << systemFile << '\n';
            return 1;
        }
    }
    c.out << "wrote " << SystemSet::LanguageType.key << " = " << language << " in " << systemFile
          << '\n';
    return sendMessage(c, DesktopChannel, "signalLanguageChange()", {});
}

// The one list behind the state command: it gives the printout, the names accepted for a change
// and the names in the error text. A state key that is not in it cannot be reached through that
// command.
const QList<const char *> &stateKeys()
{
    using S = SimulatedPhone::State;
    static const QList<const char *> keys = {S::Slider,   S::KeypadLock, S::InCall,
                                             S::Airplane, S::AlertStyle, S::Imei,
                                             S::Baseband, S::ThemeWallpaper, S::Flash,
                                             S::Signal,   S::Battery, S::Charging, S::MemFree,
                                             S::CpuSpeed};
    return keys;
}

int cmdState(Context &c)
{
    using S = SimulatedPhone::State;
    // Alone the command prints, with key and value it changes, and with a key but no value it is a
    // usage error.
    if (c.args.size() == 1) {
        c.out << "phone state in " << SimulatedPhone::stateFile() << ":\n";
        for (const char *key : stateKeys()) {
            const QString value = SimulatedPhone::state(key, QStringLiteral("(unset)"));
            // Padded to 15 characters so that the values line up: InCall gets nine spaces. A
            // longer key would not be cut.
            c.out << "  " << QString::fromLatin1(key).leftJustified(15) << value << '\n';
        }
        return 0;
    }
    if (c.args.size() != 3)
        return c.usageError(QStringLiteral("state [KEY VALUE]"));
    // From here on the key is the constant from the list and not the user's spelling, so "incall"
    // changes InCall. The test for MemFree and CpuSpeed below depends on this too, as it compares
    // addresses and not text.
    for (const char *key : stateKeys()) {
        if (c.args.at(1).compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
            SimulatedPhone::setState(key, c.args.at(2));
            // Shows the value as read back from the state, not the argument.
            c.out << key << " = " << SimulatedPhone::state(key) << '\n';
            // The phone's kernel files show the new figures at once.
            if ((key == S::MemFree || key == S::CpuSpeed)
                && !PhoneSystemFiles::write(QDateTime::currentSecsSinceEpoch())) {
                c.err << "lumoractl: cannot write the phone's /proc/meminfo or /sys/mpm/op\n";
                return 1;
            }
            return 0;
        }
    }
    QStringList known;
    for (const char *key : stateKeys())
        known << QString::fromLatin1(key);
    return c.usageError(QStringLiteral("unknown state key \"%1\" (known: %2)")
                            .arg(c.args.at(1), known.join(QLatin1String(", "))));
}


// Reads the single argument of a switch command. On anything but exactly "on" or "off" it returns
// false and leaves *on as it was; the caller then words the usage error.
bool onOff(Context &c, bool *on)
{
    const QString value = c.args.value(1);
    if (c.args.size() != 2 || (value != QLatin1String("on") && value != QLatin1String("off")))
        return false;
    *on = value == QLatin1String("on");
    return true;
}

// A state of the phone shown in its header, switched on or off.
int cmdSwitch(Context &c, const char *key)
{
    bool on = false;
    if (!onOff(c, &on))
        return c.usageError(c.args.first() + QStringLiteral(" on|off"));
    // Stored as 1 or 0, so "airplane on" is the same as "state Airplane 1". No message is sent,
    // and so no listener is looked for.
    SimulatedPhone::setState(key, on ? QStringLiteral("1") : QStringLiteral("0"));
    c.out << key << " = " << SimulatedPhone::state(key) << '\n';
    return 0;
}

// The phone's Bluetooth is on while its marker file is there.
int cmdBluetooth(Context &c)
{
    bool on = false;
    if (!onOff(c, &on))
        return c.usageError(QStringLiteral("bluetooth on|off"));
    const QString file = PhoneRoot::path(PhonePath::BluetoothMarker);
    if (on) {
        QDir().mkpath(PhoneRoot::path(QStringLiteral("/tmp")));
        // The marker is empty, as its presence is what counts.
        if (!ZConfigFile::writePhoneFile(PhonePath::BluetoothMarker, QByteArray(), false)) {
            c.err << "lumoractl: cannot write " << file << '\n';
            return 1;
        }
        c.out << "wrote " << file << " (Bluetooth on)\n";
        return 0;
    }
    // Switching off twice does no harm: without a marker Bluetooth is off already.
    QFile::remove(PhoneRoot::entryPath(PhonePath::BluetoothMarker));
    c.out << "removed " << file << " (Bluetooth off)\n";
    return 0;
}

int cmdIncomingCall(Context &c)
{
    // Rings for 20 seconds unless told otherwise. An unreadable number empties this, and the check
    // below tests for that before it looks at the value.
    std::optional<qint32> seconds = 20;
    if (c.args.size() == 3)
        seconds = number(c.args.at(2));
    if (c.args.size() < 2 || c.args.size() > 3 || c.args.at(1).isEmpty() || !seconds || *seconds < 0
        || *seconds > 3600)
        return c.usageError(QStringLiteral("incoming-call NUMBER [SECONDS]"));
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    PhoneData::writeString(out, c.args.at(1));
    // The message carries milliseconds: 20 seconds become 20000. The limit of 3600 seconds gives
    // 3600000 at most, far inside 32 bits.
    PhoneData::writeInt32(out, *seconds * 1000);
    return sendMessage(c, SimulatorChannel, IncomingCallMessage, payload);
}

int cmdTextMessage(Context &c)
{
    // The text has to be one argument, so words with spaces need quotes in the shell. The number
    // must not be empty, the text may be.
    if (c.args.size() != 3 || c.args.at(1).isEmpty())
        return c.usageError(QStringLiteral("message NUMBER TEXT"));
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    PhoneData::writeString(out, c.args.at(1));
    PhoneData::writeString(out, c.args.at(2));
    return sendMessage(c, SimulatorChannel, TextMessageMessage, payload);
}

int cmdClock(Context &c)
{
    // Text that does not fit the format, a day that does not exist such as 30 February, or no
    // argument at all gives an invalid moment, which the next check refuses.
    const QDateTime moment = QDateTime::fromString(c.args.value(1), ClockFormat);
    if (c.args.size() != 2 || !moment.isValid())
        return c.usageError(QStringLiteral("clock \"YYYY-MM-DD HH:MM:SS\""));
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Written out again from the parsed moment, so what is sent is known to fit ClockFormat.
    PhoneData::writeString(out, moment.toString(ClockFormat));
    return sendMessage(c, SimulatorChannel, SetClockMessage, payload);
}

int cmdClockSpeed(Context &c)
{
    const std::optional<qint32> speed = number(c.args.value(1));
    // 0 is allowed and stops the clock. The upper limit of 3600 makes an hour pass in each second
    // of the host.
    if (c.args.size() != 2 || !speed || *speed < 0 || *speed > 3600)
        return c.usageError(QStringLiteral("clock-speed N (1: the host's pace, 60: an hour a minute, 0: still)"));
    return sendMessage(c, SimulatorChannel, ClockSpeedMessage, ints({*speed}));
}

// Unlike cmdKey(), which puts a key message with its kind straight on the hard key channel, this
// asks the simulator to press the key and sends it just the key's code.
int cmdPress(Context &c)
{
    if (c.args.size() != 2)
        return c.usageError(QStringLiteral("press NAME|CODE"));
    const std::optional<KeyNames::Key> key = KeyNames::resolve(c.args.at(1));
    if (!key)
        return c.usageError(QStringLiteral("unknown key \"%1\"").arg(c.args.at(1)));
    return sendMessage(c, SimulatorChannel, PressKeyMessage, ints({key->phoneCode}));
}

// What the phone's theme program does when a person picks the next theme.
int cmdNextTheme(Context &c)
{
    if (c.args.size() != 1)
        return c.usageError(QStringLiteral("next-theme takes no arguments"));
    QString error;
    // Makes the change and returns the new theme's name. An empty name means that nothing was
    // chosen and error says why; the desktop then gets no message.
    const QString theme = SimulatedPhone::switchTheme(&error);
    if (theme.isEmpty()) {
        c.err << "lumoractl: no theme change: " << error << '\n';
        return 1;
    }
    c.out << "theme " << theme << '\n';
    return sendMessage(c, DesktopChannel, "signalThemeChange()", {});
}

// The track after the one Rockbox plays now, round the memory card.
int cmdNextTrack(Context &c)
{
    if (c.args.size() != 1)
        return c.usageError(QStringLiteral("next-track takes no arguments"));
    // An empty list has to end the command here, as the step below divides by its size.
    const QStringList all = tracks();
    if (all.isEmpty()) {
        c.err << "lumoractl: no .mp3 files in the folders of " << MusicFolder << '\n';
        return 1;
    }
    // The file holds Rockbox's naming and a line break, while tracks() uses the phone's. Both are
    // evened out here, or the playing track would not be found in the list.
    const QString playing =
        phonePathOf(QString::fromUtf8(BoundedRead::head(PhoneRoot::path(PhonePath::RockboxState), 4096)).trimmed());
    const qsizetype at = all.indexOf(playing);
    // With three tracks, the one at index 0 leads to 1, and the one at 2 to 3 % 3 = 0, the first
    // again. A track that is not in the list has index -1 and so leads to 0. The arguments then
    // look like "track PATH", and cmdTrack() does the rest.
    c.args = {QStringLiteral("track"), all.at((at + 1) % all.size())};
    return cmdTrack(c);
}

int cmdHelp(Context &c)
{
    c.out << usage();
    return 0;
}

} // namespace

// Turns TYPE:VALUE arguments into one payload, the values one after the other in the order given.
// The first argument that cannot be read ends it with no result, so no half-built payload is sent.
// error is written to without a check and must point to a string.
std::optional<QByteArray> encodeArguments(const QStringList &arguments, QString *error)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const QString &argument : arguments) {
        // Split at the first colon, so the value may hold more of them: str:a:b is the text "a:b",
        // and str: is an empty text. Without a colon the type is empty and the argument is refused
        // as unknown.
        const qsizetype colon = argument.indexOf(QLatin1Char(':'));
        const QString type = colon < 0 ? QString() : argument.left(colon);
        const QString value = colon < 0 ? QString() : argument.mid(colon + 1);
        if (type == QLatin1String("int")) {
            const std::optional<qint32> n = number(value);
            if (!n) {
                *error = QStringLiteral("not a 32-bit number: \"%1\"").arg(argument);
                return std::nullopt;
            }
            PhoneData::writeInt32(out, *n);
        } else if (type == QLatin1String("str")) {
            PhoneData::writeString(out, value);
        } else if (type == QLatin1String("cstr")) {
            PhoneData::writeCString(out, value.toUtf8());
        } else if (type == QLatin1String("uuid")) {
            // Text that is not an id comes back as the null id, which is how the failure is
            // noticed.
            const QUuid id = QUuid::fromString(value);
            if (id.isNull()) {
                *error = QStringLiteral("not an id: \"%1\"").arg(argument);
                return std::nullopt;
            }
            PhoneData::writeUuid(out, id);
        } else if (type == QLatin1String("hex")) {
            // Requires whole pairs, so an odd number of digits is refused. The check is needed
            // because fromHex() skips characters it does not know without a word. Spaces and
            // colons are taken out first: hex:01 a2:ff gives the three bytes 01, a2 and ff.
            static const QRegularExpression hexDigits(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
            QString digits = value;
            digits.remove(QRegularExpression(QStringLiteral("[\\s:]")));
            if (!hexDigits.match(digits).hasMatch()) {
                *error = QStringLiteral("not hex bytes: \"%1\"").arg(argument);
                return std::nullopt;
            }
            const QByteArray raw = QByteArray::fromHex(digits.toLatin1());
            // Added raw, so the bytes stand in the payload exactly as given.
            out.writeRawData(raw.constData(), int(raw.size()));
        } else {
            *error = QStringLiteral("unknown argument \"%1\" (int:, str:, cstr:, uuid:, hex:)")
                         .arg(argument);
            return std::nullopt;
        }
    }
    return bytes;
}

// Lists the .mp3 files one folder deep: those in the folders of the music folder, not those lying
// directly in it or deeper down. The paths are in the phone's naming; PhoneRoot::path() is used
// just for reading the folders. cmdNextTrack() steps through them in this order.
QStringList tracks()
{
    QStringList paths;
    const FolderEntries music = FolderEntries::of(PhoneRoot::path(MusicFolder));
    for (const QString &album : music.folders) {
        const QString folder = MusicFolder + album + QLatin1Char('/');
        for (const QString &file : FolderEntries::of(PhoneRoot::path(folder)).files) {
            if (file.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
                paths << folder + file;
        }
    }
    return paths;
}

// Swaps the phone's folder for Rockbox's name of it: /ezxlocal/download/mystuff/a.mp3 becomes
// /Phone/a.mp3. Other paths come back unchanged.
QString rockboxPath(const QString &phonePath)
{
    if (phonePath.startsWith(MmcPhone))
        return MmcRockbox + phonePath.mid(MmcPhone.size());
    if (phonePath.startsWith(StoragePhone))
        return StorageRockbox + phonePath.mid(StoragePhone.size());
    return phonePath;
}

QString usage()
{
    // Kept in step with the table in run() by hand: a new command needs an entry in both. Defaults
    // and limits named here, such as the 20 seconds of a call, are set in the handlers.
    return QStringLiteral(
        "usage: lumoractl [--root DIR] COMMAND [ARGS]\n"
        "       lumoractl -h | --help | -v | --version\n"
        "\n"
        "Talks to the running lumora-sim: sends the phone's QCop messages and changes\n"
        "the simulated phone. DIR is the phone root (default: $LUMORA_PHONE_ROOT, or\n"
        "else the simulator's own copy of the demo phone); the bus is taken from\n"
        "DIR/.simulator/bus when the root is given or DBUS_SESSION_BUS_ADDRESS is unset.\n"
        "\n"
        "Commands:\n"
        "  send CHANNEL MESSAGE [ARG...]   any message; ARG is int:N, str:TEXT,\n"
        "                                  cstr:TEXT, uuid:ID or hex:BYTES\n"
        "                                  (EZX/Application/NAME without a listener:\n"
        "                                  queued in /tmp/qcop-msg-NAME)\n"
        "  missed-call | new-message       a notice: addItem(int,...) on UNS/Server\n"
        "  seen-call | seen-message        notice gone: removeItem(int,int) on UNS/Server\n"
        "  display off|on                  LCDOff / LCDOn on EZX/System\n"
        "  slider open|closed              phone state + sliderStatusChanged(int);\n"
        "                                  opening it unlocks the keypad\n"
        "  key NAME|CODE [KIND]            keyMsg(int,int) on /hardkey/bc (KIND 1),\n"
        "                                  e.g. key voice, key 0x1035 0\n"
        "  track PATH                      /tmp/rbcurrent = PATH in Rockbox's naming,\n"
        "                                  then UPDATE_MUSIC to the desktop\n"
        "  rockbox                         plays a running Rockbox until Ctrl-C or\n"
        "                                  the phone's killall ends it\n"
        "  theme-change                    signalThemeChange()\n"
        "  language LANG                   LanguageType = LANG, signalLanguageChange()\n"
        "  return-to-idle [REASON]         askReturnToIdle(int)\n"
        "  press NAME|CODE                 the phone's key pressed and let go, as the\n"
        "                                  panel's key buttons do\n"
        "  incoming-call NUMBER [SECONDS]  a call rings (20 s unless SECONDS): the call\n"
        "                                  key answers, the red key refuses, unanswered\n"
        "                                  it is a missed call; the phone book names it\n"
        "  message NUMBER TEXT             a text message: the phone shows it, then the\n"
        "                                  desktop's new-message notice\n"
        "  clock \"YYYY-MM-DD HH:MM:SS\"     sets the phone's clock\n"
        "  clock-speed N                   runs it N times the host's pace (60: an hour\n"
        "                                  a minute; 1 again; 0 stands still)\n"
        "  charging on|off                 the charger in or out (a bolt on the battery)\n"
        "  airplane on|off                 airplane mode (state Airplane 1|0)\n"
        "  in-call on|off                  the phone in a call (state InCall 1|0)\n"
        "  bluetooth on|off                Bluetooth (the phone's /tmp/BT.on)\n"
        "  next-theme                      the phone's next theme, signalThemeChange()\n"
        "  next-track                      the memory card's next track, as track PATH\n"
        "  state                           prints the simulated phone's state\n"
        "  state KEY VALUE                 changes it, e.g. state InCall 1;\n"
        "                                  MemFree KB and CpuSpeed MHZ fix what the\n"
        "                                  phone's /proc/meminfo and /sys/mpm/op show\n"
        "  help                            this text\n"
        "\n"
        "Key names: the host keys lumora-sim prints (Return, F6, PgUp, ...), the\n"
        "phone's names (centre, voice, soft-left, ...) or a hex code (0x1004).\n");
}

// Expects the command as the first argument, without the program's name or options such as --root,
// which would be refused here as an unknown command. All output goes to the two streams, and the
// return value is meant as the exit code.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Context c{arguments, out, err};
    if (arguments.isEmpty())
        return c.usageError(QStringLiteral("no command"));

    using Handler = std::function<int(Context &)>;
    // A handler takes the Context alone. Functions that need more, such as cmdNotice() and
    // cmdSwitch(), are wrapped in a lambda that fills in the rest, so several commands can share
    // one function.
    const QList<QPair<QString, Handler>> commands = {
        {QStringLiteral("send"), cmdSend},
        {QStringLiteral("missed-call"),
         [](Context &c) { return cmdNotice(c, "addItem(int,...)", MissedCallKind, 1); }},
        {QStringLiteral("new-message"),
         [](Context &c) { return cmdNotice(c, "addItem(int,...)", MessageKind, 1); }},
        {QStringLiteral("seen-call"),
         [](Context &c) {
             return cmdNotice(c, "removeItem(int,int)", MissedCallKind, MissedCallKind);
         }},
        {QStringLiteral("seen-message"),
         [](Context &c) { return cmdNotice(c, "removeItem(int,int)", MessageKind, MessageKind); }},
        {QStringLiteral("display"), cmdDisplay},
        {QStringLiteral("slider"), cmdSlider},
        {QStringLiteral("key"), cmdKey},
        {QStringLiteral("track"), cmdTrack},
        {QStringLiteral("rockbox"), cmdRockbox},
        {QStringLiteral("theme-change"),
         [](Context &c) { return cmdNoArgs(c, "signalThemeChange()"); }},
        {QStringLiteral("language"), cmdLanguage},
        {QStringLiteral("return-to-idle"), cmdReturnToIdle},
        {QStringLiteral("state"), cmdState},
        {QStringLiteral("incoming-call"), cmdIncomingCall},
        {QStringLiteral("message"), cmdTextMessage},
        {QStringLiteral("clock"), cmdClock},
        {QStringLiteral("clock-speed"), cmdClockSpeed},
        {QStringLiteral("charging"), [](Context &c) { return cmdSwitch(c, SimulatedPhone::State::Charging); }},
        {QStringLiteral("airplane"), [](Context &c) { return cmdSwitch(c, SimulatedPhone::State::Airplane); }},
        {QStringLiteral("in-call"), [](Context &c) { return cmdSwitch(c, SimulatedPhone::State::InCall); }},
        {QStringLiteral("bluetooth"), cmdBluetooth},
        {QStringLiteral("press"), cmdPress},
        {QStringLiteral("next-theme"), cmdNextTheme},
        {QStringLiteral("next-track"), cmdNextTrack},
        {QStringLiteral("help"), cmdHelp},
    };
    // Names must match exactly, including case.
    for (const auto &command : commands) {
        if (command.first == arguments.first())
            return command.second(c);
    }
    return c.usageError(QStringLiteral("unknown command \"%1\"").arg(arguments.first()));
}

} // namespace Control
