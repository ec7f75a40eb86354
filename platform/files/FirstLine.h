#pragma once

#include <QString>

// The first line of a file another program writes (a state file, say), read so
// that whatever lies at that path cannot stall or flood the reader: only a
// regular file is read, it is opened without blocking, and at most maxBytes
// (plus one, to tell an over-long line) are looked at.
//
// The line is taken as UTF-8 with its line end dropped; "" when the path is no
// regular file, cannot be read, or the line is longer than maxBytes.
QString readFirstLine(const QString &hostPath, int maxBytes);
