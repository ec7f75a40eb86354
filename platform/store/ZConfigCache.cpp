#include "platform/store/ZConfigCache.h"

#include "platform/files/FileWatch.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>


namespace ZConfigCache {

namespace {

// The desktop reads about a dozen files; a bound keeps a tool that walks many
// files (or a few huge ones) from holding on to all of them.
constexpr int MaxEntries = 64;
// Room for any file the store reads, with the index of lines of ordinary
// length; the least recently used files make way for a large one.
constexpr qsizetype MaxCachedCost = ZConfigFile::MaxFileSize + ZConfigFile::MaxFileSize / 2;
// About what the parsed index keeps for an entry.
constexpr qsizetype IndexBytesPerEntry = 32;

// What a file costs to hold parsed: its bytes and the index of its entries.
qsizetype costOf(const IniDocument &document)
{
    return document.bytes().size() + document.entryCount() * IndexBytesPerEntry;
}

struct Entry
{
    QByteArray nativePath;
    ZConfigFile::Stamp stamp;
    bool recent = true;
    QSharedPointer<const IniDocument> document;
    // Too costly to parse: read as unreadable until the file changes.
    bool refused = false;
    qsizetype cost = 0;
    quint64 lastUse = 0;
    // The watch generation since which the file is known unchanged (0: none).
    quint64 unchangedSince = 0;
};

struct Cache
{
    QMutex mutex;
    QHash<QString, Entry> entries;
    qsizetype cost = 0;
    quint64 clock = 0;
    quint64 reads = 0;
};

void forget(Cache &c, QHash<QString, Entry>::iterator it)
{
    c.cost -= it->cost;
    c.entries.erase(it);
}

void forget(Cache &c, const QString &path)
{
    if (const auto it = c.entries.find(path); it != c.entries.end())
        forget(c, it);
}

Cache &cache()
{
    static Cache c;
    return c;
}

// A refused file is kept as an empty document that costs nothing.
void remember(Cache &c, const QString &path, const QByteArray &nativePath,
              const ZConfigFile::Stamp &stamp, const QSharedPointer<const IniDocument> &document,
              qsizetype cost, bool refused = false, quint64 unchangedSince = 0)
{
    forget(c, path);
    if (cost > MaxCachedCost)
        return;
    while (!c.entries.isEmpty()
           && (c.entries.size() >= MaxEntries || c.cost + cost > MaxCachedCost)) {
        auto oldest = c.entries.begin();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        forget(c, oldest);
    }
    Entry &e = c.entries[path];
    e.nativePath = nativePath;
    e.stamp = stamp;
    e.recent = ZConfigFile::isRecent(stamp);
    e.document = document;
    e.refused = refused;
    e.cost = cost;
    e.lastUse = ++c.clock;
    e.unchangedSince = unchangedSince;
    c.cost += cost;
}

Snapshot unusable(Cache &c, const QString &path, ZConfigFile::Status status)
{
    forget(c, path);
    return Snapshot{IniDocument::empty(), status == ZConfigFile::Status::Missing};
}

} // namespace

Snapshot load(const QString &path)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);

    const auto it = c.entries.find(path);
    const bool known = it != c.entries.end();
    // Nothing changed in the file's folders since it was read: no look at it.
    if (known && it->unchangedSince != 0 && it->unchangedSince == FileWatch::now()) {
        it->lastUse = ++c.clock;
        return Snapshot{it->document, !it->refused};
    }
    const QByteArray nativePath = known ? it->nativePath : QFile::encodeName(path);
    QSharedPointer<const IniDocument> previous;

    ZConfigFile::Stamp now;
    quint64 watchedSince = 0;
    ZConfigFile::Status status = ZConfigFile::stamp(nativePath, &now, &watchedSince);
    if (status != ZConfigFile::Status::Ok)
        return unusable(c, path, status);
    if (known) {
        if (it->stamp == now && !it->recent) {
            it->lastUse = ++c.clock;
            it->unchangedSince = watchedSince;
            return Snapshot{it->document, !it->refused};
        }
        if (!it->refused)
            previous = it->document;
    }

    QByteArray bytes;
    ZConfigFile::Stamp readStamp;
    ++c.reads;
    status = ZConfigFile::read(nativePath, &bytes, &readStamp);
    if (status != ZConfigFile::Status::Ok)
        return unusable(c, path, status);
    // Same bytes under a new stamp (a touch, or a recent stamp being checked):
    // the parsed copy is still right. A file whose parse would hold more than
    // the whole cache is refused once like an unreadable one (never
    // overwritten), not parsed at every read.
    const QSharedPointer<const IniDocument> document = previous && previous->bytes() == bytes
        ? previous
        : IniDocument::parse(bytes, (MaxCachedCost - bytes.size()) / IndexBytesPerEntry);
    if (!document) {
        remember(c, path, nativePath, readStamp, IniDocument::empty(), 0, true,
                 readStamp == now ? watchedSince : 0);
        return Snapshot{IniDocument::empty(), false};
    }
    // The bytes read are those of the watched stamp only when the stamp still
    // matches; otherwise the next load looks again.
    remember(c, path, nativePath, readStamp, document, costOf(*document), false,
             readStamp == now ? watchedSince : 0);
    return Snapshot{document, true};
}

void store(const QString &path, const ZConfigFile::Stamp &stamp,
           const QSharedPointer<const IniDocument> &document)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    remember(c, path, QFile::encodeName(path), stamp, document, costOf(*document));
}

void clear()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.entries.clear();
    c.cost = 0;
}

quint64 fileReads()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    return c.reads;
}

} // namespace ZConfigCache
