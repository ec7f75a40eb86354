#pragma once

// platform/files: the phone's file system under the phone root, read and written safely.

#include <QString>

// Every absolute path of the phone ("/tmp/AMmenu", "/ezxlocal/...") lives under one
// root directory, so the desktop can run on a PC against a demo phone and each test
// can give itself a private phone. The root is $LUMORA_PHONE_ROOT, or "/".
namespace PhoneRoot {

// The root directory, without a trailing "/" ("" when it is "/").
QString root();

// Overrides the root for this process (tests, the simulator). An empty text
// falls back to $LUMORA_PHONE_ROOT.
void setRoot(const QString &dir);

// The host path of a phone path: "/tmp/pid" -> root + "/tmp/pid". A ".." never
// climbs above the root: "/mmc/../../etc" -> root + "/etc".
QString path(const QString &phonePath);

} // namespace PhoneRoot
