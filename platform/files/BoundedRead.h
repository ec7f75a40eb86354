#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// Reading files that other programs leave in shared places (/tmp, /proc, a
// memory card), where anything can lie: a FIFO with no writer, a device, a
// file of a gigabyte. Only regular files are read, they are opened without
// blocking, and never more than the caller's bound is read.
namespace BoundedRead {

// Opens the file read-only without blocking; -1 unless it is a regular file.
// *status (if given) is its status.
int openRegular(const QByteArray &nativePath, struct stat *status = nullptr);

// Reads from fd until end of file or maxBytes, whichever comes first. False on
// a read error.
bool readUpTo(int fd, qint64 maxBytes, QByteArray *bytes);

// The first maxBytes of a regular file; empty when the path is none or unreadable.
QByteArray head(const QString &hostPath, qint64 maxBytes);

// Writes all of data, through short writes and interruptions.
bool writeAll(int fd, const char *data, qint64 size);

} // namespace BoundedRead
