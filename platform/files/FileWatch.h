#pragma once

#include <QByteArray>
#include <QtGlobal>

// Tells cheaply that nothing changed in the folders of files looked at
// earlier, so that a clock tick that finds nothing new costs no look-ups:
// the kernel (inotify) reports every change to a watched folder's entries and
// to its files' content, and a generation counts the reports.
namespace FileWatch {

using Generation = quint64;

// Watches the folders from the phone root (or "/") down to the one the host
// path lies in, when neither they nor the path's own name is a link: a link
// could lead elsewhere after a change made outside them. The file itself may
// be missing (its creation is a change of its folder). False when it cannot
// be watched; the caller then looks at the file each time.
bool watch(const QByteArray &hostPath);

// The generation now: two equal ones mean nothing watched changed in between.
// One read of the kernel's queue, or none inside a Moment that read it already.
Generation now();

// Of a file watched by watch(), a mark of the kernel's last report about it,
// read as now() reads: equal marks mean the kernel reported no change to the
// file in between, whatever else changed. 0 when the file is not (or no
// longer) watched: nothing can be told then.
Generation lastChange(const QByteArray &hostPath);

// Counts a change this process made itself, before the kernel's report of it
// is read.
void changed();

// Counts a look at a file that could not be watched: work recorded by Reads
// around it is done again next time.
void unwatchedLook();

// Whether watch() watches at all; tests switch it off to check what a
// machine without inotify (or a folder that cannot be watched) sees.
void setEnabled(bool on);

// While one is alive on a thread, that thread's files are seen as they were
// when it began: the kernel's queue is read once. For work that reads several
// files as one state, such as a clock tick.
class Moment
{
public:
    Moment();
    ~Moment();
    Moment(const Moment &) = delete;
    Moment &operator=(const Moment &) = delete;
};

// Lets work that only reads files be skipped while nothing it read can have
// changed: every file it looked at was watched, and no report came since.
// Per thread, like the reads it records.
class Reads
{
public:
    // Nothing that the recorded work read can have changed since.
    bool unchanged() const;

    // Around work that reads files: what it reads joins what was recorded,
    // or starts the record anew when that no longer holds.
    class Recording
    {
    public:
        explicit Recording(Reads &reads);
        ~Recording();
        Recording(const Recording &) = delete;
        Recording &operator=(const Recording &) = delete;

    private:
        Reads &m_reads;
        quint64 m_unwatched;
    };

private:
    Generation m_generation = 0;
    bool m_valid = false;
};

} // namespace FileWatch
