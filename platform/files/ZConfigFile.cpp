#include "platform/files/ZConfigFile.h"

#include "platform/files/BoundedRead.h"
#include "platform/files/FileWatch.h"
#include "platform/files/PhoneRoot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZConfigFile {

namespace {

qint64 granularity = 1;
Clock clock;

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

qint64 coarse(qint64 ns)
{
    return ns - ns % granularity;
}

Stamp fromStat(const struct stat &st)
{
    Stamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = coarse(nanoseconds(st.st_mtim));
    s.ctimeNs = coarse(nanoseconds(st.st_ctim));
    return s;
}

qint64 now()
{
    if (clock)
        return clock();
    timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

Status statusOfErrno()
{
    return (errno == ENOENT || errno == ENOTDIR) ? Status::Missing : Status::Failed;
}

// The folder of the file a write must replace (a link at the name followed to
// its target inside the phone root, so that the link survives) and its name.
int openFolderOf(const QByteArray &path, QByteArray *name, bool followLast = true)
{
    return PhoneRoot::openFolderOf(QFile::decodeName(path), followLast, name);
}

// ".<name>.<8 hex digits at most>.tmp": what a save writes before the rename.
const char TemporarySuffix[] = ".tmp";

QByteArray temporaryName(const QByteArray &base)
{
    return '.' + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16)
        + TemporarySuffix;
}

bool isTemporaryOf(const QByteArray &name, const QByteArray &base)
{
    const QByteArray prefix = '.' + base + '.';
    if (!name.startsWith(prefix) || !name.endsWith(TemporarySuffix))
        return false;
    const QByteArray middle =
        name.mid(prefix.size(), name.size() - prefix.size() - qstrlen(TemporarySuffix));
    if (middle.isEmpty() || middle.size() > 8)
        return false;
    for (const char c : middle) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

int maxLockWaitMs = 5000;

// The file whose lock serialises the saves of one folder's files.
const char LockFileName[] = ".lumora.lock";

// The temporary file, the rename: writeAtomically without the cleaning.
bool replace(const QByteArray &path, const QByteArray &bytes, Stamp *out, bool durable = true);

} // namespace

namespace {

Status stampNow(const QByteArray &path, Stamp *out)
{
    const int fd = PhoneRoot::open(path, O_PATH);
    if (fd < 0)
        return statusOfErrno();
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!known || !S_ISREG(st.st_mode))
        return Status::Failed;
    *out = fromStat(st);
    return Status::Ok;
}

// Stamps taken while their folders are watched, good until a change there.
struct StampMemo
{
    struct Entry
    {
        Status status = Status::Failed;
        Stamp stamp;
        FileWatch::Generation seen = 0;
    };
    // The desktop looks at a dozen files; a tool that looks at many starts over.
    static constexpr int MaxEntries = 256;
    QMutex mutex;
    QHash<QByteArray, Entry> entries;
};

StampMemo &stampMemo()
{
    static StampMemo m;
    return m;
}

} // namespace

Status stamp(const QByteArray &path, Stamp *out, quint64 *watchedSince)
{
    StampMemo &memo = stampMemo();
    const FileWatch::Generation seen = FileWatch::now();
    if (watchedSince)
        *watchedSince = 0;
    {
        QMutexLocker lock(&memo.mutex);
        const auto it = memo.entries.constFind(path);
        if (it != memo.entries.cend() && it->seen == seen) {
            if (it->status == Status::Ok)
                *out = it->stamp;
            if (watchedSince)
                *watchedSince = seen;
            return it->status;
        }
    }
    // Watched first: a change from here on is reported, so the stamp taken
    // after it is good until then.
    const bool watched = FileWatch::watch(path);
    Stamp taken;
    const Status status = stampNow(path, &taken);
    if (status == Status::Ok)
        *out = taken;
    QMutexLocker lock(&memo.mutex);
    if (!watched) {
        FileWatch::unwatchedLook();
        memo.entries.remove(path);
        return status;
    }
    if (memo.entries.size() >= StampMemo::MaxEntries)
        memo.entries.clear();
    memo.entries.insert(path, StampMemo::Entry{status, taken, seen});
    if (watchedSince)
        *watchedSince = seen;
    return status;
}

Status read(const QByteArray &path, QByteArray *bytes, Stamp *out)
{
    // A FIFO put in place of a settings file must not hang the desktop.
    struct stat st;
    const int fd = BoundedRead::openRegular(path, &st);
    if (fd < 0)
        return statusOfErrno();
    if (st.st_size > MaxFileSize) {
        ::close(fd);
        return Status::Failed;
    }
    *out = fromStat(st);

    QByteArray data;
    data.resize(qsizetype(st.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size()) {
            if (data.size() > MaxFileSize) {
                ::close(fd);
                return Status::Failed;
            }
            data.resize(data.size() * 2);
        }
        const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return Status::Failed;
        }
        if (n == 0)
            break;
        used += n;
        // A short read of a regular file is its end; saves a read call per load.
        if (used < data.size())
            break;
    }
    ::close(fd);
    data.truncate(used);
    *bytes = data;
    return Status::Ok;
}

bool isRecent(const Stamp &s)
{
    return now() < qMax(s.mtimeNs, s.ctimeNs) + RecentNs;
}

void setClock(Clock c)
{
    clock = std::move(c);
}

void setTimestampGranularity(qint64 nanoseconds)
{
    granularity = qMax<qint64>(1, nanoseconds);
}

bool writeAtomically(const QByteArray &path, const QByteArray &bytes, Stamp *out, bool durable)
{
    // What a killed writer left goes at this process's first write of the
    // file: a file written again and again (the simulated phone's) costs no
    // lock and no listing after that. The lock is never waited for (the
    // screen writes files too): taken by another save, the next write tries.
    static QMutex mutex;
    static QSet<QByteArray> cleaned;
    bool clean = false;
    {
        QMutexLocker locked(&mutex);
        clean = !cleaned.contains(path);
    }
    if (!clean)
        return replace(path, bytes, out, durable);
    const SaveLock lock(path, true, SaveLock::NoWait);
    if (lock.isHeld()) {
        removeLeftovers(path);
        QMutexLocker locked(&mutex);
        cleaned.insert(path);
    }
    return replace(path, bytes, out, durable);
}

bool writeAtomically(const SaveLock &held, const QByteArray &path, const QByteArray &bytes,
                     Stamp *out)
{
    if (held.isHeld())
        removeLeftovers(path);
    return replace(path, bytes, out);
}

namespace {

bool replace(const QByteArray &path, const QByteArray &bytes, Stamp *out, bool durable)
{
    QByteArray base;
    const int dir = openFolderOf(path, &base);
    if (dir < 0)
        return false;
    const auto failed = [dir] {
        ::close(dir);
        return false;
    };

    struct stat old;
    const bool exists = ::fstatat(dir, base.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return failed();

    // A new file gets the usual umask-based mode; a replacement starts private
    // and takes the old file's mode once written.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryName(base);
        fd = ::openat(dir, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return failed();
    }
    if (fd < 0)
        return failed();

    const auto fail = [&] {
        ::close(fd);
        ::unlinkat(dir, temp.constData(), 0);
        return failed();
    };
    if (!BoundedRead::writeAll(fd, bytes.constData(), bytes.size()))
        return fail();
    if (exists) {
        // Owner first: chown clears set-id bits that the chmod then restores.
        if (::geteuid() == 0 && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
            (void)::fchown(fd, old.st_uid, old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return fail();
    }
    if (durable && ::fsync(fd) != 0)
        return fail();
    if (::renameat(dir, temp.constData(), dir, base.constData()) != 0)
        return fail();

    // Makes the rename itself durable. Best effort: the new content is already
    // in place, and some filesystems refuse fsync on a folder.
    if (durable)
        (void)::fsync(dir);
    ::close(dir);
    FileWatch::changed();

    if (out) {
        struct stat st;
        if (::fstat(fd, &st) == 0)
            *out = fromStat(st);
        else
            *out = Stamp();
    }
    ::close(fd);
    return true;
}

} // namespace

bool writePhoneFile(const QString &phonePath, const QByteArray &bytes, bool durable)
{
    const QString file = PhoneRoot::path(phonePath);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return writeAtomically(QFile::encodeName(file), bytes, nullptr, durable);
}

bool overwriteSameSize(const QString &phonePath, const QByteArray &bytes)
{
    const int fd = PhoneRoot::open(PhoneRoot::path(phonePath), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    const bool written = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && st.st_size == bytes.size() && BoundedRead::writeAll(fd, bytes.constData(), bytes.size());
    ::close(fd);
    if (written)
        FileWatch::changed();
    return written;
}

SaveLock::SaveLock(const QByteArray &path, bool followLink, Wait wait)
{
    QByteArray base;
    const int dir = openFolderOf(path, &base, followLink);
    if (dir < 0)
        return;
    const int fd = ::openat(dir, LockFileName,
                            O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                            0600);
    ::close(dir);
    if (fd < 0)
        return;
    // Only a lock file of our own that nobody else can open is waited for:
    // one anyone could hold would let anyone stall every save.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077) != 0) {
        ::close(fd);
        return;
    }
    // Saves take milliseconds; polling keeps a lock held for good from
    // hanging the desktop.
    QElapsedTimer waited;
    waited.start();
    int pause = 1;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return;
        }
        if (errno == EINTR)
            continue;
        m_busy = errno == EWOULDBLOCK;
        if (!m_busy || wait == NoWait || waited.elapsed() >= maxLockWaitMs)
            break;
        QThread::msleep(pause);
        pause = qMin(pause * 2, 20);
    }
    ::close(fd);
}

SaveLock::~SaveLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

void SaveLock::setMaxWaitMs(int ms)
{
    maxLockWaitMs = qMax(0, ms);
}

int SaveLock::maxWaitMs()
{
    return maxLockWaitMs;
}

void removeLeftovers(const QByteArray &path, bool followLink)
{
    QByteArray base;
    const int dir = openFolderOf(path, &base, followLink);
    if (dir < 0)
        return;
    const int listing = ::dup(dir);
    DIR *folder = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!folder) {
        if (listing >= 0)
            ::close(listing);
        ::close(dir);
        return;
    }
    QByteArrayList leftovers;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (isTemporaryOf(name, base))
            leftovers << name;
    }
    ::closedir(folder);
    for (const QByteArray &name : std::as_const(leftovers)) {
        struct stat st;
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dir, name.constData(), 0);
    }
    ::close(dir);
}

} // namespace ZConfigFile
