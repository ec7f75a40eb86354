#include "platform/files/PhoneRoot.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int MaxLinks = 40;

bool kernelResolution = true;

QString &overrideRoot()
{
    static QString dir;
    return dir;
}

QString normalised(QString dir)
{
    dir = QDir::cleanPath(dir);
    return dir == QLatin1String("/") ? QString() : dir;
}

QByteArrayList namesOf(const QByteArray &path)
{
    QByteArrayList names;
    for (const QByteArray &name : path.split('/')) {
        if (!name.isEmpty() && name != ".")
            names << name;
    }
    return names;
}

// A walk down a path from a root folder, one name at a time, opening each
// with O_PATH | O_NOFOLLOW: links are read and their targets walked in turn
// (an absolute one from the root), and ".." never leaves the root.
class Walk
{
public:
    explicit Walk(int rootFd) { m_folders.push_back(rootFd); }
    ~Walk()
    {
        for (int fd : m_folders)
            ::close(fd);
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // True when the folder holding the last name is reached (the last name
    // itself may be missing); false with error and rest set otherwise.
    bool run(const QByteArray &path, bool followLast)
    {
        QByteArrayList todo = namesOf(path);
        int links = 0;
        while (!todo.isEmpty()) {
            const QByteArray name = todo.takeFirst();
            if (name == "..") {
                if (m_folders.size() > 1) {
                    ::close(m_folders.back());
                    m_folders.pop_back();
                    folderNames.removeLast();
                }
                last = ".";
                continue;
            }
            const bool isLast = todo.isEmpty();
            const int fd = ::openat(folder(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            struct stat st;
            if (fd < 0 || ::fstat(fd, &st) != 0) {
                const int failure = errno;
                if (fd >= 0)
                    ::close(fd);
                if (isLast && failure == ENOENT) {
                    last = name;
                    return true;
                }
                return fail(failure, name, todo);
            }
            if (S_ISLNK(st.st_mode) && (!isLast || followLast)) {
                char target[PATH_MAX];
                const ssize_t n = ::readlinkat(fd, "", target, sizeof target);
                ::close(fd);
                if (++links > MaxLinks)
                    return fail(ELOOP, name, todo);
                if (n <= 0 || n >= ssize_t(sizeof target))
                    return fail(ENAMETOOLONG, name, todo);
                if (target[0] == '/')
                    toRoot();
                todo = namesOf(QByteArray(target, n)) + todo;
                last = ".";
                continue;
            }
            if (isLast) {
                ::close(fd);
                last = name;
                return true;
            }
            if (!S_ISDIR(st.st_mode)) {
                ::close(fd);
                return fail(ENOTDIR, name, todo);
            }
            m_folders.push_back(fd);
            folderNames << name;
            last = ".";
        }
        return true;
    }

    int folder() const { return m_folders.back(); }

    // The folders walked into from the root, and the last name ("." for the folder itself).
    QByteArrayList folderNames;
    QByteArray last = ".";
    // When the walk stopped: why, and the name it stopped at with those after it.
    int error = 0;
    QByteArrayList rest;

private:
    bool fail(int why, const QByteArray &name, const QByteArrayList &after)
    {
        error = why;
        rest = QByteArrayList{name} + after;
        return false;
    }

    void toRoot()
    {
        while (m_folders.size() > 1) {
            ::close(m_folders.back());
            m_folders.pop_back();
        }
        folderNames.clear();
    }

    std::vector<int> m_folders;
};

// Nothing can be opened or created below a character device.
const QString Nowhere = QStringLiteral("/dev/null/unresolved");

// The path without "." and ".." segments, a ".." at the top staying at the
// top as the kernel does at "/". A trailing "/" is kept.
QString clamped(const QString &phonePath)
{
    QStringList kept;
    for (const QString &segment : phonePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (segment != QLatin1String(".")) {
            kept.append(segment);
        }
    }
    QString result = QLatin1Char('/') + kept.join(QLatin1Char('/'));
    if (phonePath.endsWith(QLatin1Char('/')) && !kept.isEmpty())
        result += QLatin1Char('/');
    return result;
}

// The root folder a host path lies in ("/" outside the phone root) and the
// path from there.
struct Place
{
    QByteArray root;
    QByteArray inside;
};

Place placeOf(const QString &hostPath)
{
    const QString absolute =
        QDir::isAbsolutePath(hostPath) ? hostPath : QDir::current().absoluteFilePath(hostPath);
    const QString root = PhoneRoot::root();
    if (!root.isEmpty()
        && (absolute == root || absolute.startsWith(root + QLatin1Char('/'))))
        return {QFile::encodeName(root), QFile::encodeName(absolute.mid(root.size()))};
    return {QByteArrayLiteral("/"), QFile::encodeName(absolute)};
}

int openRootFolder(const QByteArray &root)
{
    return ::open(root.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int openat2InRoot(int rootFd, const QByteArray &inside, int flags, mode_t mode)
{
    open_how how{};
    how.flags = quint64(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    const QByteArray relative = inside.isEmpty() || inside == "/" ? QByteArray(".") : inside;
    return int(::syscall(SYS_openat2, rootFd, relative.constData(), &how, sizeof how));
}

// Whether the kernel could not do it at all (too old, filtered, raced by a
// rename): the walk is tried instead.
bool kernelDeclined(int error)
{
    return error == ENOSYS || error == EPERM || error == EAGAIN || error == E2BIG;
}

// Where the phone's path leads, as a host path.
QString resolved(const QString &phonePath, bool followLast)
{
    const QString dir = PhoneRoot::root();
    if (dir.isEmpty())
        return phonePath.startsWith(QLatin1Char('/')) ? phonePath : QLatin1Char('/') + phonePath;
    const QByteArray root = QFile::encodeName(dir);
    const int rootFd = openRootFolder(root);
    if (rootFd < 0)
        return dir + clamped(phonePath);
    Walk walk(rootFd);
    QByteArrayList names;
    if (walk.run(QFile::encodeName(phonePath), followLast)) {
        names = walk.folderNames;
        if (walk.last != ".")
            names << walk.last;
    } else if (walk.error == ELOOP || walk.error == ENAMETOOLONG || walk.rest.contains("..")) {
        // A link that leads nowhere (the host would follow it its own way), or
        // a ".." after a missing folder (Qt would clean it away lexically).
        return Nowhere;
    } else {
        // The host stops at the same name the walk stopped at.
        names = walk.folderNames + walk.rest;
    }
    QString host = dir + QLatin1Char('/') + QFile::decodeName(names.join('/'));
    if (phonePath.endsWith(QLatin1Char('/')) && !host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host;
}

} // namespace

QString PhoneRoot::root()
{
    if (!overrideRoot().isNull())
        return overrideRoot();
    const QString env = qEnvironmentVariable("LUMORA_PHONE_ROOT");
    return env.isEmpty() ? QString() : normalised(env);
}

void PhoneRoot::setRoot(const QString &dir)
{
    overrideRoot() = dir.isEmpty() ? QString() : normalised(dir);
}

QString PhoneRoot::path(const QString &phonePath)
{
    return resolved(phonePath, true);
}

QString PhoneRoot::entryPath(const QString &phonePath)
{
    return resolved(phonePath, false);
}

int PhoneRoot::open(const QString &hostPath, int flags, mode_t mode)
{
    const Place place = placeOf(hostPath);
    if (place.root == "/")
        return ::open(place.inside.constData(), flags | O_CLOEXEC, mode);
    const int rootFd = openRootFolder(place.root);
    if (rootFd < 0)
        return -1;
    if (kernelResolution) {
        const int fd = openat2InRoot(rootFd, place.inside, flags, mode);
        if (fd >= 0 || !kernelDeclined(errno)) {
            const int error = errno;
            ::close(rootFd);
            errno = error;
            return fd;
        }
    }
    Walk walk(rootFd);
    if (!walk.run(place.inside, !(flags & O_NOFOLLOW))) {
        errno = walk.error;
        return -1;
    }
    return ::openat(walk.folder(), walk.last.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int PhoneRoot::openFolderOf(const QString &hostPath, bool followLast, QByteArray *name)
{
    const Place place = placeOf(hostPath);
    const int rootFd = openRootFolder(place.root);
    if (rootFd < 0)
        return -1;
    Walk walk(rootFd);
    if (!walk.run(place.inside, followLast)) {
        errno = walk.error;
        return -1;
    }
    *name = walk.last;
    return ::openat(walk.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void PhoneRoot::setKernelResolution(bool on)
{
    kernelResolution = on;
}
