#pragma once

#include "platform/files/PictureCache.h"
#include "platform/files/PictureFile.h"

#include <QPixmap>
#include <QString>

// Pictures of the icon bar and the music remote are tried in turn: a load that
// fails leaves the picture as it was, so the last one that works wins. With a
// size, the picture is decoded smoothly scaled to it and kept in the picture
// cache: album art a tick shows again is not decoded again.
inline bool loadPictureFile(QPixmap &picture, const QString &hostPath, const QSize &size = QSize())
{
    const QPixmap loaded =
        size.isEmpty() ? readPictureFile(hostPath) : PictureCache::loadScaled(hostPath, size);
    if (loaded.isNull())
        return false;
    picture = loaded;
    return true;
}

// Smoothly scaled, aspect ratio not kept. A null picture or a size that is not
// positive leaves the picture as it is (it would scale it away entirely).
inline QPixmap scaledPicture(const QPixmap &picture, int width, int height)
{
    if (picture.isNull() || width <= 0 || height <= 0)
        return picture;
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
