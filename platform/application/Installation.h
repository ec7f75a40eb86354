#pragma once

#include <QString>

// Where a program finds what ships with it. On the phone and in the build folder
// the languages, clock skins, pictures and demo phone lie beside the program; an
// installed program (bin/) finds them in its installation's share folder.
namespace Installation {

// The folder, ending in "/", that holds `entry` (a name starting with "/",
// joined to the folder as the desktop joins it): ownDir when entry is there,
// else the installed data folder of the running executable when it is there,
// else ownDir unchanged.
QString dataFolder(const QString &ownDir, const QString &entry);
// The same with the running executable's folder as ownDir.
QString dataFolder(const QString &entry);

// The program's version, for --version. Defined in the build's generated
// Version.cpp (lumora_version), linked by the programs alone: a new commit
// rebuilds that file and relinks them, not every test.
QString version();

} // namespace Installation
