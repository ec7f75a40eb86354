#include "platform/files/FileWatch.h"

#include "platform/files/PhoneRoot.h"

#include <QAtomicInteger>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QHash>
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
    QHash<QByteArray, int> folders; // path -> watch
    // Of each watch, the entries that lead to a watched file or are one: only
    // a change of these counts (another program's files in /tmp change
    // nothing of ours). A folder reached by two ways (a bind mount) is one
    // watch with the names of both.
    QHash<int, QSet<QByteArray>> watches;
    // Host paths whose whole way is watched.
    QSet<QByteArray> files;
    // Of each watch, the names lastChange() was asked about, with the mark of
    // the last report about each (1: none since asked).
    QHash<int, QHash<QByteArray, Generation>> changedAt;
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
thread_local quint64 unwatchedLooks = 0;

void forgetAll(Watcher &w)
{
    w.folders.clear();
    w.watches.clear();
    w.files.clear();
    w.changedAt.clear();
}


// Whether a report concerns a watched file or the way to one.
bool concernsUs(Watcher &w, const inotify_event &event)
{
    // A folder gone (its watch with it) or reports lost: watch anew.
    if (event.mask & (IN_IGNORED | IN_Q_OVERFLOW)) {
        forgetAll(w);
        return true;
    }
    const auto it = w.watches.constFind(event.wd);
    if (it == w.watches.cend())
        return false;
    const QByteArray name = event.len != 0 ? QByteArray(event.name) : QByteArray();
    if (event.len != 0 && !it->contains(name))
        return false;
    // An entry made, removed or moved on the way (a folder or file that may
    // now be a link): every way is looked at again before it is trusted.
    if (event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                      | IN_MOVE_SELF))
        forgetAll(w);
    else if (event.len != 0 && !w.changedAt.isEmpty()) {
        const auto asked = w.changedAt.find(event.wd);
        if (asked != w.changedAt.end()) {
            const auto mark = asked->find(name);
            if (mark != asked->end())
                *mark = w.generation.loadRelaxed() + 1;
        }
    }
    return true;
}

// Reads what the kernel queued; true when any of it concerns us.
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
        QMutexLocker lock(&w.mutex);
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            any = concernsUs(w, *event) || any;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return any;
}

// The folders a host path lies in, from its root down: the phone root for a
// path under it, else "/" (the program's own files beside it).
QByteArrayList foldersOf(const QByteArray &hostPath)
{
    if (!hostPath.startsWith('/'))
        return {};
    const QByteArray root = QFile::encodeName(PhoneRoot::root());
    const bool underRoot = !root.isEmpty() && hostPath.startsWith(root + '/');
    QByteArray folder = underRoot ? root : QByteArray();
    QByteArrayList folders{underRoot ? root : QByteArray("/")};
    const QByteArrayList names = hostPath.mid(folder.size()).split('/');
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

// The watch descriptor, or -1.
int addWatch(int inotifyFd, const QByteArray &folder)
{
    const int fd = PhoneRoot::openWithoutLinks(QFile::decodeName(folder), O_PATH | O_DIRECTORY);
    if (fd < 0)
        return -1;
    char name[32];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    const int watch = ::inotify_add_watch(inotifyFd, name, Mask);
    ::close(fd);
    return watch;
}

} // namespace

bool watch(const QByteArray &hostPath)
{
    Watcher &w = watcher();
    if (!enabled.loadRelaxed())
        return false;
    {
        QMutexLocker lock(&w.mutex);
        if (w.files.contains(hostPath))
            return true;
    }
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
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const QByteArray &folder = folders.at(i);
            const bool last = i + 1 == folders.size();
            const QByteArray &next = last ? hostPath : folders.at(i + 1);
            const QByteArray name = next.mid(next.lastIndexOf('/') + 1);
            auto it = w.folders.constFind(folder);
            if (it == w.folders.cend()) {
                if (w.folders.size() >= MaxFolders)
                    return false;
                const int watch = addWatch(fd, folder);
                if (watch < 0)
                    return false;
                it = w.folders.insert(folder, watch);
            }
            QSet<QByteArray> &names = w.watches[*it];
            if (names.contains(name))
                continue;
            // The name itself, once: a link there leads where no watch sees.
            // Its replacement later is a change of the folder's entries,
            // after which every name is looked at again.
            if (last) {
                const int file = PhoneRoot::openWithoutLinks(QFile::decodeName(hostPath), O_PATH);
                if (file >= 0)
                    ::close(file);
                else if (errno != ENOENT)
                    return false;
            }
            names.insert(name);
        }
        if (w.files.size() >= MaxFolders * 4)
            w.files.clear();
        w.files.insert(hostPath);
    }
    return true;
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

Generation lastChange(const QByteArray &hostPath)
{
    now();
    Watcher &w = watcher();
    QMutexLocker lock(&w.mutex);
    if (!w.files.contains(hostPath))
        return 0;
    const qsizetype slash = hostPath.lastIndexOf('/');
    const auto folder = w.folders.constFind(slash == 0 ? QByteArray("/") : hostPath.left(slash));
    if (folder == w.folders.cend())
        return 0;
    QHash<QByteArray, Generation> &asked = w.changedAt[*folder];
    const QByteArray name = hostPath.mid(slash + 1);
    auto mark = asked.find(name);
    if (mark == asked.end())
        mark = asked.insert(name, 1);
    return *mark;
}

void changed()
{
    watcher().generation.fetchAndAddOrdered(1);
}

void unwatchedLook()
{
    ++unwatchedLooks;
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

bool Reads::unchanged() const
{
    return m_valid && now() == m_generation;
}

Reads::Recording::Recording(Reads &reads)
    : m_reads(reads), m_unwatched(unwatchedLooks)
{
    if (!reads.unchanged()) {
        reads.m_generation = now();
        reads.m_valid = true;
    }
}

Reads::Recording::~Recording()
{
    // A change seen while reading may have come before or after a look.
    if (unwatchedLooks != m_unwatched || now() != m_reads.m_generation)
        m_reads.m_valid = false;
}

} // namespace FileWatch
