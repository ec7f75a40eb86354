/*
 * Gives the picture painters their common ground: blank canvases, render hints, fonts, colour
 * arithmetic and a few shapes. The path helpers only build outlines and leave pen and brush to the
 * caller, while tile paints at once.
 */
#include "Painting.h"

#include <QLinearGradient>
#include <QtMath>

namespace Painting {

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the clearing is needed.
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

QFont font(qreal pixelSize, bool bold, bool condensed)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Qt takes whole pixels here, so 12.4 becomes 12.
    f.setPixelSize(qRound(pixelSize));
    f.setBold(bold);
    if (condensed)
        f.setStretch(QFont::Condensed);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath centredText(const QString &text, const QFont &f, const QPointF &centre)
{
    QPainterPath path;
    path.addText(0, 0, f, text);
    const QRectF box = path.boundingRect();
    // The text is laid out at the origin and then moved by the distance between the two centres.
    path.translate(centre - box.center());
    return path;
}

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // Alpha is blended too. Keep t within 0 to 1, or a channel can leave the range fromRgbF
    // accepts.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

void tile(QPainter &painter, const QRectF &rect, const QColor &colour, qreal radius)
{
    QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
    sheen.setColorAt(0, colour.lighter(112));
    sheen.setColorAt(1, colour.darker(108));
    // The painter keeps this empty pen and the sheen brush afterwards, so callers set their own
    // brush before drawing on.
    painter.setPen(Qt::NoPen);
    painter.setBrush(sheen);
    painter.drawRoundedRect(rect, radius, radius);
}

QPainterPath waveBand(qreal width, qreal base, qreal amplitude, qreal wavelength,
                      qreal phase, qreal bottom)
{
    QPainterPath path;
    path.moveTo(0, bottom);
    // Samples every 2 px; with an even width the last one falls exactly on the right edge. The
    // wavelength is a divisor and must not be zero.
    for (qreal x = 0; x <= width + 0.5; x += 2)
        path.lineTo(x, base + amplitude * qSin(2 * M_PI * x / wavelength + phase));
    path.lineTo(width, bottom);
    path.closeSubpath();
    return path;
}

} // namespace Painting
