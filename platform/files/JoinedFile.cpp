#include "platform/files/JoinedFile.h"

#include "platform/files/BoundedRead.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/ZConfigFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

// Where the joined bytes go.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual bool put(const QByteArray &bytes) = 0;
    // Takes back everything past the first size bytes; false when it cannot.
    virtual bool cutTo(qint64 size) = 0;
};

// A file being written.
class FileSink : public Sink
{
public:
    explicit FileSink(int fd) : m_fd(fd) {}
    bool put(const QByteArray &bytes) override
    {
        return BoundedRead::writeAll(m_fd, bytes.constData(), bytes.size());
    }
    bool cutTo(qint64 size) override
    {
        return ::ftruncate(m_fd, size) == 0 && ::lseek(m_fd, size, SEEK_SET) == size;
    }

private:
    int m_fd;
};

// A file already there, compared byte for byte: put() fails at the first difference.
class SameAs : public Sink
{
public:
    explicit SameAs(int fd) : m_fd(fd) {}
    bool put(const QByteArray &bytes) override
    {
        QByteArray there;
        return BoundedRead::readUpTo(m_fd, bytes.size(), &there) && there == bytes;
    }
    // A source that grew while it was read: simply not the same.
    bool cutTo(qint64) override { return false; }
    bool atEnd()
    {
        QByteArray more;
        return BoundedRead::readUpTo(m_fd, 1, &more) && more.isEmpty();
    }

private:
    int m_fd;
};

// A new file beside the target that nobody else can have prepared, named as
// the settings store names its own, so that leftovers are found the same way.
int createTemporary(int dir, const QByteArray &base, QByteArray *temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = '.' + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16)
            + ".tmp";
        const int fd = ::openat(dir, temp->constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

enum class Copied { Whole, TooLarge, Failed };

// Appends the source to out, at most budget bytes with its closing line end;
// *written is what it added.
Copied copySource(int in, qint64 size, Sink &out, qint64 budget, qint64 *written)
{
    *written = 0;
    if (size > budget)
        return Copied::TooLarge;
    QByteArray chunk;
    char last = '\n';
    for (;;) {
        // One byte past the budget tells a source that grew while being read.
        if (!BoundedRead::readUpTo(in, qMin(ChunkSize, budget - *written + 1), &chunk))
            return Copied::Failed;
        if (chunk.isEmpty())
            break;
        if (*written + chunk.size() > budget)
            return Copied::TooLarge;
        if (!out.put(chunk))
            return Copied::Failed;
        *written += chunk.size();
        last = chunk.back();
    }
    if (last != '\n') {
        if (*written + 1 > budget)
            return Copied::TooLarge;
        if (!out.put(QByteArrayLiteral("\n")))
            return Copied::Failed;
        *written += 1;
    }
    return Copied::Whole;
}

// False when out refused some of the bytes.
bool join(const QStringList &hostSources, Sink &out, qint64 maxBytes)
{
    qint64 total = 0;
    for (const QString &source : hostSources) {
        struct stat status;
        const int in = BoundedRead::openRegular(source, &status);
        if (in < 0)
            continue;
        qint64 written = 0;
        const Copied result = copySource(in, status.st_size, out, maxBytes - total, &written);
        ::close(in);
        if (result == Copied::Failed)
            return false;
        if (result == Copied::TooLarge) {
            // Take back the part already copied.
            if (written > 0 && !out.cutTo(total))
                return false;
            continue;
        }
        total += written;
    }
    return true;
}

// Whether the target is a file of our own that nobody else may change and
// that holds exactly what joining the sources gives.
bool alreadyHolds(int dir, const QByteArray &base, const QStringList &hostSources,
                  qint64 maxBytes)
{
    const int fd = ::openat(dir, base.constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    bool same = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (same) {
        SameAs there(fd);
        same = join(hostSources, there, maxBytes) && there.atEnd();
    }
    ::close(fd);
    return same;
}

} // namespace

bool JoinedFile::write(const QStringList &hostSources, const QString &hostTarget, qint64 maxBytes)
{
    const QByteArray target = QFile::encodeName(hostTarget);
    QByteArray base;
    const int dir = PhoneRoot::openFolderOf(hostTarget, false, &base);
    if (dir < 0)
        return false;
    const auto done = [dir](bool ok) {
        ::close(dir);
        return ok;
    };
    // Replacing a file frees the old one's blocks at once, which on some disks
    // waits for the device: a program started again finds the same bytes.
    if (alreadyHolds(dir, base, hostSources, maxBytes))
        return done(true);

    // A writer killed half-way leaves its temporary file behind, in a /tmp
    // that lives in memory.
    const ZConfigFile::SaveLock lock(target, false);
    if (lock.isHeld())
        ZConfigFile::removeLeftovers(target, false);

    QByteArray temp;
    const int out = createTemporary(dir, base, &temp);
    if (out < 0)
        return done(false);
    FileSink file(out);
    const bool joined = join(hostSources, file, maxBytes)
        && ::renameat(dir, temp.constData(), dir, base.constData()) == 0;
    ::close(out);
    if (!joined)
        ::unlinkat(dir, temp.constData(), 0);
    return done(joined);
}
