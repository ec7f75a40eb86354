#pragma once

#include <QString>
#include <QStringList>

// Where the simulated phone lives and how lumoractl finds the simulator's bus.
namespace SimRoot {

// ${XDG_RUNTIME_DIR:-/tmp}/lumora-sim-<uid>: the user's own folder of the simulator.
QString userFolder();
// userFolder() + "/phone-<pid>": the phone of the simulator with that process
// id, a fresh copy of the demo phone made for that run and removed when it quits.
QString instanceRoot(qint64 pid);
// The phones of the simulators running now, the newest first.
QStringList runningRoots();
// Removes the phones of simulators that ended without removing their own.
void removeStaleRoots();
// The demo phone's file system, shipped with the program.
QString demoPhone();
// The demo phone in this folder of shipped data.
QString demoPhone(const QString &dataFolder);

// <root>/.simulator/bus: the session bus address of the running simulator.
QString busFile(const QString &root);

// Makes the user folder (mode 0700) and checks that it is a real folder of
// this user, so that wiping the phone inside it can only touch our own files.
// On failure returns false and says why in *error.
bool ensureUserFolder(QString *error);

// Removes dest and copies the tree at source there. Links stay links: one
// pointing inside the tree points to the same place in the copy, any other
// keeps its target (which the phone resolves inside its root). Copies are
// made writable for their owner, as the phone's files are.
bool copyTree(const QString &source, const QString &dest, QString *error);

// Writes the address (or removes a stale file when there is no bus); root is
// the phone root (PhoneRoot::setRoot).
bool writeBusAddress(const QString &root, const QByteArray &address);
// The address in the bus file (its first line, read bounded), empty when there is none.
QByteArray readBusAddress(const QString &root);

} // namespace SimRoot
