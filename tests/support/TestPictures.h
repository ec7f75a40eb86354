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

} // namespace TestPictures
