#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The simulator's key map for a person: printed at start and by --help, and
// shown on the phone's screen by a key the phone does not have.
namespace KeyHelp {

// F12 and "?": keys the phone lacks, so the desktop never sees them.
bool opensHelp(int phoneCode);

// The printed map: host key, phone code, meaning, one line each, then the
// keys the simulator itself handles.
QStringList lines();

// The map on the phone's screen: the host keys of one meaning together.
struct Group
{
    QString keys;
    QString meaning;
};
QList<Group> groups();

} // namespace KeyHelp
