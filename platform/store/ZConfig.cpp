#include "platform/store/ZConfig.h"

#include "platform/files/FileWatch.h"
#include "platform/files/ZConfigFile.h"
#include "platform/store/IniDocument.h"
#include "platform/store/ZConfigCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <atomic>

namespace {

// The UTF-8 form of a group or key name for a lookup, without a heap
// allocation for the usual short ASCII names: reads run on every clock tick.
class Utf8Name
{
public:
    explicit Utf8Name(const QString &name)
    {
        const qsizetype n = name.size();
        if (n <= Inline) {
            const QChar *c = name.constData();
            qsizetype i = 0;
            for (; i < n && c[i].unicode() < 0x80; ++i)
                m_inline[i] = char(c[i].unicode());
            if (i == n) {
                m_view = QByteArrayView(m_inline, n);
                return;
            }
        }
        m_heap = name.toUtf8();
        m_view = QByteArrayView(m_heap);
    }
    QByteArrayView view() const { return m_view; }

private:
    static constexpr qsizetype Inline = 64;
    char m_inline[Inline];
    QByteArray m_heap;
    QByteArrayView m_view;
};

// Saves of the application's thread that found their file's lock taken, by
// path; touched from that thread only.
struct PutOff
{
    QHash<QString, QVector<IniDocument::Edit>> edits;
    QElapsedTimer since; // the oldest save waiting
    bool retrying = false;
};

std::atomic<bool> savesPutOff{false};

// Set at start-up, read only when a file cannot be read or saved.
struct Fallback
{
    QMutex mutex;
    QString path;
    QString fallbackPath;
    std::function<void(const QString &)> saveFailed;
};

Fallback &fallback()
{
    static Fallback f;
    return f;
}

void tellSaveFailed(const QString &path)
{
    std::function<void(const QString &)> handler;
    {
        QMutexLocker lock(&fallback().mutex);
        handler = fallback().saveFailed;
    }
    if (handler)
        handler(path);
}
// How often a save put off tries the lock again.
constexpr int RetryMs = 50;

PutOff &putOff()
{
    static PutOff p;
    return p;
}

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Later edits of a group and key replace earlier ones.
void merge(QVector<IniDocument::Edit> &into, const QVector<IniDocument::Edit> &edits)
{
    for (const IniDocument::Edit &e : edits) {
        auto it = std::find_if(into.begin(), into.end(), [&](const IniDocument::Edit &o) {
            return o.group == e.group && o.key == e.key;
        });
        if (it == into.end())
            into.append(e);
        else
            *it = e;
    }
}

// What a store has just written no longer waits; a later edit of the same
// key, put off since, still does.
void forgetPutOff(const QString &path, const QVector<IniDocument::Edit> &written)
{
    PutOff &p = putOff();
    const auto it = p.edits.find(path);
    if (it == p.edits.end())
        return;
    it->removeIf([&](const IniDocument::Edit &e) {
        return std::any_of(written.cbegin(), written.cend(), [&](const IniDocument::Edit &w) {
            return w.group == e.group && w.key == e.key && w.remove == e.remove && w.value == e.value;
        });
    });
    if (it->isEmpty())
        p.edits.erase(it);
}

} // namespace

struct ZConfig::Private
{
    enum class Lock { PutOffWhenTaken, WithoutWhenTaken };

    QString path;
    bool writable = true;
    Lock lock = Lock::PutOffWhenTaken;
    QSharedPointer<const IniDocument> document;
    // Changes not yet on disk, one per group and key, in the order first made.
    QVector<IniDocument::Edit> edits;

    const IniDocument::Edit *pendingEdit(QByteArrayView group, QByteArrayView key) const
    {
        for (const IniDocument::Edit &e : edits) {
            if (QByteArrayView(e.key) == key && QByteArrayView(e.group) == group)
                return &e;
        }
        return nullptr;
    }

    // The stored value as UTF-8 bytes, valid while this store is unchanged;
    // false when the group or key is missing. *entry is the document's entry
    // it comes from, or -1 for a change not yet saved.
    bool lookup(const QString &group, const QString &key, QByteArrayView *value,
                int *entry = nullptr) const
    {
        const Utf8Name g(group);
        const Utf8Name k(key);
        if (entry)
            *entry = -1;
        if (!edits.isEmpty()) {
            if (const IniDocument::Edit *e = pendingEdit(g.view(), k.view())) {
                if (e->remove)
                    return false;
                *value = e->value;
                return true;
            }
        }
        const int found = document->entryOf(g.view(), k.view());
        if (found < 0)
            return false;
        *value = document->value(found);
        if (entry)
            *entry = found;
        return true;
    }

    void record(const QString &group, const QString &key, bool remove, const QByteArray &value)
    {
        // A read-only store never writes; dropping the change here also keeps
        // its reads equal to what is on disk.
        if (!writable)
            return;
        const QByteArray g = group.toUtf8();
        const QByteArray k = key.toUtf8();
        if (!IniDocument::isWritable(g, k))
            return;
        for (IniDocument::Edit &e : edits) {
            if (e.key == k && e.group == g) {
                e.remove = remove;
                e.value = value;
                return;
            }
        }
        edits.append(IniDocument::Edit{g, k, value, remove});
    }
};

ZConfig::ZConfig(const QString &path, bool writable)
    : d(new Private)
{
    d->path = path;
    d->writable = writable;
    const ZConfigCache::Snapshot snapshot = ZConfigCache::load(path);
    d->document = snapshot.document;
    if (!snapshot.readable) {
        QString instead;
        {
            QMutexLocker lock(&fallback().mutex);
            if (fallback().path == path)
                instead = fallback().fallbackPath;
        }
        if (!instead.isEmpty())
            d->document = ZConfigCache::load(instead).document;
    }
    // Saves put off read as made; a store that can write takes them over.
    if (savesPutOff.load(std::memory_order_relaxed) && onApplicationThread()
        && !putOff().edits.isEmpty()) {
        const auto it = putOff().edits.constFind(path);
        if (it != putOff().edits.constEnd())
            d->edits = *it;
    }
}

ZConfig::~ZConfig()
{
    flush();
}

QString ZConfig::readEntry(const QString &group, const QString &key,
                           const QString &defaultValue) const
{
    QByteArrayView value;
    int entry = -1;
    if (!d->lookup(group, key, &value, &entry))
        return defaultValue;
    return entry >= 0 ? d->document->text(entry) : QString::fromUtf8(value);
}

int ZConfig::readNumEntry(const QString &group, const QString &key, int defaultValue) const
{
    QByteArrayView value;
    if (!d->lookup(group, key, &value))
        return defaultValue;
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok ? number : defaultValue;
}

// Empty parts are dropped, so a missing key and an empty value both give an
// empty list, and "a;;b;" gives "a", "b".
QStringList ZConfig::readListEntry(const QString &group, const QString &key, QChar separator) const
{
    QByteArrayView value;
    if (!d->lookup(group, key, &value))
        return QStringList();
    return QString::fromUtf8(value).split(separator, Qt::SkipEmptyParts);
}

void ZConfig::writeEntry(const QString &group, const QString &key, const QString &value)
{
    d->record(group, key, false, value.toUtf8());
}

void ZConfig::writeEntry(const QString &group, const QString &key, int value)
{
    d->record(group, key, false, QByteArray::number(value));
}

void ZConfig::writeEntry(const QString &group, const QString &key, const char *value)
{
    writeEntry(group, key, QString::fromUtf8(value));
}

void ZConfig::removeEntry(const QString &group, const QString &key)
{
    d->record(group, key, true, QByteArray());
}

void ZConfig::getGroupsKeyList(QStringList &groups) const
{
    groups = d->document->groupNames();
    for (const IniDocument::Edit &e : d->edits) {
        if (e.remove || d->document->hasGroup(e.group))
            continue;
        const QString name = QString::fromUtf8(e.group);
        if (!groups.contains(name))
            groups.append(name);
    }
}

void ZConfig::getKeyList(const QString &group, QStringList &keys) const
{
    const QByteArray name = group.toUtf8();
    keys = d->document->keyNames(name);
    for (const IniDocument::Edit &e : d->edits) {
        if (e.group != name)
            continue;
        const QString key = QString::fromUtf8(e.key);
        if (e.remove)
            keys.removeAll(key);
        else if (!keys.contains(key))
            keys.append(key);
    }
}

void ZConfig::visitGroup(
    const QString &group,
    const std::function<void(QByteArrayView key, QByteArrayView value)> &visit) const
{
    const QByteArray name = group.toUtf8();
    d->document->visitGroup(name, [&](QByteArrayView key, QByteArrayView value) {
        if (!d->edits.isEmpty()) {
            if (const IniDocument::Edit *e = d->pendingEdit(name, key)) {
                if (!e->remove)
                    visit(key, e->value);
                return;
            }
        }
        visit(key, value);
    });
    for (const IniDocument::Edit &e : d->edits) {
        QByteArrayView stored;
        if (e.group == name && !e.remove && !d->document->find(name, e.key, &stored))
            visit(e.key, e.value);
    }
}

bool ZConfig::flush()
{
    if (d->edits.isEmpty())
        return true;
    // Only saves put off by others, left for a store that can write.
    if (!d->writable)
        return true;

    // Apply the changes to the file as it is now, not as it was when this store
    // opened it: another store or program may have written other keys since.
    // The lock keeps another save from landing between this read and the rename.
    const QByteArray nativePath = QFile::encodeName(d->path);
    const bool screen = savesPutOff.load(std::memory_order_relaxed) && onApplicationThread();
    const ZConfigFile::SaveLock lock(nativePath, true,
                                     screen ? ZConfigFile::SaveLock::NoWait
                                            : ZConfigFile::SaveLock::UpToMaxWait);
    if (screen && lock.isBusy() && d->lock == Private::Lock::PutOffWhenTaken) {
        PutOff &p = putOff();
        if (p.edits.isEmpty())
            p.since.start();
        merge(p.edits[d->path], d->edits);
        // Reads see the edits from now on, as if the file had changed.
        FileWatch::changed();
        scheduleRetry();
        return true;
    }
    const ZConfigCache::Snapshot current = ZConfigCache::load(d->path);
    if (!current.readable) {
        // Never replace a file whose content we could not see.
        tellSaveFailed(d->path);
        return false;
    }
    const QByteArray bytes = current.document->applied(d->edits);
    if (bytes == current.document->bytes()) {
        d->document = current.document;
        d->edits.clear();
        return true;
    }

    ZConfigFile::Stamp stamp;
    if (!ZConfigFile::writeAtomically(lock, nativePath, bytes, &stamp)) {
        tellSaveFailed(d->path);
        return false;
    }
    const QSharedPointer<const IniDocument> written = IniDocument::parse(bytes);
    ZConfigCache::store(d->path, stamp, written);
    d->document = written;
    if (screen)
        forgetPutOff(d->path, d->edits);
    d->edits.clear();
    return true;
}

void ZConfig::savePutOffNow(bool last)
{
    PutOff &p = putOff();
    const bool waitedOut =
        last || (p.since.isValid() && p.since.elapsed() >= ZConfigFile::SaveLock::maxWaitMs());
    for (const QString &path : p.edits.keys()) {
        ZConfig store(path);
        store.d->lock = waitedOut ? Private::Lock::WithoutWhenTaken : Private::Lock::PutOffWhenTaken;
        store.flush();
        // Not written (the file could not be read): not tried again for ever.
        if (waitedOut && p.edits.remove(path))
            FileWatch::changed();
        store.d->edits.clear();
    }
    if (!p.edits.isEmpty())
        scheduleRetry();
}

void ZConfig::scheduleRetry()
{
    PutOff &p = putOff();
    if (p.retrying || p.edits.isEmpty())
        return;
    p.retrying = true;
    QTimer::singleShot(RetryMs, QCoreApplication::instance(), [] {
        putOff().retrying = false;
        savePutOffNow(false);
    });
}

void ZConfig::setFallback(const QString &path, const QString &fallbackPath)
{
    QMutexLocker lock(&fallback().mutex);
    fallback().path = fallbackPath.isEmpty() ? QString() : path;
    fallback().fallbackPath = fallbackPath;
    FileWatch::changed();
}

void ZConfig::setSaveFailedHandler(std::function<void(const QString &path)> handler)
{
    QMutexLocker lock(&fallback().mutex);
    fallback().saveFailed = std::move(handler);
}

void ZConfig::setSavesPutOff(bool on)
{
    savesPutOff.store(on, std::memory_order_relaxed);
}

void ZConfig::savePutOff()
{
    if (onApplicationThread())
        savePutOffNow(true);
}

QString ZConfig::path() const
{
    return d->path;
}

quint64 ZConfig::contentKey() const
{
    return d->edits.isEmpty() ? d->document->serial() : 0;
}
