#pragma once

// Pictures that tell which part of them is shown, and how: the part that
// should be kept is blue in its top half and green in its bottom half,
// everything around it red. Scaled and cut right, the result is blue above
// its middle and green below, with no red anywhere near its edges.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRect>
#include <QString>
#include <QTest>

#include <cmath>

namespace TestPictures {

inline QImage framed(const QSize &size, const QRect &kept)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(kept, Qt::green);
    painter.fillRect(QRect(kept.topLeft(), QSize(kept.width(), kept.height() / 2)), Qt::blue);
    return image;
}

// The same with noise everywhere, faint in the kept part, as in a photo: saved
// as a JPEG it is as large, and as slow to decode, as a camera's.
inline QImage noisyFramed(const QSize &size, const QRect &kept)
{
    QImage image = framed(size, kept);
    QRandomGenerator noise(size.width());
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 n = noise.generate();
            if (!kept.contains(x, y)) {
                line[x] = n | 0xff000000u;
                continue;
            }
            const auto faint = [&](int value, int shift) {
                return qBound(0, value + int((n >> shift) & 31) - 16, 255);
            };
            line[x] = qRgb(faint(qRed(line[x]), 0), faint(qGreen(line[x]), 5),
                           faint(qBlue(line[x]), 10));
        }
    }
    return image;
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 60)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Empty when the image shows the kept part filling it; else what is wrong.
inline QString keptPartProblem(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("no picture");
    const int w = image.width();
    const int h = image.height();
    // Scaling blends a few pixels at the edges and at the middle line.
    const int in = 4;
    const struct
    {
        int x, y;
        QColor colour;
    } probes[] = {{in, in, Qt::blue},           {w - 1 - in, in, Qt::blue},
                  {w / 2, h / 2 - in, Qt::blue}, {w / 2, h / 2 + in, Qt::green},
                  {in, h - 1 - in, Qt::green},  {w - 1 - in, h - 1 - in, Qt::green}};
    for (const auto &p : probes) {
        const QColor c = image.pixelColor(p.x, p.y);
        if (!near(c, p.colour))
            return QStringLiteral("%1 at (%2, %3), expected %4")
                .arg(c.name())
                .arg(p.x)
                .arg(p.y)
                .arg(p.colour.name());
    }
    return QString();
}

// Peak signal-to-noise ratio of two pictures as they show over a grey
// background: red, green and blue, transparency included.
inline double psnr(const QImage &a, const QImage &b)
{
    const auto shown = [](const QImage &image) {
        QImage over(image.size(), QImage::Format_RGB32);
        over.fill(QColor(128, 128, 128));
        QPainter(&over).drawImage(0, 0, image);
        return over;
    };
    const QImage x = shown(a);
    const QImage y = shown(b);
    if (x.size() != y.size())
        return 0;
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d[3] = {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                              qBlue(p[col]) - qBlue(q[col])};
            squares += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    }
    const double mean = squares / (3.0 * x.width() * x.height());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// A PNG's signature and header, and the start of its data: enough for its
// size to be read.
inline QByteArray pngHeader(int width, int height)
{
    const auto big = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char(v >> (24 - 8 * i));
        return b;
    };
    const auto chunk = [&](const QByteArray &body) {
        quint32 crc = 0xffffffffu;
        for (const char c : body) {
            crc ^= quint8(c);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return big(quint32(body.size() - 4)) + body + big(~crc);
    };
    return QByteArray::fromHex("89504e470d0a1a0a")
           + chunk(QByteArray("IHDR") + big(quint32(width)) + big(quint32(height))
                   + QByteArray::fromHex("0802000000")) // 8-bit RGB
           + chunk(QByteArray("IDAT") + qCompress(QByteArray(64, 0)).mid(4))
           + chunk(QByteArray("IEND"));
}

// The JPEG with its EXIF orientation (1 to 8) in an APP1 segment after its start.
inline QByteArray withOrientation(QByteArray jpeg, int orientation)
{
    const char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8, // big-endian, first directory at 8
                         0, 1,                         // one entry
                         0x01, 0x12, 0, 3, 0, 0, 0, 1, // Orientation, SHORT, 1 value
                         0, char(orientation), 0, 0,   // the value
                         0, 0, 0, 0};                  // no next directory
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
    const int length = int(app1.size()) + 2;
    return jpeg.insert(2, QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + app1);
}

} // namespace TestPictures
