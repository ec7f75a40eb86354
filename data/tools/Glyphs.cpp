/*
 * Turns a pictogram id into vector shapes on a QPainter. drawGlyph maps a 100 x 100 design square
 * onto the caller's box, wraps the painter and the two colours in a Pen, and its switch then
 * issues the shapes, inline or through helpers such as handset and bell that more than one glyph
 * uses. Nothing is erased: a hole is painted in the cut colour over earlier ink, so the order of
 * calls within a case decides what shows. All shapes share the painter's state, and nested save
 * and restore pairs keep local shifts and clips from reaching later ones.
 */
#include "Glyphs.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace {

// Drawing state for one glyph in design units.
struct Pen
{
    // Held by reference, so a transform or clip set on the painter after the Pen is built still
    // applies to its later calls. CallIn and MissedCall rely on this to shrink the handset.
    QPainter &p;
    QColor ink;
    QColor cut;

    // Sets both pen and brush, as line does, so neither depends on what an earlier shape left
    // behind. QPainterPath fills by the odd-even rule by default: where two subpaths of one path
    // overlap, a hole appears, so overlapping parts must be united or filled separately.
    void fill(const QPainterPath &path, const QColor &c) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(path);
    }
    void fill(const QPainterPath &path) const { fill(path, ink); }
    // The width is in design units and scales with the box: 6 becomes 2.4 px in a 40 px box. Round
    // caps reach half the width beyond each end point.
    void line(const QPainterPath &path, qreal width, const QColor &c) const
    {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    void line(const QPainterPath &path, qreal width) const { line(path, width, ink); }
    void seg(QPointF a, QPointF b, qreal width, const QColor &c) const
    {
        QPainterPath path(a);
        path.lineTo(b);
        line(path, width, c);
    }
    void seg(QPointF a, QPointF b, qreal width) const { seg(a, b, width, ink); }
    void dot(QPointF c, qreal r, const QColor &colour) const
    {
        QPainterPath path;
        path.addEllipse(c, r, r);
        fill(path, colour);
    }
    void dot(QPointF c, qreal r) const { dot(c, r, ink); }
    void round(const QRectF &r, qreal radius, const QColor &c) const
    {
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        fill(path, c);
    }
    void round(const QRectF &r, qreal radius) const { round(r, radius, ink); }
    void poly(const QPolygonF &polygon, const QColor &c) const
    {
        QPainterPath path;
        path.addPolygon(polygon);
        path.closeSubpath();
        fill(path, c);
    }
    void poly(const QPolygonF &polygon) const { poly(polygon, ink); }
};

// A handset lying along the diagonal, earpiece top left.
void handset(const Pen &g)
{
    // Runs down the inner side of the grip to the mouthpiece, then back along the outer curve. The
    // anchor points stay within 14 to 86 on both axes; the shifts and scales in CallIn and
    // MissedCall depend on that extent.
    QPainterPath path;
    path.moveTo(30, 14);
    path.cubicTo(36, 12, 42, 26, 44, 32);
    path.cubicTo(45, 37, 38, 40, 36, 43);
    path.cubicTo(40, 52, 48, 60, 57, 64);
    path.cubicTo(60, 62, 63, 55, 68, 56);
    path.cubicTo(74, 58, 88, 64, 86, 70);
    path.cubicTo(84, 78, 78, 86, 68, 86);
    path.cubicTo(40, 84, 16, 60, 14, 32);
    path.cubicTo(14, 22, 22, 16, 30, 14);
    path.closeSubpath();
    g.fill(path);
}

void bell(const Pen &g)
{
    QPainterPath path;
    path.moveTo(20, 72);
    path.lineTo(80, 72);
    path.cubicTo(72, 64, 71, 54, 71, 44);
    path.cubicTo(71, 30, 62, 21, 50, 21);
    path.cubicTo(38, 21, 29, 30, 29, 44);
    path.cubicTo(29, 54, 28, 64, 20, 72);
    path.closeSubpath();
    g.fill(path);
    // The clapper spans y 72 to 88, so it just touches the rim at 72. The knob below spans 12 to
    // 22 and overlaps the dome's top at 21, leaving no gap.
    g.dot(QPointF(50, 80), 8);
    g.dot(QPointF(50, 17), 5);
}

void vibrate(const Pen &g)
{
    g.round(QRectF(34, 16, 32, 68), 8);
    g.round(QRectF(40, 24, 20, 46), 3, g.cut);
    // Two pairs of bars mirrored about x = 50, the outer pair shorter, suggest shaking to both
    // sides.
    for (const qreal x : {22.0, 78.0})
        g.seg(QPointF(x, 34), QPointF(x, 66), 6);
    for (const qreal x : {10.0, 90.0})
        g.seg(QPointF(x, 42), QPointF(x, 58), 6);
}

// Fills the triangle, then strokes the same outline; the round joins soften the corners. The
// stroke adds 3 units on every side, so a tip given at x = 22 reaches 19. Leave room for that when
// choosing points near the box edge.
void triangle(const Pen &g, QPointF a, QPointF b, QPointF c)
{
    // A triangle with softened corners.
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    g.fill(path);
    g.line(path, 6);
}

void folder(const Pen &g)
{
    QPainterPath tab;
    tab.moveTo(12, 30);
    tab.cubicTo(12, 25, 15, 22, 20, 22);
    tab.lineTo(38, 22);
    tab.cubicTo(42, 22, 44, 24, 46, 27);
    tab.lineTo(50, 32);
    tab.lineTo(80, 32);
    tab.cubicTo(85, 32, 88, 35, 88, 40);
    tab.lineTo(88, 72);
    tab.cubicTo(88, 77, 85, 80, 80, 80);
    tab.lineTo(20, 80);
    tab.cubicTo(15, 80, 12, 77, 12, 72);
    tab.closeSubpath();
    g.fill(tab);
    g.seg(QPointF(16, 40), QPointF(84, 40), 3, g.cut);
}

void gear(const Pen &g)
{
    QPainterPath body;
    body.addEllipse(QPointF(50, 50), 27, 27);
    // Each tooth is modelled pointing up from the origin, covering radius 20 to 40, then turned by
    // a multiple of 45 degrees and moved to the centre. It sinks 7 units into the body of radius
    // 27. United is needed here, as plain adding would turn those overlaps into holes.
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-8, -40, 16, 20), 3, 3);
        QTransform t;
        t.translate(50, 50);
        t.rotate(i * 45);
        body = body.united(t.map(tooth));
    }
    g.fill(body);
    g.dot(QPointF(50, 50), 11, g.cut);
}

} // namespace

// Draws in design units after moving the origin to the box corner and scaling, so a box that is
// not square stretches the glyph. The cut colour is opaque paint, not transparency: it must match
// what lies beneath, or the holes show as patches. The outer save and restore hand the painter
// back with the caller's pen, brush and transform.
void drawGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &ink,
               const QColor &cut)
{
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / 100.0, box.height() / 100.0);
    const Pen g{painter, ink, cut};

    switch (glyph) {
    case Glyph::Phone:
        handset(g);
        break;
    case Glyph::Message: {
        QPainterPath path;
        path.addRoundedRect(QRectF(12, 18, 76, 52), 18, 18);
        QPainterPath tail;
        tail.addPolygon(QPolygonF({QPointF(24, 62), QPointF(20, 86), QPointF(46, 66)}));
        // The tail overlaps the bubble between y 62 and 70. Uniting the two keeps that strip
        // solid.
        g.fill(path.united(tail));
        for (const qreal x : {34.0, 50.0, 66.0})
            g.dot(QPointF(x, 44), 5.5, cut);
        break;
    }
    case Glyph::Envelope: {
        g.round(QRectF(12, 24, 76, 54), 8);
        QPainterPath v(QPointF(16, 30));
        v.lineTo(50, 56);
        v.lineTo(84, 30);
        g.line(v, 6, cut);
        break;
    }
    case Glyph::Person: {
        g.dot(QPointF(50, 34), 16);
        QPainterPath body;
        body.moveTo(18, 88);
        body.cubicTo(18, 64, 32, 56, 50, 56);
        body.cubicTo(68, 56, 82, 64, 82, 88);
        body.closeSubpath();
        g.fill(body);
        break;
    }
    case Glyph::Camera:
        g.round(QRectF(12, 30, 76, 52), 10);
        g.round(QRectF(34, 20, 32, 16), 5);
        // Lens from the outside in: a cut disc of radius 17, then ink of radius 10, which leaves a
        // ring 7 units wide.
        g.dot(QPointF(50, 56), 17, cut);
        g.dot(QPointF(50, 56), 10);
        g.dot(QPointF(76, 40), 4, cut);
        break;
    case Glyph::Note: {
        QPainterPath beam;
        beam.addPolygon(QPolygonF({QPointF(36, 28), QPointF(80, 16), QPointF(80, 30),
                                   QPointF(36, 42)}));
        g.fill(beam);
        g.seg(QPointF(39, 34), QPointF(39, 72), 7);
        g.seg(QPointF(77, 24), QPointF(77, 62), 7);
        QPainterPath heads;
        heads.addEllipse(QPointF(29, 73), 13, 10);
        heads.addEllipse(QPointF(67, 63), 13, 10);
        g.fill(heads);
        break;
    }
    case Glyph::Globe: {
        QPainterPath disc;
        disc.addEllipse(QPointF(50, 50), 36, 36);
        g.fill(disc);
        // The clip trims the grid lines to the disc: the equator runs from 10 to 90 while the disc
        // covers only 14 to 86. setClipPath replaces the clip in force, so this inner save and
        // restore must surround it.
        painter.save();
        painter.setClipPath(disc);
        QPainterPath meridian;
        meridian.addEllipse(QPointF(50, 50), 15, 36);
        g.line(meridian, 5, cut);
        g.seg(QPointF(10, 50), QPointF(90, 50), 5, cut);
        g.seg(QPointF(18, 32), QPointF(82, 32), 4, cut);
        g.seg(QPointF(18, 68), QPointF(82, 68), 4, cut);
        painter.restore();
        break;
    }
    case Glyph::Calendar:
        g.round(QRectF(14, 20, 72, 66), 10);
        g.round(QRectF(20, 38, 60, 42), 4, cut);
        g.seg(QPointF(34, 14), QPointF(34, 26), 7);
        g.seg(QPointF(66, 14), QPointF(66, 26), 7);
        // Day cells start at x 27, 44 and 61 and at y 45 and 62. The last one ends at 72, 72,
        // inside the page, which reaches 80.
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c)
                g.round(QRectF(27 + c * 17, 45 + r * 17, 11, 10), 2);
        }
        break;
    case Glyph::Alarm: {
        QPainterPath leftBell;
        leftBell.moveTo(12, 34);
        // Qt measures arc angles anticlockwise from three o'clock, so this runs clockwise from 200
        // to 50 degrees. The right bell mirrors it, from -20 up to 130. Both bells come before the
        // clock disc, which covers their inner edges.
        leftBell.arcTo(QRectF(10, 12, 30, 30), 200, -150);
        leftBell.closeSubpath();
        g.fill(leftBell);
        QPainterPath rightBell;
        rightBell.moveTo(88, 34);
        rightBell.arcTo(QRectF(60, 12, 30, 30), -20, 150);
        rightBell.closeSubpath();
        g.fill(rightBell);
        g.seg(QPointF(30, 80), QPointF(22, 90), 7);
        g.seg(QPointF(70, 80), QPointF(78, 90), 7);
        g.dot(QPointF(50, 54), 32);
        g.dot(QPointF(50, 54), 24, cut);
        g.seg(QPointF(50, 54), QPointF(50, 38), 6);
        g.seg(QPointF(50, 54), QPointF(62, 62), 6);
        break;
    }
    case Glyph::Notepad:
        g.round(QRectF(22, 16, 56, 70), 8);
        for (const qreal y : {38.0, 52.0, 66.0})
            g.seg(QPointF(32, y), QPointF(68, y), 5, cut);
        // The binding shows only above the page's top edge at 16, since the rest of each stroke is
        // ink on ink.
        for (const qreal x : {36.0, 50.0, 64.0})
            g.seg(QPointF(x, 10), QPointF(x, 22), 5);
        break;
    case Glyph::Gear:
        gear(g);
        break;
    case Glyph::Folder:
        folder(g);
        break;
    case Glyph::Calculator:
        g.round(QRectF(22, 12, 56, 76), 9);
        g.round(QRectF(30, 20, 40, 16), 3, cut);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                g.round(QRectF(30 + c * 14, 44 + r * 13, 10, 9), 2, cut);
        }
        break;
    case Glyph::Recent: {
        QPainterPath arc;
        // arcMoveTo starts the path on the arc itself; without it arcTo would first draw a line
        // from the origin. The sweep goes clockwise from 160 degrees and leaves a 60 degree gap at
        // the left. The arrowhead covers the starting end, near (18, 38), and points down into the
        // gap.
        arc.arcMoveTo(QRectF(16, 16, 68, 68), 160);
        arc.arcTo(QRectF(16, 16, 68, 68), 160, -300);
        g.line(arc, 8);
        g.poly(QPolygonF({QPointF(6, 40), QPointF(28, 40), QPointF(17, 58)}));
        g.seg(QPointF(50, 50), QPointF(50, 32), 7);
        g.seg(QPointF(50, 50), QPointF(63, 58), 7);
        break;
    }
    case Glyph::Play:
        triangle(g, QPointF(34, 22), QPointF(34, 78), QPointF(80, 50));
        break;
    case Glyph::Prev:
        // Prev and Next are mirror images about x = 50: the bar at 18 to 29 here lies at 71 to 82
        // there. Change them together.
        g.round(QRectF(18, 24, 11, 52), 4);
        triangle(g, QPointF(80, 24), QPointF(80, 76), QPointF(38, 50));
        break;
    case Glyph::Next:
        g.round(QRectF(71, 24, 11, 52), 4);
        triangle(g, QPointF(20, 24), QPointF(20, 76), QPointF(62, 50));
        break;
    case Glyph::Lock: {
        QPainterPath shackle;
        shackle.moveTo(34, 48);
        shackle.lineTo(34, 34);
        // Half a turn over the top, from the left leg to the right. The legs end at 48, below the
        // body's top at 44, so the body drawn next hides their round caps.
        shackle.arcTo(QRectF(34, 16, 32, 32), 180, -180);
        shackle.lineTo(66, 48);
        g.line(shackle, 9);
        g.round(QRectF(22, 44, 56, 44), 9);
        g.dot(QPointF(50, 62), 7, cut);
        g.seg(QPointF(50, 62), QPointF(50, 76), 6, cut);
        break;
    }
    case Glyph::Signal:
        for (int i = 0; i < 4; ++i) {
            // Heights are 18, 36, 54 and 72. Subtracting from 84 puts all the bars on one
            // baseline, and the tallest starts at y 12.
            const qreal h = 18 + i * 18;
            g.round(QRectF(14 + i * 19, 84 - h, 13, h), 3);
        }
        break;
    case Glyph::Bluetooth: {
        // One unbroken stroke: it crosses the stem, turns at the foot, climbs to the top and
        // crosses back.
        QPainterPath rune(QPointF(30, 32));
        rune.lineTo(68, 66);
        rune.lineTo(50, 84);
        rune.lineTo(50, 16);
        rune.lineTo(68, 34);
        rune.lineTo(30, 68);
        g.line(rune, 8);
        break;
    }
    case Glyph::Bell:
        bell(g);
        break;
    case Glyph::Vibrate:
        vibrate(g);
        break;
    case Glyph::Silent:
        bell(g);
        // The wide cut stroke must come between the bell and the ink slash. It leaves a gap of 4.5
        // units on either side, (16 - 7) / 2, without which the slash would melt into the bell.
        g.seg(QPointF(16, 14), QPointF(84, 88), 16, cut);
        g.seg(QPointF(16, 14), QPointF(84, 88), 7);
        break;
    case Glyph::Check: {
        QPainterPath tick(QPointF(24, 52));
        tick.lineTo(42, 70);
        tick.lineTo(78, 32);
        g.line(tick, 12);
        break;
    }
    case Glyph::Exclaim:
        g.seg(QPointF(50, 22), QPointF(50, 56), 13);
        g.dot(QPointF(50, 76), 7.5);
        break;
    case Glyph::Question: {
        QPainterPath hook;
        hook.moveTo(31, 36);
        // Sweeps clockwise from the left over the top to -35 degrees, at the lower right; the
        // quadratic curve then bends back to the centre line above the dot.
        hook.arcTo(QRectF(31, 16, 38, 36), 180, -215);
        hook.quadTo(QPointF(50, 50), QPointF(50, 60));
        g.line(hook, 12);
        g.dot(QPointF(50, 80), 7.5);
        break;
    }
    case Glyph::CallIn:
        // Translate comes before scale, so the shift of 8 is in full design units: a point (x, y)
        // lands at (0.85x, 8 + 0.85y). Restoring before the arrow keeps that at full size.
        painter.save();
        painter.translate(0, 8);
        painter.scale(0.85, 0.85);
        handset(g);
        painter.restore();
        g.seg(QPointF(86, 14), QPointF(60, 40), 7);
        g.poly(QPolygonF({QPointF(54, 24), QPointF(54, 46), QPointF(76, 46)}));
        break;
    case Glyph::MissedCall: {
        painter.save();
        // The handset's 14 to 86 extent lands at 24 to 76 across and 44 to 96 down, clear of the
        // zigzag, which turns at y 36.
        painter.translate(14, 34);
        painter.scale(0.72, 0.72);
        handset(g);
        painter.restore();
        QPainterPath zig(QPointF(20, 14));
        zig.lineTo(42, 36);
        zig.lineTo(70, 10);
        g.line(zig, 7);
        g.poly(QPolygonF({QPointF(84, 4), QPointF(82, 26), QPointF(62, 8)}));
        break;
    }
    case Glyph::Back: {
        QPainterPath arrow(QPointF(78, 76));
        arrow.lineTo(78, 56);
        arrow.cubicTo(78, 46, 72, 42, 62, 42);
        arrow.lineTo(30, 42);
        g.line(arrow, 10);
        triangle(g, QPointF(36, 22), QPointF(36, 62), QPointF(14, 42));
        break;
    }
    case Glyph::Reorder:
        triangle(g, QPointF(50, 12), QPointF(28, 38), QPointF(72, 38));
        triangle(g, QPointF(50, 88), QPointF(28, 62), QPointF(72, 62));
        // The bar runs from 34 to 66 and overlaps the triangle bases at 38 and 62, joining them
        // into one double arrow.
        g.round(QRectF(44, 34, 12, 32), 3);
        break;
    case Glyph::Document: {
        QPainterPath page(QPointF(24, 12));
        page.lineTo(60, 12);
        page.lineTo(78, 30);
        page.lineTo(78, 88);
        page.lineTo(24, 88);
        page.closeSubpath();
        g.fill(page);
        // The folded corner is cut colour on the page, beside the slanted edge from (60, 12) to
        // (78, 30).
        g.poly(QPolygonF({QPointF(58, 14), QPointF(58, 32), QPointF(76, 32)}), cut);
        for (const qreal y : {48.0, 60.0, 72.0})
            g.seg(QPointF(34, y), QPointF(68, y), 5, cut);
        break;
    }
    case Glyph::Gamepad: {
        QPainterPath pad;
        pad.addRoundedRect(QRectF(8, 30, 84, 44), 22, 22);
        g.fill(pad);
        // Both bars of the cross are centred on (31, 51.5). Move one and the other must follow.
        g.round(QRectF(21, 48, 20, 7), 2, cut);
        g.round(QRectF(27.5, 41.5, 7, 20), 2, cut);
        g.dot(QPointF(66, 46), 5, cut);
        g.dot(QPointF(76, 56), 5, cut);
        break;
    }
    case Glyph::Snake: {
        QPainterPath body(QPointF(18, 80));
        body.cubicTo(40, 84, 44, 66, 50, 56);
        body.cubicTo(56, 44, 34, 40, 40, 28);
        body.cubicTo(44, 20, 58, 18, 68, 24);
        g.line(body, 13);
        g.dot(QPointF(72, 26), 10);
        g.dot(QPointF(75, 23), 2.6, cut);
        break;
    }
    case Glyph::Sudoku:
        g.round(QRectF(14, 14, 72, 72), 8);
        for (int i = 1; i < 3; ++i) {
            // Grid lines fall at 38 and 62, dividing the 72 unit board into cells of 24. The dots
            // below sit at the centres of the diagonal cells: 26, 50 and 74.
            const qreal at = 14 + i * 24;
            g.seg(QPointF(at, 18), QPointF(at, 82), 3.5, cut);
            g.seg(QPointF(18, at), QPointF(82, at), 3.5, cut);
        }
        g.dot(QPointF(26, 26), 5, cut);
        g.dot(QPointF(50, 50), 5, cut);
        g.dot(QPointF(74, 74), 5, cut);
        break;
    case Glyph::Wrench:
        g.seg(QPointF(24, 78), QPointF(58, 44), 15);
        g.dot(QPointF(64, 36), 20);
        g.round(QRectF(62, 10, 18, 24), 4, cut);
        // Moving the origin to the head's centre makes the turn pivot there. The slot is laid out
        // pointing straight up, and 45 degrees clockwise aims it up and right, away from the
        // handle.
        painter.save();
        painter.translate(64, 36);
        painter.rotate(45);
        g.round(QRectF(-6, -30, 12, 26), 3, cut);
        painter.restore();
        break;
    case Glyph::MediaPlayer: {
        QPainterPath ring;
        ring.addEllipse(QPointF(50, 50), 34, 34);
        g.line(ring, 8);
        triangle(g, QPointF(42, 34), QPointF(42, 66), QPointF(68, 50));
        break;
    }
    case Glyph::Equalizer: {
        const qreal heights[] = {30, 56, 42, 66, 24};
        for (int i = 0; i < 5; ++i)
            g.round(QRectF(15 + i * 15, 84 - heights[i], 10, heights[i]), 4);
        break;
    }
    case Glyph::Star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Even points take the outer radius 38, odd ones the inner 17, in steps of 36 degrees
            // starting straight up. The centre is at 53 because the tips reach from 15 down to
            // about 84, which leaves the star roughly centred in the box.
            const qreal r = (i % 2) ? 17 : 38;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(50 + r * qCos(a), 53 + r * qSin(a));
        }
        QPainterPath path;
        path.addPolygon(star);
        path.closeSubpath();
        g.fill(path);
        g.line(path, 5);
        break;
    }
    case Glyph::ArrowLeft:
        triangle(g, QPointF(72, 14), QPointF(72, 86), QPointF(22, 50));
        break;
    case Glyph::ArrowRight:
        triangle(g, QPointF(28, 14), QPointF(28, 86), QPointF(78, 50));
        break;
    case Glyph::ArrowUp:
        triangle(g, QPointF(14, 72), QPointF(86, 72), QPointF(50, 22));
        break;
    case Glyph::ArrowDown:
        triangle(g, QPointF(14, 28), QPointF(86, 28), QPointF(50, 78));
        break;
    }
    painter.restore();
}
