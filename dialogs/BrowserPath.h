#pragma once

#include <QString>

// How the file and folder browsers compose the phone paths they show and store.
// Paths are phone paths ("/mmc/mmca1"); they are only ever built from the
// names a listing gave, so they never leave the phone's tree by themselves.
namespace BrowserPath {

// Removes one character at the last "//" of the path: "//mmc" -> "/mmc".
QString collapse(const QString &path);

// The path of a row shown in a folder: collapse(collapse(folder) + "/" + name).
// The up row's name ".." is kept as it is: "/mmc/mmca1" + ".." -> "/mmc/mmca1/..".
QString child(const QString &folder, const QString &name);

// One folder up: everything from the last "/" on removed ("/mmc" -> "", which
// the browsers list as "/").
QString parent(const QString &folder);

// "", "/" and "//" are the top: no up row there.
bool isTop(const QString &folder);

} // namespace BrowserPath
