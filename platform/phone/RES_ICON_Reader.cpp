/*
 * Looks up the current theme's folder on each request, joins it with the icon name into a host
 * path and has the picture cache load that file.
 */
#include "platform/phone/RES_ICON_Reader.h"

#include "platform/files/PhoneFiles.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureCache.h"
#include "platform/store/ZConfig.h"

QString RES_ICON_Reader::iconPath(const QString &name)
{
    const QString theme = ZConfig(PhoneRoot::path(QLatin1String(PhoneFiles::ThemeSettings)), false)
                              .readEntry(QLatin1String(PhoneFiles::ThemeGroup),
                                         QLatin1String(PhoneFiles::CurrentSkinKey));
    return PhoneRoot::path(theme + QLatin1Char('/') + name + QLatin1String(".png"));
}

QPixmap RES_ICON_Reader::getIcon(const QString &name, bool) const
{
    // An invalid size selects the unscaled load; the flag has no effect.
    return getIcon(name, QSize());
}

QPixmap RES_ICON_Reader::getIcon(const QString &name, const QSize &size) const
{
    // A slash could lead out of the theme folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QPixmap();
    const QString path = iconPath(name);
    return size.isValid() ? PictureCache::loadScaled(path, size) : PictureCache::load(path);
}

QPixmap RES_ICON_Reader::getIconAtMost(const QString &name, int side) const
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QPixmap();
    const QString path = iconPath(name);
    // Only the height decides: with side 20, a 40x16 icon loads as it is, while a 16x40 one is
    // decoded at 20x20.
    return PictureCache::naturalSize(path).height() > side
               ? PictureCache::loadScaled(path, QSize(side, side))
               : PictureCache::load(path);
}
