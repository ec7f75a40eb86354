#pragma once

// platform/files: the phone's file system under the phone root, read and written safely.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Every absolute path of the phone ("/tmp/AMmenu", "/ezxlocal/...") lives under one
// root directory, so the desktop can run on a PC against a demo phone and each test
// can give itself a private phone. The root is $LUMORA_PHONE_ROOT, or "/".
//
// Inside the root a path means what it means on the phone: a link's absolute
// target is a phone path, and neither ".." nor a link ever leads above the root
// (as openat2's RESOLVE_IN_ROOT resolves). Where the root is "/", paths are the
// host's own and nothing is changed.
namespace PhoneRoot {

// The root directory, without a trailing "/" ("" when it is "/").
QString root();

// Overrides the root for this process (tests, the simulator). An empty text
// falls back to $LUMORA_PHONE_ROOT.
void setRoot(const QString &dir);

// The host path of the file the phone would open at a phone path: its links
// resolved inside the root, the last one too, so that what Qt opens at the
// result is that file. A trailing "/" is kept. A path that cannot be resolved
// (a link loop) gives a host path nothing can be opened or created at.
QString path(const QString &phonePath);

// The same, but a link at the last name stays: the entry to remove or rename.
QString entryPath(const QString &phonePath);

// open(2) of a host path (one made by path(), say): inside the root it is
// resolved again as the phone resolves it, so that nothing swapped in since
// can lead outside. -1 with errno set when it cannot be opened.
int open(const QString &hostPath, int flags, mode_t mode = 0);
int open(const QByteArray &hostPath, int flags, mode_t mode = 0);

// The folder a host path's last name lives in, opened for listing, locking and
// the *at calls (O_RDONLY | O_DIRECTORY), resolved like open(); *name is that
// last name ("." when the path names a folder). With followLast a link at the
// last name is followed to the entry it names (writing through it, inside the
// root); without, the link itself is the entry. -1 with errno on failure.
int openFolderOf(const QString &hostPath, bool followLast, QByteArray *name);

// open(2) of a host path none of whose names may be a link (ELOOP then),
// resolved by the kernel alone: -1 on a kernel without openat2.
int openWithoutLinks(const QString &hostPath, int flags);

// Whether open() asks the kernel (openat2) before walking the path itself;
// tests switch it off to check the walk on a kernel that has openat2.
void setKernelResolution(bool on);

} // namespace PhoneRoot
