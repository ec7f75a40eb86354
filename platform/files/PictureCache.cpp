#include "platform/files/PictureCache.h"

#include "platform/files/FileStamp.h"
#include "platform/files/FileWatch.h"

#include <QCache>
#include <QCryptographicHash>
#include <QFile>

namespace {

struct Entry
{
    FileStamp stamp;
    QPixmap pixmap;
    QSize natural; // size entries only
    // Of a file read moments after it changed: the kernel's last report about
    // it then (0: none to go by). While it reports nothing new, it is the file read.
    FileWatch::Generation seen = 0;
};

// About 24 MB of decoded pixels: a few full-screen wallpapers and every
// picture of a clock skin.
constexpr qsizetype MaxCostKb = 24 * 1024;

QCache<QString, Entry> &cache()
{
    static QCache<QString, Entry> c(MaxCostKb);
    return c;
}

quint64 reads = 0;

QString keptFolder;

// Where the picture under the cache key is kept on disk.
QString keptFile(const QString &key)
{
    return keptFolder + QStringLiteral("/%1.png").arg(QString::fromLatin1(
               QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32)));
}

qsizetype costKb(const QPixmap &p)
{
    return qMax<qsizetype>(1, qsizetype(p.width()) * p.height() * 4 / 1024);
}

// The entry under the key if the file is still the one it was made from;
// otherwise a new one from make(), kept under the key. An empty entry when
// the file is gone.
template <typename Make>
Entry cached(const QString &key, const QString &path, Make make)
{
    const FileStamp stamp = FileStamp::of(path);
    if (!stamp.isValid()) {
        cache().remove(key);
        return Entry();
    }
    if (Entry *e = cache().object(key)) {
        if (e->stamp == stamp)
            return *e;
        // A stamp too recent to prove anything: the watch does.
        if (e->seen != 0 && e->stamp.stamp == stamp.stamp
            && FileWatch::lastChange(QFile::encodeName(path)) == e->seen) {
            if (!stamp.recent) {
                e->stamp = stamp;
                e->seen = 0;
            }
            return *e;
        }
    }
    auto *entry = new Entry{stamp, {}, {}, 0};
    if (stamp.recent) {
        // Watched before it is read: a change from here on is reported.
        const QByteArray file = QFile::encodeName(path);
        if (FileWatch::watch(file))
            entry->seen = FileWatch::lastChange(file);
        entry->stamp = FileStamp::of(path);
    }
    ++reads;
    make(*entry);
    // Too large to keep: remembered as refused, rather than decoded again at
    // every use.
    if (costKb(entry->pixmap) > MaxCostKb)
        entry->pixmap = QPixmap();
    const Entry made = *entry;
    cache().insert(key, entry, costKb(entry->pixmap));
    return made;
}

} // namespace

QPixmap PictureCache::load(const QString &path, PictureFit fit, const QSize &size)
{
    if (path.isEmpty() || (fit != PictureFit::Natural && size.isEmpty()))
        return QPixmap();
    const QString key = fit == PictureFit::Natural
                            ? path
                            : path + QStringLiteral("\n%1:%2x%3")
                                         .arg(int(fit))
                                         .arg(size.width())
                                         .arg(size.height());
    return cached(key, path, [&](Entry &entry) {
               // Icons and album art, scaled to exactly their size, are worth keeping.
               entry.pixmap = fit == PictureFit::Exact && !keptFolder.isEmpty()
                                  ? QPixmap::fromImage(decodeKeptPicture(path, fit, size, keptFile(key)))
                                  : readPictureFile(path, fit, size);
           }).pixmap;
}

QString PictureCache::refusal(const QString &path, PictureFit fit, const QSize &size)
{
    const QString decoder = pictureRefusal(path, fit, size);
    if (!decoder.isEmpty())
        return decoder;
    const QPixmap decoded = readPictureFile(path, fit, size);
    if (costKb(decoded) > MaxCostKb)
        return QStringLiteral("%1 x %2 px decoded takes %3 KB, above the %4 KB kept for all "
                              "pictures")
            .arg(decoded.width())
            .arg(decoded.height())
            .arg(costKb(decoded))
            .arg(MaxCostKb);
    return QString();
}

QSize PictureCache::naturalSize(const QString &path)
{
    if (path.isEmpty())
        return QSize();
    return cached(path + QStringLiteral("\nsize"), path,
                  [&](Entry &entry) { entry.natural = pictureSize(path); })
        .natural;
}

void PictureCache::setKeptFolder(const QString &hostFolder)
{
    keptFolder = hostFolder;
}

void PictureCache::clear()
{
    cache().clear();
}

quint64 PictureCache::fileReads()
{
    return reads;
}
