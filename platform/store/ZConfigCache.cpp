#include "platform/store/ZConfigCache.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace ZConfigCache {

namespace {

// The desktop reads about a dozen files; a bound keeps a tool that walks many
// files (or one huge file) from holding on to all of them.
constexpr int MaxEntries = 64;
constexpr qsizetype MaxCachedBytes = 4 * 1024 * 1024;

struct Entry
{
    QByteArray nativePath;
    ZConfigFile::Stamp stamp;
    bool recent = true;
    QSharedPointer<const IniDocument> document;
    quint64 lastUse = 0;
};

struct Cache
{
    QMutex mutex;
    QHash<QString, Entry> entries;
    quint64 clock = 0;
    quint64 reads = 0;
};

Cache &cache()
{
    static Cache c;
    return c;
}

void remember(Cache &c, const QString &path, const QByteArray &nativePath,
              const ZConfigFile::Stamp &stamp, const QSharedPointer<const IniDocument> &document)
{
    if (document->bytes().size() > MaxCachedBytes) {
        c.entries.remove(path);
        return;
    }
    if (!c.entries.contains(path) && c.entries.size() >= MaxEntries) {
        auto oldest = c.entries.begin();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        c.entries.erase(oldest);
    }
    Entry &e = c.entries[path];
    e.nativePath = nativePath;
    e.stamp = stamp;
    e.recent = ZConfigFile::isRecent(stamp);
    e.document = document;
    e.lastUse = ++c.clock;
}

Snapshot unusable(Cache &c, const QString &path, ZConfigFile::Status status)
{
    c.entries.remove(path);
    return Snapshot{IniDocument::empty(), status == ZConfigFile::Status::Missing};
}

} // namespace

Snapshot load(const QString &path)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);

    const auto it = c.entries.find(path);
    const bool known = it != c.entries.end();
    const QByteArray nativePath = known ? it->nativePath : QFile::encodeName(path);
    QSharedPointer<const IniDocument> previous;

    ZConfigFile::Stamp now;
    ZConfigFile::Status status = ZConfigFile::stamp(nativePath, &now);
    if (status != ZConfigFile::Status::Ok)
        return unusable(c, path, status);
    if (known) {
        if (it->stamp == now && !it->recent) {
            it->lastUse = ++c.clock;
            return Snapshot{it->document, true};
        }
        previous = it->document;
    }

    QByteArray bytes;
    ZConfigFile::Stamp readStamp;
    ++c.reads;
    status = ZConfigFile::read(nativePath, &bytes, &readStamp);
    if (status != ZConfigFile::Status::Ok)
        return unusable(c, path, status);

    // Same bytes under a new stamp (a touch, or a recent stamp being checked):
    // the parsed copy is still right.
    const QSharedPointer<const IniDocument> document =
        previous && previous->bytes() == bytes ? previous : IniDocument::parse(bytes);
    remember(c, path, nativePath, readStamp, document);
    return Snapshot{document, true};
}

void store(const QString &path, const ZConfigFile::Stamp &stamp,
           const QSharedPointer<const IniDocument> &document)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    remember(c, path, QFile::encodeName(path), stamp, document);
}

void clear()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.entries.clear();
}

quint64 fileReads()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    return c.reads;
}

} // namespace ZConfigCache
