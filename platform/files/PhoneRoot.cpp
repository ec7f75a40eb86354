#include "platform/files/PhoneRoot.h"

#include "platform/files/FileWatch.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSharedPointer>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// The root in force and its folder, held open: every resolution starts from
// the descriptor, so nothing walks down to the root again. Shared, as a
// picture decoder's thread resolves too; a root that is replaced is closed
// once its last user lets go.
struct HeldRoot
{
    QString dir; // "" for "/"
    QByteArray native;
    // What the kernel calls the folder (native with its links resolved).
    QByteArray canonical;
    int fd = -1;
    // Tells one held root from another made later at the same address.
    quint64 serial = 0;
    ~HeldRoot()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct Roots
{
    QMutex mutex;
    QSharedPointer<HeldRoot> held;
};

Roots &roots()
{
    static Roots r;
    return r;
}

// An absolute, clean folder name: a relative root means the folder it names
// now, not one that moves with the working folder.
QString normalised(const QString &dir)
{
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    return clean == QLatin1String("/") ? QString() : clean;
}

// The kernel's name of an open descriptor; empty when it cannot say (no /proc).
QByteArray kernelNameOf(int fd)
{
    if (fd < 0)
        return {};
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0 || n >= ssize_t(sizeof target))
        return {};
    return QByteArray(target, n);
}

QSharedPointer<HeldRoot> hold(const QString &dir)
{
    static QAtomicInteger<quint64> made;
    auto held = QSharedPointer<HeldRoot>::create();
    held->dir = dir;
    held->serial = ++made;
    if (!dir.isEmpty()) {
        held->native = QFile::encodeName(dir);
        held->fd = ::open(held->native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        held->canonical = kernelNameOf(held->fd);
    }
    return held;
}

// The root in force: the override, else $LUMORA_PHONE_ROOT as it was at the
// first look (the environment of a running program is its start's).
QSharedPointer<HeldRoot> current()
{
    Roots &r = roots();
    QMutexLocker lock(&r.mutex);
    if (!r.held) {
        const QByteArray env = qgetenv("LUMORA_PHONE_ROOT");
        r.held = hold(env.isEmpty() ? QString() : normalised(QFile::decodeName(env)));
    }
    return r.held;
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
    // The root's descriptor stays the caller's.
    explicit Walk(int rootFd, bool refuseLinks = false) : m_refuseLinks(refuseLinks)
    {
        m_folders.push_back(rootFd);
    }
    ~Walk()
    {
        for (size_t i = 1; i < m_folders.size(); ++i)
            ::close(m_folders[i]);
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
            if (S_ISLNK(st.st_mode) && m_refuseLinks) {
                ::close(fd);
                return fail(ELOOP, name, todo);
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
    const bool m_refuseLinks;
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

// The root a host path lies in (null outside the phone root: the host's own
// path) and the path from there.
struct Place
{
    QSharedPointer<HeldRoot> root;
    QByteArray inside;
};

Place placeOf(const QByteArray &hostPath)
{
    const QByteArray absolute = hostPath.startsWith('/')
        ? hostPath
        : QFile::encodeName(QDir::current().absoluteFilePath(QFile::decodeName(hostPath)));
    QSharedPointer<HeldRoot> held = current();
    const QByteArray &root = held->native;
    if (!root.isEmpty() && absolute.startsWith(root)
        && (absolute.size() == root.size() || absolute.at(root.size()) == '/'))
        return {std::move(held), absolute.mid(root.size())};
    return {nullptr, absolute};
}

Place placeOf(const QString &hostPath)
{
    return placeOf(QFile::encodeName(hostPath));
}

int openat2InRoot(int rootFd, const QByteArray &inside, int flags, mode_t mode,
                  quint64 resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS)
{
    open_how how{};
    how.flags = quint64(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = resolve;
    // From a root's descriptor the root itself is "."; from AT_FDCWD a host
    // path is absolute as it stands.
    const QByteArray relative =
        rootFd != AT_FDCWD && (inside.isEmpty() || inside == "/") ? QByteArray(".") : inside;
    return int(::syscall(SYS_openat2, rootFd, relative.constData(), &how, sizeof how));
}

// Whether the kernel could not do it at all (too old, filtered, raced by a
// rename): the walk is tried instead.
bool kernelDeclined(int error)
{
    return error == ENOSYS || error == EPERM || error == EAGAIN || error == E2BIG;
}

// The host path of an open descriptor inside the root, under the root's own
// name; empty when the kernel cannot say or names a place outside the root
// (the root itself moved away).
QByteArray hostNameOf(int fd, const HeldRoot &root)
{
    const QByteArray name = kernelNameOf(fd);
    const QByteArray &base = root.canonical;
    if (name.isEmpty() || base.isEmpty() || !name.startsWith(base))
        return {};
    if (name.size() == base.size())
        return root.native;
    if (name.at(base.size()) != '/')
        return {};
    return root.native + name.mid(base.size());
}

// The folder that holds a path's last name, opened by the kernel inside the
// root (flags | O_DIRECTORY), with that name and the mode of what lies there
// (0: nothing). -1 with errno set; ENOSYS where only the walk can say (a last
// name of "", "." or "..").
int openFolderByKernel(int rootFd, const QByteArray &path, int flags, QByteArray *last,
                       mode_t *lastMode)
{
    const qsizetype slash = path.lastIndexOf('/');
    *last = path.mid(slash + 1);
    if (last->isEmpty() || *last == "." || *last == "..") {
        errno = ENOSYS;
        return -1;
    }
    const int folder = openat2InRoot(rootFd, path.left(slash + 1), flags | O_DIRECTORY, 0);
    if (folder < 0)
        return -1;
    struct stat st;
    *lastMode = ::fstatat(folder, last->constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_mode : 0;
    return folder;
}

// The kernel's resolution of a phone path as a host path, in three calls
// whatever its depth; empty where the walk must say (a missing folder, a
// dangling link, a loop, a kernel without openat2), so that every case but
// the plain ones keeps the walk's answer.
QByteArray resolvedByKernel(const HeldRoot &root, const QByteArray &phonePath, bool followLast)
{
    const int fd = openat2InRoot(root.fd, phonePath, O_PATH | (followLast ? 0 : O_NOFOLLOW), 0);
    if (fd >= 0) {
        const QByteArray name = hostNameOf(fd, root);
        ::close(fd);
        return name;
    }
    if (errno != ENOENT)
        return {};
    // A file still to be made: its folder resolves, and its own name is no
    // link (a dangling one is followed by the walk, to make its target).
    QByteArray last;
    mode_t lastMode = 0;
    const int folder = openFolderByKernel(root.fd, phonePath, O_PATH, &last, &lastMode);
    if (folder < 0)
        return {};
    const QByteArray name = hostNameOf(folder, root);
    ::close(folder);
    if (name.isEmpty() || lastMode != 0)
        return {};
    return name + '/' + last;
}

QString resolvedNow(const QSharedPointer<HeldRoot> &held, const QString &phonePath,
                    bool followLast);

// Resolutions of clean paths that met no link, good while their folders are
// watched and nothing changed there.
struct PathMemo
{
    struct Entry
    {
        QString host;
        FileWatch::Generation seen = 0;
    };
    static constexpr int MaxEntries = 256;
    QMutex mutex;
    quint64 root = 0;
    QHash<QString, Entry> entries[2]; // by followLast
};

PathMemo &pathMemo()
{
    static PathMemo m;
    return m;
}

// Where the phone's path leads, as a host path.
QString resolved(const QString &phonePath, bool followLast)
{
    const QSharedPointer<HeldRoot> held = current();
    if (held->dir.isEmpty() || held->fd < 0 || !kernelResolution)
        return resolvedNow(held, phonePath, followLast);
    PathMemo &memo = pathMemo();
    const FileWatch::Generation seen = FileWatch::now();
    {
        QMutexLocker lock(&memo.mutex);
        if (memo.root != held->serial) {
            memo.root = held->serial;
            memo.entries[0].clear();
            memo.entries[1].clear();
        }
        const auto &entries = memo.entries[followLast];
        const auto it = entries.constFind(phonePath);
        if (it != entries.cend() && it->seen == seen)
            return it->host;
    }
    // A clean path that meets no link resolves to itself under the root, and
    // stays so while no folder on its way changes.
    const QString lexical = held->dir + phonePath;
    const bool plain = phonePath.startsWith(QLatin1Char('/')) && clamped(phonePath) == phonePath
        && FileWatch::watch(QFile::encodeName(lexical));
    const QString host = resolvedNow(held, phonePath, followLast);
    QMutexLocker lock(&memo.mutex);
    auto &entries = memo.entries[followLast];
    if (!plain || host != lexical || memo.root != held->serial) {
        entries.remove(phonePath);
        return host;
    }
    if (entries.size() >= PathMemo::MaxEntries)
        entries.clear();
    entries.insert(phonePath, PathMemo::Entry{host, seen});
    return host;
}

QString resolvedNow(const QSharedPointer<HeldRoot> &held, const QString &phonePath,
                    bool followLast)
{
    const QString &dir = held->dir;
    if (dir.isEmpty())
        return phonePath.startsWith(QLatin1Char('/')) ? phonePath : QLatin1Char('/') + phonePath;
    if (held->fd < 0)
        return dir + clamped(phonePath);
    const QByteArray native = QFile::encodeName(phonePath);
    const bool trailingSlash = phonePath.endsWith(QLatin1Char('/'));
    if (kernelResolution && !trailingSlash && !native.isEmpty()) {
        const QByteArray name = resolvedByKernel(*held, native, followLast);
        // The root itself reads as the walk gives it, "ROOT/".
        if (name == held->native)
            return dir + QLatin1Char('/');
        if (!name.isEmpty())
            return QFile::decodeName(name);
    }
    Walk walk(held->fd);
    QByteArrayList names;
    if (walk.run(native, followLast)) {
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
    if (trailingSlash && !host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host;
}

} // namespace

QString PhoneRoot::root()
{
    return current()->dir;
}

void PhoneRoot::setRoot(const QString &dir)
{
    Roots &r = roots();
    QMutexLocker lock(&r.mutex);
    r.held = dir.isEmpty() ? nullptr : hold(normalised(dir));
    // Every file read so far lies elsewhere now.
    FileWatch::changed();
}

QString PhoneRoot::path(const QString &phonePath)
{
    return resolved(phonePath, true);
}

QString PhoneRoot::entryPath(const QString &phonePath)
{
    return resolved(phonePath, false);
}

namespace {

// Walks the place's path from its root ("/" outside the phone root) and opens
// what the walk ends at with open(folder, lastName); -1 with errno when the
// walk or the open fails.
template <typename Open>
int walkAndOpen(const Place &place, bool followLast, bool refuseLinks, Open open)
{
    const int start = place.root ? place.root->fd : ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (start < 0)
        return -1;
    int fd = -1;
    {
        Walk walk(start, refuseLinks);
        if (walk.run(place.inside, followLast))
            fd = open(walk.folder(), walk.last);
        else
            errno = walk.error;
    }
    if (!place.root) {
        const int error = errno;
        ::close(start);
        errno = error;
    }
    return fd;
}

} // namespace

int PhoneRoot::open(const QString &hostPath, int flags, mode_t mode)
{
    return open(QFile::encodeName(hostPath), flags, mode);
}

int PhoneRoot::open(const QByteArray &hostPath, int flags, mode_t mode)
{
    const Place place = placeOf(hostPath);
    if (!place.root)
        return ::open(place.inside.constData(), flags | O_CLOEXEC, mode);
    const int rootFd = place.root->fd;
    if (rootFd < 0)
        return -1;
    if (kernelResolution) {
        const int fd = openat2InRoot(rootFd, place.inside, flags, mode);
        if (fd >= 0 || !kernelDeclined(errno))
            return fd;
    }
    return walkAndOpen(place, !(flags & O_NOFOLLOW), false,
                       [flags, mode](int folder, const QByteArray &last) {
                           return ::openat(folder, last.constData(),
                                           flags | O_NOFOLLOW | O_CLOEXEC, mode);
                       });
}


int PhoneRoot::openFolderOf(const QString &hostPath, bool followLast, QByteArray *name)
{
    const Place place = placeOf(hostPath);
    // The kernel resolves the folder in one call; the walk is left for a last
    // name that is a link to follow, "." or "..", or a kernel without openat2.
    if (place.root && place.root->fd >= 0 && kernelResolution) {
        QByteArray last;
        mode_t lastMode = 0;
        const int folder =
            openFolderByKernel(place.root->fd, place.inside, O_RDONLY, &last, &lastMode);
        if (folder >= 0 && !(S_ISLNK(lastMode) && followLast)) {
            *name = last;
            return folder;
        }
        if (folder >= 0)
            ::close(folder);
        else if (!kernelDeclined(errno))
            return -1;
    }
    if (place.root && place.root->fd < 0)
        return -1;
    return walkAndOpen(place, followLast, false, [name](int folder, const QByteArray &last) {
        *name = last;
        return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    });
}

int PhoneRoot::openWithoutLinks(const QString &hostPath, int flags)
{
    const Place place = placeOf(hostPath);
    const int rootFd = place.root ? place.root->fd : AT_FDCWD;
    if (place.root && rootFd < 0)
        return -1;
    if (kernelResolution) {
        const int fd = openat2InRoot(rootFd, place.inside, flags, 0,
                                     RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS
                                         | (place.root ? RESOLVE_IN_ROOT : 0));
        if (fd >= 0 || !kernelDeclined(errno))
            return fd;
    }
    return walkAndOpen(place, false, true, [flags](int folder, const QByteArray &last) {
        return ::openat(folder, last.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
    });
}

void PhoneRoot::setKernelResolution(bool on)
{
    kernelResolution = on;
}
