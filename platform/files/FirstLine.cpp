/*
 * Collects bytes from a regular file until a line end, end of file or a full buffer, then cuts out
 * the line and decodes it.
 */
#include "platform/files/FirstLine.h"

#include "platform/files/BoundedRead.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

QString readFirstLine(const QString &hostPath, int maxBytes)
{
    if (maxBytes < 0)
        return QString();
    const int fd = BoundedRead::openRegular(hostPath);
    if (fd < 0)
        return QString();

    // One byte more than a line may hold tells an over-long line from a full one.
    QByteArray bytes(maxBytes + 1, Qt::Uninitialized);
    qsizetype used = 0;
    while (used < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the loop like end of file: what came before it is still used.
        if (n <= 0)
            break;
        used += n;
        if (bytes.left(used).contains('\n'))
            break;
    }
    ::close(fd);
    bytes.truncate(used);

    const qsizetype end = bytes.indexOf('\n');
    // With maxBytes 3, "abcd" fills all 4 bytes without a line end and is refused, while "abc"
    // passes. A '\r' counts towards the bound.
    if (end < 0 && used > maxBytes)
        return QString();
    QByteArray line = end < 0 ? bytes : bytes.left(end);
    if (line.size() > maxBytes)
        return QString();
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
