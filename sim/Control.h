#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// The commands of lumoractl: the phone's events and raw QCop messages, sent
// the way the phone's programs send them (ZMsg, phone byte formats), and the
// simulated phone's state. The phone root and the bus are set up by the caller.
namespace Control {

// The simulated phone's "killall": sent on "EZX/Application/" + a program's
// name, it ends the simulated program listening there.
inline const QByteArray TerminateMessage = QByteArrayLiteral("terminate()");

// Where a running Rockbox listens.
inline const QByteArray RockboxChannel = QByteArrayLiteral("EZX/Application/rockboxui.portrait");

// The simulated phone's own channel (the simulator listens there): what
// happens to the phone itself rather than a message of its platform.
inline const QByteArray SimulatorChannel = QByteArrayLiteral("/simulator/phone");
inline const QByteArray IncomingCallMessage = QByteArrayLiteral("incomingCall(QString,int)");
inline const QByteArray TextMessageMessage = QByteArrayLiteral("textMessage(QString,QString)");
inline const QByteArray SetClockMessage = QByteArrayLiteral("setClock(QString)");
inline const QByteArray ClockSpeedMessage = QByteArrayLiteral("clockSpeed(int)");
inline const QByteArray PressKeyMessage = QByteArrayLiteral("pressKey(int)");
inline const QString ClockFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The phone paths of the tracks on the memory card, one folder deep, in order.
QStringList tracks();

// "int:N", "str:TEXT", "cstr:TEXT", "uuid:U", "hex:BYTES" in the phone's formats.
std::optional<QByteArray> encodeArguments(const QStringList &arguments, QString *error);

// A phone path in Rockbox's naming: "/mmc/mmca1/..." -> "/MMC/...",
// "/ezxlocal/download/mystuff/..." -> "/Phone/..."; anything else as it is.
QString rockboxPath(const QString &phonePath);

// Runs one command line (without the options); the exit status.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

// What `lumoractl help` prints.
QString usage();

} // namespace Control
