/*
 * Paints the desktop's bars, clock parts and wallpapers in code and hands the finished images to
 * an ArtSink. The draw functions at the end choose the file names and pass the images on without
 * looking at the result, which the sink records. Wallpapers are built back to front at a fixed 240
 * by 320, starting with a fill over the whole picture, because a new QImage holds undefined
 * pixels. Stars and hills come from fixed seeds, so another run gives the same pictures.
 */
#include "DesktopArt.h"

#include "ArtSink.h"
#include "Painting.h"
#include "Palette.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

using namespace Painting;

namespace DesktopArt {

namespace {

// Translucent dock under the icon bar. The rounded panel is inset so that
// icons (30 px, 40 when selected) sit in its middle.
QImage horizontalBase(bool atTop)
{
    // The panel spans x 3..237 and y 3..47, leaving room for the outline and the antialiased edge.
    // The gradient is mirrored by atTop, so the denser end (alpha 150) lies on the outer side of
    // the bar.
    QImage image = canvas(240, 50);
    QPainter p(&image);
    prepare(p);
    const QRectF panel(3, 3, 234, 44);
    QLinearGradient fill(panel.topLeft(), panel.bottomLeft());
    fill.setColorAt(0, withAlpha(Palette::Night, atTop ? 150 : 110));
    fill.setColorAt(1, withAlpha(Palette::Night, atTop ? 110 : 150));
    p.setPen(QPen(withAlpha(Palette::Foam, 55), 1));
    p.setBrush(fill);
    // Plain: a mark under one slot would read as a second cursor.
    p.drawRoundedRect(panel, 16, 16);
    return image;
}

QImage verticalBase(bool atLeft)
{
    QImage image = canvas(60, 270);
    QPainter p(&image);
    prepare(p);
    // Icons sit at x 10..40 (left bar) or 200..230 (right bar, drawn at x 180).
    const QRectF panel(atLeft ? 2 : 12, 3, 46, 264);
    QLinearGradient fill(panel.topLeft(), panel.topRight());
    fill.setColorAt(0, withAlpha(Palette::Night, atLeft ? 150 : 110));
    fill.setColorAt(1, withAlpha(Palette::Night, atLeft ? 110 : 150));
    p.setPen(QPen(withAlpha(Palette::Foam, 55), 1));
    p.setBrush(fill);
    p.drawRoundedRect(panel, 16, 16);
    return image;
}

// Each star takes its position, radius and alpha from one random sequence, so adding or reordering
// a draw moves the stars that follow. A larger count with the same seed and area keeps the earlier
// stars and adds new ones.
void starfield(QPainter &p, quint32 seed, int count, const QRectF &area)
{
    QRandomGenerator random(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(area.left() + random.bounded(area.width()),
                         area.top() + random.bounded(area.height()));
        // Radii run from 0.5 to just under 1.5 and alphas from 40 to 149, since bounded() excludes
        // its upper limit.
        const qreal r = 0.5 + random.bounded(1.0);
        p.setBrush(withAlpha(Palette::Foam, 40 + random.bounded(110)));
        p.drawEllipse(at, r, r);
    }
}

QImage oceanWallpaper()
{
    QImage image(240, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, Palette::Night);
    sky.setColorAt(0.55, Palette::Navy);
    sky.setColorAt(1, Palette::Deep);
    p.fillRect(image.rect(), sky);

    // The glow shares its centre with the moon drawn below, so both must move together. It fades
    // to the same colour at alpha 0, and beyond radius 110 the gradient stays at that last stop,
    // which is why filling the whole picture leaves the rest of the sky unchanged.
    QRadialGradient glow(QPointF(178, 92), 110);
    glow.setColorAt(0, withAlpha(Palette::Aqua, 70));
    glow.setColorAt(1, withAlpha(Palette::Aqua, 0));
    p.fillRect(image.rect(), glow);
    // Stars end at y 170, above the highest wave, whose crest is at 188 - 6 = 182. They come
    // before the moon so that it covers those behind it.
    starfield(p, 7, 45, QRectF(0, 20, 240, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Palette::Foam, 230));
    p.drawEllipse(QPointF(178, 92), 13, 13);
    p.setBrush(withAlpha(Palette::Aqua, 60));
    p.drawEllipse(QPointF(178, 92), 19, 19);

    // Listed from far to near: the bases go down the picture and each later band paints over the
    // lower part of the one before. The first two are translucent and let the sky through.
    struct Band { qreal base, amp, length, phase; QColor colour; };
    const Band bands[] = {
        {188, 6, 210, 0.4, withAlpha(Palette::Teal, 70)},
        {206, 7, 170, 2.1, withAlpha(Palette::Teal, 110)},
        {226, 6, 240, 4.0, mix(Palette::Deep, Palette::Teal, 0.45)},
        {248, 8, 190, 1.2, mix(Palette::Navy, Palette::Teal, 0.30)},
        {272, 6, 150, 3.3, mix(Palette::Night, Palette::Deep, 0.55)},
    };
    for (const Band &band : bands) {
        p.setBrush(band.colour);
        p.drawPath(waveBand(240, band.base, band.amp, band.length, band.phase, 320));
    }
    // Foam lines on two crests.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Palette::Foam, 60), 1.2));
    // The sine is worked out again here from the same base, amplitude, length and phase, so a
    // change to a band moves its foam line too. For bands[1] the line swings between y 199 and
    // 213.
    for (const Band &band : {bands[1], bands[3]}) {
        QPainterPath crest;
        for (qreal x = 0; x <= 240; x += 2) {
            const qreal y = band.base + band.amp * qSin(2 * M_PI * x / band.length + band.phase);
            x == 0 ? crest.moveTo(x, y) : crest.lineTo(x, y);
        }
        p.drawPath(crest);
    }
    return image;
}

// Behind the Ocean theme's dialogs and menus: the wallpaper's deep water
// without its moon, quiet and dark enough for light list text anywhere.
QImage oceanDialogBackground()
{
    QImage image(240, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    prepare(p);
    QLinearGradient water(0, 0, 0, 320);
    water.setColorAt(0, Palette::Night);
    water.setColorAt(0.6, mix(Palette::Night, Palette::Navy, 0.6));
    water.setColorAt(1, mix(Palette::Navy, Palette::Deep, 0.5));
    p.fillRect(image.rect(), water);
    starfield(p, 11, 18, QRectF(0, 20, 240, 90));
    p.setPen(Qt::NoPen);
    const struct { qreal base, amp, length, phase; int alpha; } bands[] = {
        {232, 5, 220, 0.8, 35}, {258, 6, 180, 2.6, 45}, {284, 5, 200, 4.4, 55}};
    // The bands grow more opaque downwards, from 35 to 55, and overlap, so the water gains colour
    // towards the bottom edge.
    for (const auto &band : bands) {
        p.setBrush(withAlpha(Palette::Teal, band.alpha));
        p.drawPath(waveBand(240, band.base, band.amp, band.length, band.phase, 320));
    }
    return image;
}

// Declared early because sunsetWallpaper() uses it before its definition.
QPainterPath ridge(quint32 seed, qreal base, qreal roughness, int steps);

// The second theme's wallpaper: dusk over low hills, warm where the ocean is cool.
QImage sunsetWallpaper()
{
    QImage image(240, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, Palette::Plum);
    sky.setColorAt(0.45, mix(Palette::Plum, Palette::Coral, 0.65));
    sky.setColorAt(0.7, Palette::Sun);
    sky.setColorAt(1, Palette::Coral);
    p.fillRect(image.rect(), sky);
    starfield(p, 11, 25, QRectF(0, 20, 240, 90));

    // The sun's disc reaches y 238, while the first ridge runs between 219 and 237. Painting the
    // hills afterwards therefore makes the sun set behind them.
    QRadialGradient glow(QPointF(120, 214), 120);
    glow.setColorAt(0, withAlpha(Palette::Sun, 150));
    glow.setColorAt(1, withAlpha(Palette::Sun, 0));
    p.fillRect(image.rect(), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Palette::White, 235));
    p.drawEllipse(QPointF(120, 214), 24, 24);

    p.setBrush(mix(Palette::Plum, Palette::Coral, 0.35));
    p.drawPath(ridge(21, 228, 9, 8));
    p.setBrush(mix(Palette::Plum, Palette::Ink, 0.3));
    p.drawPath(ridge(5, 258, 12, 6));
    p.setBrush(Palette::Ink);
    p.drawPath(ridge(9, 288, 7, 10));
    return image;
}

// Builds a closed hill shape: up the left edge, across steps + 1 jittered points, then down to the
// bottom right corner. steps must be at least 1 because it divides x. With steps 8 the points are
// 30 px apart.
QPainterPath ridge(quint32 seed, qreal base, qreal roughness, int steps)
{
    QRandomGenerator random(seed);
    QPainterPath path;
    path.moveTo(0, 320);
    qreal y = base;
    for (int i = 0; i <= steps; ++i) {
        const qreal x = 240.0 * i / steps;
        // bounded(2.0) gives 0 up to but not including 2, so the offset stays within roughness on
        // either side: base 228 and roughness 9 give 219 to 237. It is measured from base, not
        // from the last point, so the line cannot drift away.
        y = base + (random.bounded(2.0) - 1.0) * roughness;
        path.lineTo(x, y);
    }
    path.lineTo(240, 320);
    path.closeSubpath();
    return path;
}

// No alpha channel is needed here, as the picture is saved as JPEG.
QImage aurora()
{
    QImage image(240, 320, QImage::Format_RGB32);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(0x05, 0x0B, 0x1E));
    sky.setColorAt(0.7, QColor(0x0C, 0x21, 0x3A));
    sky.setColorAt(1, QColor(0x10, 0x2E, 0x44));
    p.fillRect(image.rect(), sky);
    starfield(p, 11, 70, QRectF(0, 0, 240, 200));

    // Ribbons: many thin translucent strokes along drifting curves.
    const QColor colours[] = {QColor(0x4F, 0xF0, 0xB0), QColor(0x5F, 0xD4, 0xDF),
                              QColor(0xA0, 0x7C, 0xF5)};
    for (int band = 0; band < 3; ++band) {
        for (int i = 0; i < 26; ++i) {
            QPainterPath curve;
            // Each stroke lies 2.2 px above the last, less than the 2.5 px pen, so neighbours
            // overlap into a continuous ribbon 55 px high.
            const qreal lift = i * 2.2;
            // Starting and ending 10 px outside the picture keeps the stroke ends out of sight.
            for (qreal x = -10; x <= 250; x += 4) {
                const qreal y = 70 + band * 34 - lift
                        + 26 * qSin(x / (70.0 + band * 18) + band * 1.7)
                        + 8 * qSin(x / 23.0 + band);
                x == -10 ? curve.moveTo(x, y) : curve.lineTo(x, y);
            }
            // Alpha falls from 34 to 9, so the ribbon fades upwards. More than 34 strokes would
            // take it to zero and below.
            p.setPen(QPen(withAlpha(colours[band], 34 - i), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawPath(curve);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0E, 0x25, 0x36));
    p.drawPath(ridge(3, 232, 14, 9));
    p.setBrush(QColor(0x08, 0x16, 0x24));
    p.drawPath(ridge(5, 262, 10, 14));
    return image;
}

QImage dunes()
{
    QImage image(240, 320, QImage::Format_RGB32);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(0x3B, 0x2A, 0x6B));
    sky.setColorAt(0.35, QColor(0xE0, 0x6C, 0x7A));
    sky.setColorAt(0.6, QColor(0xFF, 0xB0, 0x6B));
    sky.setColorAt(1, QColor(0xFF, 0xD8, 0x8A));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor(0xFF, 0xF1, 0xC9), 235));
    p.drawEllipse(QPointF(84, 168), 30, 30);
    p.setBrush(withAlpha(QColor(0xFF, 0xF1, 0xC9), 50));
    p.drawEllipse(QPointF(84, 168), 44, 44);

    const QColor sand[] = {QColor(0xE8, 0x93, 0x5A), QColor(0xC9, 0x6B, 0x45),
                           QColor(0x9C, 0x4B, 0x3C), QColor(0x6B, 0x33, 0x35)};
    for (int i = 0; i < 4; ++i) {
        QPainterPath dune;
        dune.moveTo(0, 320);
        // Bases are 188, 218, 248 and 278, so each nearer dune covers the foot of the previous
        // one. The i terms also bend every curve differently: the right end sits 6 px above the
        // base for the first dune and 12 px below it for the last.
        const qreal base = 188 + i * 30;
        dune.lineTo(0, base + 10);
        dune.cubicTo(60 + i * 20, base - 34 + i * 4, 120 - i * 10, base + 26, 240, base - 6 + i * 6);
        dune.lineTo(240, 320);
        dune.closeSubpath();
        p.setBrush(sand[i]);
        p.drawPath(dune);
    }
    return image;
}

QImage peaks()
{
    QImage image(240, 320, QImage::Format_RGB32);
    QPainter p(&image);
    prepare(p);
    // The gradient ends at y 200; below that its last colour continues down to the bottom.
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(0x2A, 0x7F, 0xB8));
    sky.setColorAt(1, QColor(0xBF, 0xE6, 0xEE));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    const QColor layers[] = {QColor(0x8F, 0xB8, 0xD1), QColor(0x5C, 0x8C, 0xB0),
                             QColor(0x34, 0x62, 0x8C), QColor(0x1B, 0x3E, 0x62)};
    // Far to near, one polygon per entry of layers. Each ends in the two bottom corners so that
    // the area under its outline is filled.
    const QPolygonF ridges[] = {
        {QPointF(0, 170), QPointF(40, 120), QPointF(78, 150), QPointF(130, 92), QPointF(186, 146),
         QPointF(240, 110), QPointF(240, 320), QPointF(0, 320)},
        {QPointF(0, 190), QPointF(54, 140), QPointF(100, 176), QPointF(150, 132), QPointF(210, 180),
         QPointF(240, 164), QPointF(240, 320), QPointF(0, 320)},
        {QPointF(0, 214), QPointF(30, 196), QPointF(88, 222), QPointF(170, 184), QPointF(240, 216),
         QPointF(240, 320), QPointF(0, 320)},
        {QPointF(0, 236), QPointF(70, 226), QPointF(140, 240), QPointF(240, 230), QPointF(240, 320),
         QPointF(0, 320)},
    };
    for (int i = 0; i < 4; ++i) {
        p.setBrush(layers[i]);
        p.drawPolygon(ridges[i]);
    }
    // Snow on the far peak.
    p.setBrush(QColor(0xF2, 0xF8, 0xFB));
    // The first point is the summit of ridges[0] and the outer ones lie close to its slopes, so
    // the cap has to be moved along with that peak.
    p.drawPolygon(QPolygonF({QPointF(130, 92), QPointF(116, 108), QPointF(126, 106), QPointF(132, 112),
                             QPointF(140, 104), QPointF(148, 108)}));
    // Lake with a band of reflected sky.
    QLinearGradient lake(0, 250, 0, 320);
    lake.setColorAt(0, QColor(0x5F, 0xA9, 0xC9));
    lake.setColorAt(1, QColor(0x1F, 0x4F, 0x78));
    p.setBrush(lake);
    p.drawRect(QRectF(0, 252, 240, 68));
    p.setBrush(withAlpha(Qt::white, 60));
    // The glints cycle through y 262, 276 and 290 and alternate between 26 and 18 px wide.
    for (int i = 0; i < 5; ++i)
        p.drawRoundedRect(QRectF(30 + i * 37, 262 + (i % 3) * 14, 26 - (i % 2) * 8, 2), 1, 1);
    return image;
}

} // namespace

// The blade extends length above the pivot and tail below it. The picture is sized symmetrically
// around the pivot, so the shorter tail side holds empty space that must not be cropped.
QImage hand(int length, int tail, qreal thickness, const QColor &colour, const QColor &cap,
            qreal capRadius)
{
    // Doubling a rounded half keeps both sizes even and the pivot on a whole pixel. The hour hand,
    // thickness 6 and cap radius 4, gives 2 * ceil(8 / 2 + 1) = 10 wide and 2 * (26 + 2) = 56
    // high.
    const int width = 2 * qCeil(qMax(thickness, 2 * capRadius) / 2 + 1);
    const int height = 2 * (qMax(length, tail) + 2);
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    const QPointF pivot(width / 2.0, height / 2.0);
    // Tapered towards the tip.
    QPainterPath blade;
    const qreal half = thickness / 2;
    const qreal tip = half * 0.5;
    blade.moveTo(pivot.x() - half, pivot.y() + tail);
    blade.lineTo(pivot.x() - tip, pivot.y() - length + tip);
    // A quadratic curve passes halfway between its control point and the middle of its ends. With
    // those at tip above and tip below the nominal end, the rounded point lands at exactly length.
    blade.quadTo(pivot.x(), pivot.y() - length - tip, pivot.x() + tip, pivot.y() - length + tip);
    blade.lineTo(pivot.x() + half, pivot.y() + tail);
    blade.quadTo(pivot.x(), pivot.y() + tail + half, pivot.x() - half, pivot.y() + tail);
    blade.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(blade);
    p.setBrush(cap);
    p.drawEllipse(pivot, capRadius, capRadius);
    return image;
}

QImage clockFace(int size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    const QPointF c(size / 2.0, size / 2.0);
    // The 1.5 px margin holds half of the 2 px rim plus its soft edge. At size 100 the radius is
    // 48.5.
    const qreal r = size / 2.0 - 1.5;
    // The lighter centre of the gradient is shifted up and left, as if lit from there.
    QRadialGradient disc(c - QPointF(r * 0.3, r * 0.4), r * 1.4);
    disc.setColorAt(0, withAlpha(Palette::Deep, 215));
    disc.setColorAt(1, withAlpha(Palette::Night, 225));
    p.setBrush(disc);
    p.setPen(QPen(withAlpha(Palette::Aqua, 210), 2));
    p.drawEllipse(c, r, r);
    for (int i = 0; i < 60; ++i) {
        // Six degrees per minute, clockwise from 12: y grows downwards, hence the minus on the
        // cosine. i = 0 points up and i = 15 points right.
        const qreal a = i * M_PI / 30;
        const QPointF dir(qSin(a), -qCos(a));
        if (i % 5 == 0) {
            const bool major = i % 15 == 0;
            p.setPen(QPen(major ? Palette::White : Palette::Mist, major ? 3 : 2, Qt::SolidLine,
                          Qt::RoundCap));
            // Hour marks start 6 px inside the rim and run inwards for 5 px, or 8 px at 12, 3, 6
            // and 9. At size 100 the long ones span radius 42.5 to 34.5, beyond the 26 px hour
            // hand.
            p.drawLine(c + dir * (r - 6), c + dir * (r - (major ? 14 : 11)));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(Palette::Mist, 140));
            p.drawEllipse(c + dir * (r - 6), 0.8, 0.8);
        }
    }
    return image;
}

void drawDesktop(ArtSink &sink)
{
    sink.savePng(QStringLiteral("null.png"), canvas(1, 1));
    sink.savePng(QStringLiteral("base/up.png"), horizontalBase(true));
    sink.savePng(QStringLiteral("base/down.png"), horizontalBase(false));
    sink.savePng(QStringLiteral("base/left.png"), verticalBase(true));
    sink.savePng(QStringLiteral("base/right.png"), verticalBase(false));
    // Sized for the 100 px standard face.
    sink.savePng(QStringLiteral("hhand.png"), hand(26, 7, 6, Palette::White, Palette::White, 4));
    sink.savePng(QStringLiteral("mhand.png"), hand(38, 9, 4, Palette::Foam, Palette::Coral, 3.5));
}

// themeDir is taken relative to the sink's root, without a trailing slash.
void drawTheme(ArtSink &sink, const QString &themeDir)
{
    sink.savePng(themeDir + QLatin1String("/wallpaper.png"), oceanWallpaper());
    sink.savePng(themeDir + QLatin1String("/dialog_background.png"), oceanDialogBackground());
    sink.savePng(themeDir + QLatin1String("/analog_clock_face.png"), clockFace(100));
}

void drawSunsetTheme(ArtSink &sink, const QString &themeDir)
{
    // Unlike drawTheme(), no dialog background is written for this theme.
    sink.savePng(themeDir + QLatin1String("/wallpaper.png"), sunsetWallpaper());
    sink.savePng(themeDir + QLatin1String("/analog_clock_face.png"), clockFace(100));
}

void drawWallChanger(ArtSink &sink, const QString &imagesDir)
{
    sink.saveJpeg(imagesDir + QLatin1String("/Aurora.jpg"), aurora());
    sink.saveJpeg(imagesDir + QLatin1String("/Dunes.jpg"), dunes());
    sink.saveJpeg(imagesDir + QLatin1String("/Peaks.jpg"), peaks());
}

} // namespace DesktopArt
