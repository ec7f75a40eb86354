/*
 * Opens files through PhoneRoot, admits only regular ones and bounds what is taken from them. The
 * overloads of openRegular() end in the byte-path one, which does the check; head() and whole()
 * open with it, read through readUpTo() and close the descriptor themselves.
 */
#include "platform/files/BoundedRead.h"

#include "platform/files/PhoneRoot.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// The file helpers hand sizes and offsets around as off_t: a 32-bit one would
// make stat() fail on big files or inode numbers (see CMakeLists.txt).
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8, "build with _FILE_OFFSET_BITS=64");

namespace BoundedRead {

int openRegular(const QString &hostPath, struct stat *status)
{
    return openRegular(QFile::encodeName(hostPath), status);
}

int openRegular(const QByteArray &hostPath, struct stat *status)
{
    // O_NONBLOCK lets the open of a FIFO without a writer return, so that fstat() can then reject
    // it. The check is on the descriptor, so it holds for the very file that is read.
    const int fd = PhoneRoot::open(hostPath, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close(), which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    if (status)
        *status = st;
    return fd;
}

bool openRegular(const QString &hostPath, QFile &file, qint64 maxBytes)
{
    struct stat status;
    const int fd = openRegular(hostPath, &status);
    if (fd < 0)
        return false;
    if (maxBytes >= 0 && status.st_size > maxBytes) {
        ::close(fd);
        return false;
    }
    // Once open, the QFile owns the descriptor and closes it; after a failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool readUpTo(int fd, qint64 maxBytes, QByteArray *bytes)
{
    QByteArray data;
    qsizetype used = 0;
    while (used < maxBytes) {
        // The buffer doubles as data arrives: with maxBytes 10000 it grows to 4096, 8192, then
        // 10000. A small file therefore costs little even under a large bound.
        if (used == data.size())
            data.resize(qsizetype(qMin<qint64>(maxBytes, qMax<qint64>(4096, 2 * qint64(used)))));
        const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        used += n;
    }
    // Reached at end of file or at the bound; after an error *bytes keeps its old content.
    data.truncate(used);
    *bytes = data;
    return true;
}

QByteArray head(const QString &hostPath, qint64 maxBytes)
{
    const int fd = openRegular(hostPath);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    if (!readUpTo(fd, maxBytes, &bytes))
        bytes.clear();
    ::close(fd);
    return bytes;
}

std::optional<QByteArray> whole(const QString &hostPath, qint64 maxBytes)
{
    struct stat status;
    const int fd = openRegular(hostPath, &status);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    // One byte more tells a file that grew past the bound while being read.
    const bool ok = status.st_size <= maxBytes && readUpTo(fd, maxBytes + 1, &bytes)
        && bytes.size() <= maxBytes;
    ::close(fd);
    return ok ? std::optional<QByteArray>(bytes) : std::nullopt;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write moves on by what was taken: 4 of 10 bytes written leaves 6 for the next
        // round.
        data += n;
        size -= n;
    }
    return true;
}

} // namespace BoundedRead
