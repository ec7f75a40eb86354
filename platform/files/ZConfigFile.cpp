#include "platform/files/ZConfigFile.h"

#include "platform/files/BoundedRead.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <climits>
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

// The file a write must replace: the target of a symbolic link, so that the
// link itself survives.
QByteArray resolvedTarget(const QByteArray &path)
{
    struct stat lst;
    if (::lstat(path.constData(), &lst) != 0 || !S_ISLNK(lst.st_mode))
        return path;
    char real[PATH_MAX];
    if (::realpath(path.constData(), real))
        return QByteArray(real);
    // Dangling link: create the file it names.
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), link, sizeof link - 1);
    if (n <= 0)
        return path;
    const QByteArray target(link, n);
    if (target.startsWith('/'))
        return target;
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? target : path.left(slash + 1) + target;
}

QByteArray folderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : target.left(slash));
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

} // namespace

Status stamp(const QByteArray &path, Stamp *out)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return statusOfErrno();
    if (!S_ISREG(st.st_mode))
        return Status::Failed;
    *out = fromStat(st);
    return Status::Ok;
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

bool writeAtomically(const QByteArray &path, const QByteArray &bytes, Stamp *out)
{
    const QByteArray target = resolvedTarget(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = folderOf(target);
    const QByteArray base = slash < 0 ? target : target.mid(slash + 1);

    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return false;

    // A new file gets the usual umask-based mode; a replacement starts private
    // and takes the old file's mode once written.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (slash < 0 ? QByteArray() : target.left(slash + 1)) + temporaryName(base);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    const auto fail = [&] {
        ::close(fd);
        ::unlink(temp.constData());
        return false;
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
    if (::fsync(fd) != 0)
        return fail();
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail();

    // Makes the rename itself durable. Best effort: the new content is already
    // in place, and some filesystems refuse fsync on a folder.
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }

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

SaveLock::SaveLock(const QByteArray &path)
{
    const int fd = ::open(folderOf(resolvedTarget(path)).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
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
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= maxLockWaitMs)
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

void removeLeftovers(const QByteArray &path)
{
    const QByteArray target = resolvedTarget(path);
    const QByteArray dir = folderOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    DIR *folder = ::opendir(dir.constData());
    if (!folder)
        return;
    QByteArrayList leftovers;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (isTemporaryOf(name, base))
            leftovers << name;
    }
    ::closedir(folder);
    for (const QByteArray &name : std::as_const(leftovers)) {
        const QByteArray file = dir + '/' + name;
        struct stat st;
        if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(file.constData());
    }
}

} // namespace ZConfigFile
