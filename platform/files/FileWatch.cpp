#include "platform/files/FileWatch.h"

#include "platform/files/PhoneRoot.h"

#include <QAtomicInteger>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace FileWatch {

namespace {

// Every change to an entry of the folder or to the content of its files.
constexpr quint32 Mask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The desktop's files lie in a handful of folders; a tool reading many
// folders stops watching new ones here and looks at its files instead.
constexpr int MaxFolders = 256;

struct Watcher
{
    QMutex mutex;
    QAtomicInt fd = -2; // -2: not tried yet; -1: the kernel has no inotify for us
    QSet<QByteArray> folders;
    QAtomicInteger<Generation> generation = 1;
};

Watcher &watcher()
{
    static Watcher w;
    return w;
}

QAtomicInt enabled = 1;

thread_local int momentDepth = 0;
thread_local bool momentRead = false;

// Reads what the kernel queued; true when anything was.
bool drain(Watcher &w)
{
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(w.fd.loadRelaxed(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        any = true;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // A folder gone (its watch with it) or reports lost: watch anew.
            if (event->mask & (IN_IGNORED | IN_Q_OVERFLOW)) {
                QMutexLocker lock(&w.mutex);
                w.folders.clear();
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return any;
}

// The folders a host path lies in, from its root down: "/" outside a phone
// root, else the root itself first.
QByteArrayList foldersOf(const QByteArray &hostPath)
{
    const QByteArray root = QFile::encodeName(PhoneRoot::root());
    QByteArray inside = hostPath;
    if (!root.isEmpty() && hostPath.startsWith(root + '/'))
        inside = hostPath.mid(root.size());
    else if (!root.isEmpty() || !hostPath.startsWith('/'))
        return {};
    QByteArrayList folders{root.isEmpty() ? QByteArray("/") : root};
    const QByteArrayList names = inside.split('/');
    QByteArray folder = root;
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        const QByteArray &name = names.at(i);
        if (name.isEmpty())
            continue;
        if (name == "." || name == "..")
            return {};
        folder += '/' + name;
        folders << folder;
    }
    return folders;
}

bool addWatch(int inotifyFd, const QByteArray &folder)
{
    const int fd = PhoneRoot::openWithoutLinks(QFile::decodeName(folder), O_PATH | O_DIRECTORY);
    if (fd < 0)
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    const bool added = ::inotify_add_watch(inotifyFd, name, Mask) >= 0;
    ::close(fd);
    return added;
}

} // namespace

bool watch(const QByteArray &hostPath)
{
    Watcher &w = watcher();
    if (!enabled.loadRelaxed())
        return false;
    const QByteArrayList folders = foldersOf(hostPath);
    if (folders.isEmpty())
        return false;
    {
        QMutexLocker lock(&w.mutex);
        if (w.fd.loadRelaxed() == -2)
            w.fd.storeRelease(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        const int fd = w.fd.loadRelaxed();
        if (fd < 0)
            return false;
        for (const QByteArray &folder : folders) {
            if (w.folders.contains(folder))
                continue;
            if (w.folders.size() >= MaxFolders || !addWatch(fd, folder))
                return false;
            w.folders.insert(folder);
        }
    }
    // The name itself: a link there leads where no watch sees.
    const int fd = PhoneRoot::openWithoutLinks(QFile::decodeName(hostPath), O_PATH);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0 || errno == ENOENT;
}

Generation now()
{
    Watcher &w = watcher();
    if (w.fd.loadAcquire() < 0 || (momentDepth > 0 && momentRead))
        return w.generation.loadAcquire();
    if (momentDepth > 0)
        momentRead = true;
    if (drain(w))
        w.generation.fetchAndAddOrdered(1);
    return w.generation.loadAcquire();
}

void changed()
{
    watcher().generation.fetchAndAddOrdered(1);
}

void setEnabled(bool on)
{
    enabled.storeRelaxed(on);
    // What was known unchanged under the watch is looked at again.
    changed();
}

Moment::Moment()
{
    ++momentDepth;
}

Moment::~Moment()
{
    if (--momentDepth == 0)
        momentRead = false;
}

} // namespace FileWatch
