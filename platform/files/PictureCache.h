#pragma once

#include "platform/files/PictureFile.h"

#include <QPixmap>
#include <QSize>
#include <QString>

// Decoded pictures shared by the desktop (theme icons, skins, wallpapers),
// keyed by host path and the size they are shown at, and kept while the
// file's stamp is unchanged (for a file changed moments ago, whose stamp
// proves nothing yet, while the kernel reports no change to it): a tick or a
// key that shows the same digits or icons does not decode their files again. Bounded in memory, so a long
// slideshow does not keep every picture it has shown. A picture that cannot
// be had within the bound (refused by the decoder, or larger decoded than the
// whole cache) is refused once: the refusal is kept like a picture.
namespace PictureCache {

// The picture at the path fitted to the size; a null pixmap when it is
// missing, unreadable or refused.
QPixmap load(const QString &path, PictureFit fit = PictureFit::Natural, const QSize &size = QSize());

// The picture smoothly scaled to exactly the size.
inline QPixmap loadScaled(const QString &path, const QSize &size)
{
    return load(path, PictureFit::Exact, size);
}

// Why load() with these arguments gives a null pixmap for a file that is
// there: the decoder's reason, or the size it would take in the cache and
// the cache's bound; empty when it loads.
QString refusal(const QString &path, PictureFit fit = PictureFit::Natural, const QSize &size = QSize());

// The picture's own size, read from its header; invalid when it is not a picture.
QSize naturalSize(const QString &path);

// A folder (host path) where pictures scaled from a large file are kept
// across starts, one file per picture and size (decodeKeptPicture()); made
// when the first is kept. Empty (the default): nothing is kept on disk.
void setKeptFolder(const QString &hostFolder);

// Drops everything (tests, benchmarks).
void clear();

// How many times a file has been read (decoded, or its header read) rather
// than answered from the cache: tells a test which way a load went.
quint64 fileReads();

} // namespace PictureCache
