#pragma once

// What the fuzz targets share: a failed check is a finding, and each process
// has a scratch folder of its own.

#include "platform/files/BoundedRead.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace FuzzSupport {

inline void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// A new folder in the temporary folder (TMPDIR; scripts/fuzz points it at
// memory where it can, as the targets write on every input), removed when the
// process exits.
inline QString scratchFolder()
{
    static QString made;
    if (made.isEmpty()) {
        QByteArray dir = QFile::encodeName(QDir::tempPath() + QStringLiteral("/lumora-fuzz-XXXXXX"));
        if (!::mkdtemp(dir.data()))
            std::abort();
        made = QFile::decodeName(dir);
        std::atexit([] { QDir(made).removeRecursively(); });
    }
    return made;
}

// Writes the bytes as the file's whole content, in place.
inline void putFile(const QString &path, QByteArrayView bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    check(fd >= 0, "scratch file");
    check(BoundedRead::writeAll(fd, bytes.data(), bytes.size()), "scratch write");
    ::close(fd);
}

} // namespace FuzzSupport
