#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>

class QFile;

// Reading files that other programs leave in shared places (/tmp, /proc, a
// memory card), where anything can lie: a FIFO with no writer, a device, a
// file of a gigabyte, a link leading out of the phone. Only regular files are
// read, they are opened without blocking through the phone root's resolver,
// and never more than the caller's bound is read.
namespace BoundedRead {

// Opens the file read-only without blocking; -1 unless it is a regular file.
// *status (if given) is its status.
int openRegular(const QString &hostPath, struct stat *status = nullptr);
int openRegular(const QByteArray &hostPath, struct stat *status = nullptr);

// The same, handed to a QFile (for Qt's readers); false unless it is a
// regular file, and of at most maxBytes when that is given: a reader that
// scans a whole file (a GIF's frames) must not be handed a gigabyte.
bool openRegular(const QString &hostPath, QFile &file, qint64 maxBytes = -1);

// Reads from fd until end of file or maxBytes, whichever comes first. False on
// a read error.
bool readUpTo(int fd, qint64 maxBytes, QByteArray *bytes);

// The first maxBytes of a regular file; empty when the path is none or unreadable.
QByteArray head(const QString &hostPath, qint64 maxBytes);

// The whole of a regular file of at most maxBytes; nothing when it is larger,
// none, or unreadable.
std::optional<QByteArray> whole(const QString &hostPath, qint64 maxBytes);

// Writes all of data, through short writes and interruptions.
bool writeAll(int fd, const char *data, qint64 size);

} // namespace BoundedRead
