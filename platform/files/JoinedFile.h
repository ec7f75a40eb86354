#pragma once

#include <QString>
#include <QStringList>

// Joins text files into one, as "cat A B C > target" would, made safe for a
// shared folder such as the phone's /tmp and for sources anyone can fill:
// - only regular sources are read, opened without blocking (a FIFO is left out);
// - they are copied in small chunks, so memory stays the same whatever their size;
// - a source that would take the result past maxBytes is left out whole, as a
//   missing one is, so the result stays small enough for its readers;
// - a source that does not end its last line gets a line end, so its last line
//   cannot run into the next source's first;
// - the result is written to a new temporary file and renamed into place, so a
//   link or a FIFO put at the target is replaced, never written through;
// - temporary files that writers killed half-way left beside the target are
//   removed, as the settings store removes its own;
// - a target that already holds the same bytes, in a file of our own nobody
//   else may change, is left as it is.
namespace JoinedFile {

// False when the target could not be written (the old one, if any, stays).
bool write(const QStringList &hostSources, const QString &hostTarget, qint64 maxBytes);

} // namespace JoinedFile
