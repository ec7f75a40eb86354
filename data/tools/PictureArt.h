#pragma once

#include <QImage>
#include <QList>
#include <QString>

class ArtSink;

// The demo phone's pictures folder: a few stills (upper- and lower-case names,
// JPEG and PNG), an animated GIF for the animated wallpaper, and the hidden
// entries a phone's picture folder gathers (a thumbnail folder, a marker file).
namespace PictureArt {

// The frames of the lighthouse animation, 240 x 320.
QList<QImage> lighthouseFrames();

void drawPictures(ArtSink &sink, const QString &picturesDir);

} // namespace PictureArt
