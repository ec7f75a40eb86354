#pragma once

// platform/store: the settings store, INI-style files read through a shared cache.

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The phone's settings store: a text file of [Group] sections holding
// "key = value" lines. Construct one on a path, read or write, destroy it:
// pending writes are on disk when the destructor returns. A missing or
// unreadable file reads as empty. Group and key names are case-sensitive.
class ZConfig
{
public:
    explicit ZConfig(const QString &path, bool writable = true);
    ~ZConfig();

    ZConfig(const ZConfig &) = delete;
    ZConfig &operator=(const ZConfig &) = delete;

    QString readEntry(const QString &group, const QString &key,
                      const QString &defaultValue = QString()) const;
    int readNumEntry(const QString &group, const QString &key, int defaultValue = 0) const;
    QStringList readListEntry(const QString &group, const QString &key, QChar separator) const;

    void writeEntry(const QString &group, const QString &key, const QString &value);
    void writeEntry(const QString &group, const QString &key, int value);
    void writeEntry(const QString &group, const QString &key, const char *value);
    void removeEntry(const QString &group, const QString &key);

    // Names of all groups, in file order.
    void getGroupsKeyList(QStringList &groups) const;
    // Names of the keys of a group, in file order, new ones last.
    void getKeyList(const QString &group, QStringList &keys) const;
    // Calls visit(key, value) once for each key of a group with the value a
    // read gives, as UTF-8: the file's keys in the order of their last lines,
    // new ones after them. For a reader of a whole group that may be large
    // (a notepad's notes): no string is made per key.
    void visitGroup(const QString &group,
                    const std::function<void(QByteArrayView key, QByteArrayView value)> &visit) const;

    // Writes pending changes now (the destructor does it too). False when the
    // file could not be written; the desktop never checks, tools may.
    bool flush();

    QString path() const;

    // Reads of a file that exists but cannot be read (a folder, a FIFO, a
    // device, a file over the bound) come from fallbackPath instead: the
    // defaults, not an empty store. Writes to it still fail. An empty path
    // drops the fallback.
    static void setFallback(const QString &path, const QString &fallbackPath);
    // Called with the path whenever a save fails (flush() returning false,
    // or a save put off that could not be made), on the thread that saved.
    static void setSaveFailedHandler(std::function<void(const QString &path)> handler);

    // The screen never waits for another save: with this on, a save made on
    // the application's thread that finds the file's lock taken is put off,
    // seen by every store opened on the file there meanwhile, and tried again
    // from the event loop; after SaveLock's longest wait it is made without
    // the lock, as a save that waited would be.
    static void setSavesPutOff(bool on);
    // Makes the saves put off now, without the lock if it is still taken
    // (at the end of the screen's life, which must not wait either).
    static void savePutOff();

    // The same number for two stores that read the same content of the file
    // (0 while this one has changes not yet written): what was worked out
    // from a store still holds for another with the same key.
    quint64 contentKey() const;

private:
    // Tries the saves put off again; last: for the last time, so without
    // the lock if it is still taken.
    static void savePutOffNow(bool last);
    static void scheduleRetry();

    struct Private;
    std::unique_ptr<Private> d;
};
