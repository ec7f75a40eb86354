#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Qt reads GIF files but does not write them, so the demo phone's animation
// is encoded here: GIF89a, one shared palette of the frames' most used
// colours, LZW-compressed frames, looping for ever.
namespace GifWriter {

// All frames have the size of the first; delay in hundredths of a second.
QByteArray animation(const QList<QImage> &frames, int delayCs);

} // namespace GifWriter
