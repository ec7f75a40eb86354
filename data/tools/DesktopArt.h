#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class ArtSink;

// The desktop's own pictures (placeholder, bar bases, clock hands), the demo
// theme's wallpaper and clock face, and the wall changer's pictures.
namespace DesktopArt {

// A clock hand pointing at 12, its pivot in the exact centre of the picture:
// the desktop rotates the picture and centres it on the face.
QImage hand(int length, int tail, qreal thickness, const QColor &colour, const QColor &cap,
            qreal capRadius);

// The standard face: ticks on a translucent dark disc.
QImage clockFace(int size);

void drawDesktop(ArtSink &sink);
void drawTheme(ArtSink &sink, const QString &themeDir);
// The demo phone's second theme, so that switching themes shows.
void drawSunsetTheme(ArtSink &sink, const QString &themeDir);
void drawWallChanger(ArtSink &sink, const QString &imagesDir);

} // namespace DesktopArt
