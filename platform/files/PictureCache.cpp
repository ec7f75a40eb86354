#include "platform/files/PictureCache.h"

#include "platform/files/FileStamp.h"
#include "platform/files/PictureFile.h"

#include <QCache>

namespace {

struct Entry
{
    FileStamp stamp;
    QPixmap pixmap;
};

// About 24 MB of decoded pixels: a few full-screen wallpapers and every
// picture of a clock skin.
constexpr qsizetype MaxCostKb = 24 * 1024;

QCache<QString, Entry> &cache()
{
    static QCache<QString, Entry> c(MaxCostKb);
    return c;
}

qsizetype costKb(const QPixmap &p)
{
    return qMax<qsizetype>(1, qsizetype(p.width()) * p.height() * 4 / 1024);
}

QPixmap cached(const QString &key, const QString &path, const QSize &size)
{
    const FileStamp stamp = FileStamp::of(path);
    if (!stamp.isValid()) {
        cache().remove(key);
        return QPixmap();
    }
    if (Entry *e = cache().object(key); e && e->stamp == stamp)
        return e->pixmap;

    QPixmap pixmap;
    if (size.isValid()) {
        const QPixmap original = cached(path, path, QSize());
        if (!original.isNull())
            pixmap = original.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        pixmap = readPictureFile(path);
    }
    cache().insert(key, new Entry{stamp, pixmap}, costKb(pixmap));
    return pixmap;
}

} // namespace

QPixmap PictureCache::load(const QString &path)
{
    if (path.isEmpty())
        return QPixmap();
    return cached(path, path, QSize());
}

QPixmap PictureCache::loadScaled(const QString &path, const QSize &size)
{
    if (path.isEmpty() || size.isEmpty())
        return QPixmap();
    return cached(path + QStringLiteral("\n%1x%2").arg(size.width()).arg(size.height()), path,
                  size);
}

void PictureCache::clear()
{
    cache().clear();
}
