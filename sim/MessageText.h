#pragma once

#include <QByteArray>
#include <QString>

// How the simulator shows a QCop message to a person: the arguments of the
// messages it knows decoded ("keyMsg(int,int) 0x1035, 1"), anything else as hex.
namespace MessageText {

QString describe(const QByteArray &message, const QByteArray &data);

// Data bytes as "6a ff 76 18" ("no data" when empty); a long payload as its
// size and its first bytes: "4194304 bytes: 00 01 02 …".
QString hex(const QByteArray &data);

} // namespace MessageText
