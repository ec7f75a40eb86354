#pragma once

#include <QString>

// Rockbox's state file names the track it plays on its first line. The file
// comes from another program, so whatever lies at that path must not stall or
// flood the desktop: only a regular file is read, it is opened without
// blocking, and at most MaxLineBytes are looked at.
namespace NowPlayingTrackFile {

// Longer than any path the phone can open.
inline constexpr int MaxLineBytes = 4096;

// The first line (UTF-8, line end dropped); "" when the path is no regular
// file, cannot be read, or its first line is longer than MaxLineBytes.
QString firstLine(const QString &hostPath);

} // namespace NowPlayingTrackFile
