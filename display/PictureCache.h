#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// Decoded pictures shared by the display parts, keyed by host path and kept
// while the file's stamp is unchanged: a tick that shows the same digits or a
// recomposed wallpaper does not decode its files again. Bounded in memory, so
// a long slideshow does not keep every picture it has shown.
namespace PictureCache {

// The picture at the path; a null pixmap when it is missing or unreadable.
QPixmap load(const QString &path);

// The picture smoothly scaled to exactly the size (kept alongside the original).
QPixmap loadScaled(const QString &path, const QSize &size);

// Drops everything (tests, benchmarks).
void clear();

} // namespace PictureCache
