/*
 * Keeps one descriptor open across calls and reads the file from its start each time. head()
 * reopens it only when the watch can no longer vouch that the path still leads to the same file.
 */
#include "platform/files/KeptFile.h"

#include "platform/files/BoundedRead.h"
#include "platform/files/PhoneRoot.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

KeptFile::KeptFile(const QString &phonePath)
    : m_phonePath(phonePath)
{
}

KeptFile::~KeptFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void KeptFile::reopen()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_root = PhoneRoot::root();
    const QString host = PhoneRoot::path(m_phonePath);
    // Watched before it is opened: whatever replaces it from here on is seen.
    m_watched = FileWatch::watch(QFile::encodeName(host));
    struct stat st;
    m_fd = BoundedRead::openRegular(host, &st);
    // Files in /proc report size 0 yet have content, so only a positive size lets head() take a
    // short read as the end.
    m_sized = m_fd >= 0 && st.st_size > 0;
}

QByteArray KeptFile::head(qint64 maxBytes)
{
    // Taken before reopening: a change reported meanwhile raises the generation past m_seen, and
    // the next call reopens.
    const FileWatch::Generation now = FileWatch::now();
    if (m_fd < 0 || !m_watched || now != m_seen || m_root != PhoneRoot::root()) {
        reopen();
        m_seen = now;
    }
    if (m_fd < 0)
        return QByteArray();
    QByteArray data(qsizetype(qMin<qint64>(maxBytes, 4096)), Qt::Uninitialized);
    qsizetype used = 0;
    while (used < maxBytes) {
        if (used == data.size())
            data.resize(qsizetype(qMin<qint64>(maxBytes, 2 * qint64(used))));
        // pread() leaves the file position alone, so each call can start at 0 without seeking.
        const ssize_t n = ::pread(m_fd, data.data() + used, size_t(data.size() - used), used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return QByteArray();
        used += n;
        if (n == 0 || (m_sized && used < data.size()))
            break;
    }
    data.truncate(used);
    return data;
}
