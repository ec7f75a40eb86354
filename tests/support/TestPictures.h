#pragma once

// Pictures that tell which part of them is shown, and how: the part that
// should be kept is blue in its top half and green in its bottom half,
// everything around it red. Scaled and cut right, the result is blue above
// its middle and green below, with no red anywhere near its edges.

#include <QColor>
#include <QImage>
#include <QPainter>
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
