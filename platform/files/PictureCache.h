#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// Decoded pictures shared by the desktop (theme icons, skins, wallpapers),
// keyed by host path and kept while the file's stamp is unchanged: a tick that
// shows the same digits or icons does not decode their files again. Bounded in memory, so
// a long slideshow does not keep every picture it has shown.
namespace PictureCache {

// The picture at the path; a null pixmap when it is missing or unreadable.
QPixmap load(const QString &path);

// The picture smoothly scaled to exactly the size (kept alongside the original).
QPixmap loadScaled(const QString &path, const QSize &size);

// Drops everything (tests, benchmarks).
void clear();

} // namespace PictureCache
