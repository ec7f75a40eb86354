#pragma once

#include <QByteArray>

#include <functional>

#include <sys/types.h>

// File access of the settings store: reading with an identity stamp, and the
// crash-safe replacement of a file. Paths are native (already encoded) paths.
namespace ZConfigFile {

// What identifies one version of a file without reading it. Nanosecond times
// and the inode make a same-size rewrite within one second visible.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    bool operator==(const Stamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size
            && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
    }
    bool operator!=(const Stamp &o) const { return !(*this == o); }
};

// Far beyond any settings file; protects memory from a runaway file. A larger
// file reads as Failed.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

enum class Status { Ok, Missing, Failed };

// Paths are host paths; inside the phone root they are resolved as the phone
// resolves them (PhoneRoot::open), so no link leads out of it.

// Stamp of the file at path (following symbolic links). Anything but a regular
// file is Failed. While the file's folders are watched (FileWatch) the stamp
// is taken again only after a change there; *watchedSince (if given) is then
// the generation since which the answer holds, else 0.
Status stamp(const QByteArray &path, Stamp *out, quint64 *watchedSince = nullptr);

// Reads the whole file. The stamp is taken before the bytes are read, so a
// change made while reading shows up as a different stamp on the next check.
Status read(const QByteArray &path, QByteArray *bytes, Stamp *out);

// True while another write could still leave the file with this very stamp:
// timestamps are coarse (a kernel tick, one or two seconds on some flash and
// card filesystems), so a recent stamp proves nothing about the content.
// Recent is younger than RecentNs: the largest granularity of the phone's
// filesystems (FAT on the memory card: 2 s), plus slack for the kernel's
// coarse clock.
constexpr qint64 RecentNs = 3'000'000'000LL;
bool isRecent(const Stamp &s);

// The clock isRecent compares with: nanoseconds since the epoch, as file times
// are. An empty function (the default) is the system's real-time clock; tests
// put one that runs ahead, so their files count as settled without waiting.
using Clock = std::function<qint64()>;
void setClock(Clock clock);

// Makes stamps as coarse as on the phone's flash filesystems (for example
// 1'000'000'000 for whole seconds), so tests on a host with fine timestamps
// can reach the cases where the stamp alone cannot tell two versions apart.
// 1 (the default) keeps the host's precision.
void setTimestampGranularity(qint64 nanoseconds);

class SaveLock;

// The one writer of whole files. Replaces the file so that readers and a crash
// at any moment see either the old or the new bytes: temporary file in the
// same folder, write, fsync, rename over the target, fsync the folder. Keeps
// the target's permissions (and owner when run as root) and writes through a
// symbolic link to its target (inside the phone root). At the process's first
// write of the file, when it can take the file's SaveLock at once, it first
// removes the temporary files that writers killed before their rename left.
// On success *out (if given) is the stamp of the new file. durable false leaves
// out the fsyncs: for files that play a kernel's reports, which no crash needs
// to keep and which must not wake the disk.
bool writeAtomically(const QByteArray &path, const QByteArray &bytes, Stamp *out = nullptr,
                     bool durable = true);
// The same for a caller that already holds the file's lock (a save that
// re-reads and merges the file first); a lock that is not held cleans nothing.
bool writeAtomically(const SaveLock &held, const QByteArray &path, const QByteArray &bytes,
                     Stamp *out = nullptr);

// The same for a file of the phone (a phone path under the phone root), its
// folders made first: the simulated phone's files, the bus file, the track.
bool writePhoneFile(const QString &phonePath, const QByteArray &bytes, bool durable = true);

// Writes bytes over a regular file of the phone of exactly that size, in
// place: for the files that play a kernel's reports, rewritten every tick,
// where a new file renamed into place would make the disk allocate and write
// back each time. False, with nothing written, when the file is no such file.
bool overwriteSameSize(const QString &phonePath, const QByteArray &bytes);

// Serialises the saves of one folder's files between processes and threads,
// so that a save re-reads, merges and replaces the file while no other save
// can slip in between. An advisory lock on ".lumora.lock" in the folder of the
// file (the target of a symbolic link): a file of the saver's own that nobody
// else can open, so no other user can hold it. Waits a bounded time only;
// when the lock cannot be had (someone holds it for good, or the lock file is
// not the saver's own) the save goes on unlocked, as it would without the lock.
class SaveLock
{
public:
    enum Wait { UpToMaxWait, NoWait };

    // followLink false: a link at the path is the file itself (a file that is
    // replaced, never written through). NoWait tries once: a caller that
    // must not be held up (the screen) puts its save off instead.
    explicit SaveLock(const QByteArray &path, bool followLink = true, Wait wait = UpToMaxWait);
    ~SaveLock();

    SaveLock(const SaveLock &) = delete;
    SaveLock &operator=(const SaveLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    // Not held because another save holds it (rather than a lock file that
    // is not ours, or a folder that cannot be opened).
    bool isBusy() const { return m_busy; }

    // How long a save waits for the lock (tests; the default is 5 s).
    static void setMaxWaitMs(int ms);
    static int maxWaitMs();

private:
    int m_fd = -1;
    bool m_busy = false;
};

// Removes the temporary files that interrupted saves of this file left in its
// folder. Only while holding its SaveLock: otherwise one could be a save in progress.
void removeLeftovers(const QByteArray &path, bool followLink = true);

} // namespace ZConfigFile
