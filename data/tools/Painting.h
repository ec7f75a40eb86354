#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

// Small drawing helpers shared by all the pictures.
namespace Painting {

// A transparent ARGB canvas.
QImage canvas(int width, int height);

// Antialiasing and smooth scaling on.
void prepare(QPainter &painter);

// DejaVu Sans (the project installs it) at a pixel size.
QFont font(qreal pixelSize, bool bold = false, bool condensed = false);

// The outline of text whose bounding box is centred on centre: centring on
// the ink rather than on font metrics keeps digits and capitals optically
// centred.
QPainterPath centredText(const QString &text, const QFont &font, const QPointF &centre);

QColor withAlpha(QColor colour, int alpha);
QColor mix(const QColor &a, const QColor &b, qreal t);

// A rounded tile with a faint top-to-bottom sheen.
void tile(QPainter &painter, const QRectF &rect, const QColor &colour, qreal radius);

// A closed wave band: the region under y = base + amp*sin(...) down to bottom.
QPainterPath waveBand(qreal width, qreal base, qreal amplitude, qreal wavelength,
                      qreal phase, qreal bottom);

} // namespace Painting
