/*
 * Paints a row of status glyphs into a header band, from values that an installed callback
 * supplies. The callback is the only state kept: current() calls it anew each time, so no status
 * is cached here. setSource() replaces it and, through refresh(), schedules a repaint of the
 * header widgets. paint() works only from the status it is given, laying glyphs out from the left
 * and the battery at the right.
 */
#include "platform/widgets/PhoneStatusBar.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace PhoneStatusBar {

namespace {

Source &source()
{
    static Source installed;
    return installed;
}

const QColor Ink(245, 250, 252);
const QColor Dim(245, 250, 252, 80);
const QColor Low(255, 96, 80);

// Each glyph is drawn in a square cell of the band's height.
void signalBars(QPainter &p, const QRectF &cell, int bars)
{
    // Five bars of width w, set 1.3 w apart, span 6.2 w and so fit the cell's 6.5 w. Their heights
    // grow from 0.3 to 0.86 of the cell.
    const qreal w = cell.width() / 6.5;
    for (int i = 0; i < 5; ++i) {
        const qreal h = cell.height() * (0.3 + 0.14 * i);
        p.fillRect(QRectF(cell.left() + i * w * 1.3, cell.bottom() - h, w, h), i < bars ? Ink : Dim);
    }
}

void plane(QPainter &p, const QRectF &c)
{
    // The outline runs clockwise from the nose over the right wing to the tail, then back up
    // through the same points mirrored about x.
    QPainterPath path;
    const qreal x = c.center().x();
    const qreal t = c.top() + 1;
    const qreal b = c.bottom() - 1;
    const qreal h = b - t;
    path.moveTo(x, t);
    path.lineTo(x + 1.2, t + h * 0.35);
    path.lineTo(c.right() - 1, t + h * 0.6);
    path.lineTo(x + 1.2, t + h * 0.55);
    path.lineTo(x + 0.8, b - h * 0.15);
    path.lineTo(x + 3, b);
    path.lineTo(x - 3, b);
    path.lineTo(x - 0.8, b - h * 0.15);
    path.lineTo(x - 1.2, t + h * 0.55);
    path.lineTo(c.left() + 1, t + h * 0.6);
    path.lineTo(x - 1.2, t + h * 0.35);
    path.closeSubpath();
    p.fillPath(path, Ink);
}

void bluetoothRune(QPainter &p, const QRectF &c)
{
    const qreal x = c.center().x() - 1;
    const qreal t = c.top() + 1;
    const qreal b = c.bottom() - 1;
    const qreal q = (b - t) / 4;
    p.setPen(QPen(Ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // One stroke draws the whole rune: upper left to lower right, to the foot, up the stem, to the
    // upper right and down to the lower left.
    const QPointF points[] = {{x - 3.5, t + q}, {x + 3.5, b - q}, {x, b}, {x, t}, {x + 3.5, t + q},
                              {x - 3.5, b - q}};
    p.drawPolyline(points, 6);
}

void padlock(QPainter &p, const QRectF &c)
{
    const QRectF body(c.left() + 2.5, c.top() + c.height() * 0.45, c.width() - 5, c.height() * 0.5);
    p.setPen(QPen(Ink, 1.6));
    p.setBrush(Qt::NoBrush);
    // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock, so this is the
    // upper half of the ellipse.
    p.drawArc(QRectF(body.left() + 2, c.top() + 1.5, body.width() - 4, c.height() * 0.6), 0, 180 * 16);
    p.fillRect(body, Ink);
}

void lightning(QPainter &p, const QRectF &c)
{
    QPainterPath path;
    const qreal l = c.left() + 3;
    const qreal r = c.right() - 3;
    // The last three points are the first three turned by half a circle about the cell's centre;
    // move them in pairs to keep the shape even.
    path.moveTo(l + (r - l) * 0.65, c.top() + 1);
    path.lineTo(l, c.center().y() + 1);
    path.lineTo(c.center().x(), c.center().y() + 1);
    path.lineTo(l + (r - l) * 0.35, c.bottom() - 1);
    path.lineTo(r, c.center().y() - 1);
    path.lineTo(c.center().x(), c.center().y() - 1);
    path.closeSubpath();
    p.fillPath(path, QColor(255, 214, 90));
}

void battery(QPainter &p, const QRectF &c, int percent, bool charging)
{
    // The 3 units left free at the right hold the battery's terminal.
    const QRectF body(c.left(), c.top() + c.height() * 0.22, c.width() - 3, c.height() * 0.56);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(body);
    p.fillRect(QRectF(body.right() + 0.5, body.center().y() - 2, 2, 4), Ink);
    // Clamped so that a reading outside 0 to 100 cannot draw past the body. The fill is red at 15
    // percent or less, unless charging.
    const qreal level = qBound(0, percent, 100) / 100.0;
    p.fillRect(QRectF(body.left() + 2, body.top() + 2, (body.width() - 3.5) * level, body.height() - 3.5),
               percent <= 15 && !charging ? Low : Ink);
    if (!charging)
        return;
    // A dark-edged bolt across the body: it reads over a full or an empty battery.
    QPainterPath bolt;
    const QRectF b = body.adjusted(body.width() * 0.2, -2, -body.width() * 0.2, 2);
    bolt.moveTo(b.left() + b.width() * 0.62, b.top());
    bolt.lineTo(b.left(), b.center().y() + 1);
    bolt.lineTo(b.center().x(), b.center().y() + 1);
    bolt.lineTo(b.left() + b.width() * 0.38, b.bottom());
    bolt.lineTo(b.right(), b.center().y() - 1);
    bolt.lineTo(b.center().x(), b.center().y() - 1);
    bolt.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(QColor(255, 214, 90));
    p.drawPath(bolt);
}

} // namespace

void setSource(Source newSource)
{
    // An empty function removes the source: hasSource() then gives false and current() a default
    // status.
    source() = std::move(newSource);
    refresh();
}

bool hasSource()
{
    return bool(source());
}

PhoneStatus current()
{
    // The first call fetches the stored function, the second runs it.
    return source() ? source()() : PhoneStatus();
}

void refresh()
{
    // Without an application object there are no widgets to redraw, so a source can be installed
    // before it exists.
    if (!qApp)
        return;
    const QList<QWidget *> all = QApplication::allWidgets();
    for (QWidget *w : all) {
        // Headers are found by object name alone; a header widget named otherwise is not redrawn.
        if (w->objectName() == QLatin1String("header"))
            w->update();
    }
}

QRect paint(QPainter &p, const QRect &band, const PhoneStatus &status)
{
    // The glyphs change pen, brush and render hints; the matching restore() gives the caller its
    // painter back as it was.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A band 20 high gives cells of 14 with 3 above them. The floor of 6 keeps the glyphs from
    // vanishing in a very low band.
    const int side = qMax(6, band.height() - 6);
    const int top = band.top() + (band.height() - side) / 2;
    int left = band.left() + 4;
    // Each call uses up its width plus a gap of 4. A state that is off asks for no cell, so later
    // glyphs close up.
    const auto nextCell = [&](int width) {
        const QRectF cell(left, top, width, side);
        left += width + 4;
        return cell;
    };

    if (status.airplane)
        plane(p, nextCell(side));
    else
        signalBars(p, nextCell(side + 2), qBound(0, status.signal, 5));
    if (!status.alertIcon.isNull()) {
        const QRectF cell = nextCell(side);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(cell.toRect(), status.alertIcon);
    }
    if (status.bluetooth)
        bluetoothRune(p, nextCell(side * 2 / 3 + 2));
    if (status.keypadLocked)
        padlock(p, nextCell(side * 3 / 4 + 2));
    if (status.flash)
        lightning(p, nextCell(side * 3 / 4 + 2));

    const int batteryWidth = side + 6;
    const int batteryLeft = band.right() - 4 - batteryWidth;
    battery(p, QRectF(batteryLeft, top, batteryWidth, side), status.battery, status.charging);
    p.restore();
    // left already includes the gap after the last glyph. For a band 240 wide and 20 high at 0,
    // with signal bars only, left is 24 and batteryLeft 215, leaving 187. When the glyphs reach
    // the battery the width is 0, not negative.
    return QRect(left, band.top(), qMax(0, batteryLeft - 4 - left), band.height());
}

} // namespace PhoneStatusBar
