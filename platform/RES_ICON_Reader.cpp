/*
 * Loads icons of the current theme and keeps the pixmaps in one cache shared by all readers. The
 * theme is looked up on every call, so a theme change leads to other paths and thus other cache
 * entries.
 */
#include "platform/RES_ICON_Reader.h"

#include "platform/FileStamp.h"
#include "platform/PhoneFiles.h"
#include "platform/PhoneRoot.h"
#include "platform/PictureFile.h"
#include "platform/ZConfig.h"

#include <QHash>

namespace {

struct CachedIcon
{
    FileStamp stamp;
    QPixmap pixmap;
};

QHash<QString, CachedIcon> &iconCache()
{
    static QHash<QString, CachedIcon> cache;
    return cache;
}

} // namespace

QString RES_ICON_Reader::iconPath(const QString &name)
{
    const QString theme = ZConfig(PhoneRoot::path(QLatin1String(PhoneFiles::ThemeSettings)), false)
                              .readEntry(QLatin1String(PhoneFiles::ThemeGroup),
                                         QLatin1String(PhoneFiles::CurrentSkinKey));
    return PhoneRoot::path(theme + QLatin1Char('/') + name + QLatin1String(".png"));
}

QPixmap RES_ICON_Reader::getIcon(const QString &name, bool) const
{
    // A "/" could lead out of the theme's folder, so such names get a null pixmap.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QPixmap();
    const QString path = iconPath(name);
    const FileStamp stamp = FileStamp::of(path);
    if (!stamp.isValid()) {
        iconCache().remove(path);
        return QPixmap();
    }
    CachedIcon &entry = iconCache()[path];
    // A new entry has size -1 and so differs from any valid stamp, which forces the first read.
    if (entry.stamp != stamp) {
        entry.pixmap = readPictureFile(path);
        // This stamp was taken before the read, so a file replaced in between differs at the next
        // call and is read again.
        entry.stamp = stamp;
    }
    return entry.pixmap;
}
