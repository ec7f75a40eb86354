#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QIODevice;

// A PNG read a row at a time with libpng and reduced as the rows come: each
// pixel of the result is the mean of the file's pixels that fall on it, so
// memory stays near the size of the result whatever the file's. Any PNG: 1 to
// 16 bits, palette, grey, alpha; an interlaced file is read pass by pass, its
// pixels added where they belong.
class PngRows
{
public:
    // The picture read sequentially from the device, as if scaled to
    // scaledSize (no larger than the picture either way) and cut to scaledClip
    // (null: all of it); RGB32, or ARGB32_Premultiplied when the file has
    // transparency. A null image when it is no PNG, is damaged or breaks off,
    // or when the scaled size is not a reduction.
    static QImage read(QIODevice *device, const QSize &scaledSize,
                       const QRect &scaledClip = QRect());
};
