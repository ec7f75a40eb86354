#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QIODevice;

// A reader for progressive Huffman JPEGs shown much smaller than they are.
// libjpeg keeps every DCT coefficient of such a file for the whole picture,
// whatever size it outputs; this one keeps per block only the lowest
// frequencies the output size needs, and a bit per coefficient saying whether
// it is already non-zero, which later refinement scans depend on.
class ProgressiveJpeg
{
public:
    // The picture read sequentially from the device, as QImageReader's JPEG
    // handler gives it with setScaledSize(scaledSize) and
    // setScaledClipRect(scaledClip): decoded at M/8 of its size, then scaled
    // smoothly and cut. Data that ends early or breaks off leaves the rest of
    // the picture as decoded so far. A null image when the file is not a
    // progressive Huffman JPEG of 8 bits and 1 or 3 components, when its
    // headers are bad or when it would take more memory than allowed; the
    // device is then left anywhere.
    static QImage read(QIODevice *device, const QSize &scaledSize,
                       const QRect &scaledClip = QRect());

    // Whether the file, read from the device's position, is a progressive
    // JPEG whose coefficients would take libjpeg, which keeps all of them,
    // more memory than this reader may use: a few bytes of header can ask for
    // gigabytes.
    static bool tooLargeForLibjpeg(QIODevice *device);
};
