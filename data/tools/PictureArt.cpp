/*
 * Paints three still pictures and a looping night scene, all 240 x 320, and passes them to the
 * sink. The stills are built back to front, with opaque layers hiding the edges of those beneath.
 * The animation calls one frame function repeatedly; whatever must stand still or loop smoothly
 * depends on how that function uses the frame number. Two stills are also scaled down as
 * thumbnails.
 */
#include "PictureArt.h"

#include "ArtSink.h"
#include "GifWriter.h"
#include "Painting.h"
#include "Palette.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

using namespace Painting;

namespace PictureArt {

namespace {

constexpr int Width = 240;
constexpr int Height = 320;
constexpr int LighthouseFrames = 12;

QImage harbour()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, 210);
    sky.setColorAt(0, QColor(0x2B, 0x2F, 0x6B));
    sky.setColorAt(0.55, QColor(0xC8, 0x5F, 0x7E));
    sky.setColorAt(1, QColor(0xFF, 0xB3, 0x6E));
    p.fillRect(QRect(0, 0, Width, 210), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Palette::Sun, 220));
    p.drawEllipse(QPointF(170, 196), 26, 26);

    QLinearGradient water(0, 206, 0, Height);
    water.setColorAt(0, QColor(0xD9, 0x7A, 0x6A));
    water.setColorAt(1, QColor(0x24, 0x2A, 0x55));
    // Painted after the sun, which reaches down to y = 222, so the water hides everything below
    // 206 and the sun appears to be setting.
    p.fillRect(QRect(0, 206, Width, Height - 206), water);
    p.setBrush(withAlpha(Palette::Sun, 120));
    // Each streak starts 3 px further left and is 6 px wider than the one above, which keeps them
    // all centred on x = 170, below the sun.
    for (int i = 0; i < 7; ++i)
        p.drawRoundedRect(QRectF(150 - i * 3, 214 + i * 11, 40 + i * 6, 2.5), 1, 1);

    // Quay and moored boats in silhouette.
    const QColor shade(0x1A, 0x16, 0x30);
    p.setBrush(shade);
    p.drawRect(QRectF(0, 200, 86, 10));
    // Heights cycle through 16, 26 and 36 px. The top moves up by the same amount, so every block
    // ends at y = 202, just inside the quay.
    for (int i = 0; i < 6; ++i)
        p.drawRect(QRectF(6 + i * 14, 186 - (i % 3) * 10, 10, 16 + (i % 3) * 10));
    for (int b = 0; b < 2; ++b) {
        // The boats start at (40, 246) and (132, 268); the second is lower and so looks nearer.
        const qreal x = 40 + b * 92;
        const qreal y = 246 + b * 22;
        QPainterPath hull;
        hull.moveTo(x, y);
        hull.lineTo(x + 56, y);
        hull.lineTo(x + 46, y + 12);
        hull.lineTo(x + 8, y + 12);
        hull.closeSubpath();
        p.drawPath(hull);
        p.setPen(QPen(shade, 2));
        p.drawLine(QPointF(x + 26, y), QPointF(x + 26, y - 62));
        // The pen was only for the mast. Without this reset the sail and the next hull would get
        // an outline.
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(x + 28, y - 58), QPointF(x + 28, y - 6),
                                 QPointF(x + 52, y - 6)}));
    }
    return image;
}

QImage meadow()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(0x3C, 0x8D, 0xD8));
    sky.setColorAt(1, QColor(0xC9, 0xEA, 0xF7));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 210));
    for (const QPointF &c : {QPointF(60, 64), QPointF(170, 40)}) {
        p.drawEllipse(c, 26, 12);
        p.drawEllipse(c + QPointF(18, -8), 18, 12);
        p.drawEllipse(c + QPointF(-20, 2), 14, 9);
    }
    const QColor greens[] = {QColor(0x8C, 0xC8, 0x5A), QColor(0x5F, 0xAE, 0x4A),
                             QColor(0x3B, 0x8A, 0x3E), QColor(0x24, 0x63, 0x32)};
    // The hills go from far to near, with bases at 170, 206, 242 and 278. Each shape is closed
    // along the bottom edge, so a nearer hill covers the lower part of those behind it.
    for (int i = 0; i < 4; ++i) {
        QPainterPath hill;
        const qreal base = 170 + i * 36;
        hill.moveTo(0, Height);
        hill.lineTo(0, base + 12);
        hill.cubicTo(70 - i * 8, base - 30, 150 + i * 6, base + 30, Width, base - 8);
        hill.lineTo(Width, Height);
        hill.closeSubpath();
        p.setBrush(greens[i]);
        p.drawPath(hill);
    }
    // The fixed seed gives the same number sequence on each run, so the flowers do not move when
    // the art is drawn again.
    QRandomGenerator random(21);
    const QColor petals[] = {Palette::Sun, Palette::Coral, Palette::White, Palette::Pink};
    for (int i = 0; i < 70; ++i) {
        const QPointF at(random.bounded(double(Width)), 250 + random.bounded(68.0));
        p.setBrush(petals[i % 4]);
        p.drawEllipse(at, 2.2, 2.2);
    }
    return image;
}

// Lower-case name: listed after the upper-case ones.
QImage beach()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, 150);
    sky.setColorAt(0, QColor(0x7F, 0xD3, 0xF0));
    sky.setColorAt(1, QColor(0xE6, 0xF7, 0xFB));
    p.fillRect(QRect(0, 0, Width, 150), sky);
    QLinearGradient sea(0, 150, 0, 220);
    sea.setColorAt(0, QColor(0x1C, 0x8F, 0xB8));
    sea.setColorAt(1, QColor(0x4C, 0xC9, 0xD0));
    p.fillRect(QRect(0, 150, Width, 80), sea);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF2, 0xDD, 0xA8));
    // The sand's edge swings between y = 213 and 223 and so hides the straight lower end of the
    // sea at 230. It is also what fills the image from there to the bottom.
    p.drawPath(waveBand(Width, 218, 5, 160, 0.8, Height));
    p.setBrush(withAlpha(Palette::White, 200));
    // Wavelength and phase match the sand, so the foam follows the shore. Its lower edge is flat
    // at 218: it is 8 px thick where the sand rises highest and thins to nothing where it dips
    // lowest.
    p.drawPath(waveBand(Width, 214, 4, 160, 0.8, 218));
    // A parasol.
    p.setBrush(QColor(0x6B, 0x4A, 0x2E));
    p.drawRect(QRectF(150, 230, 3, 52));
    QPainterPath canopy;
    canopy.moveTo(118, 236);
    canopy.quadTo(151, 196, 186, 236);
    canopy.closeSubpath();
    p.setBrush(Palette::Coral);
    // Drawn after the pole to cover its top, which starts at y = 230, above the canopy's lower
    // edge at 236.
    p.drawPath(canopy);
    p.setBrush(withAlpha(Palette::Sun, 240));
    p.drawEllipse(QPointF(52, 48), 18, 18);
    return image;
}

QImage lighthouseFrame(int frame)
{
    // Runs from 0 to 11/12 and never reaches 1. Frame 12 would equal frame 0, so leaving it out
    // avoids a doubled picture where the loop restarts.
    const qreal t = qreal(frame) / LighthouseFrames;
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter p(&image);
    prepare(p);
    // Flat bands of sky keep the palette small.
    const QColor skies[] = {QColor(0x06, 0x0C, 0x24), QColor(0x0A, 0x16, 0x36),
                            QColor(0x10, 0x22, 0x48), QColor(0x18, 0x30, 0x5A)};
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(0, i * 60, Width, 60), skies[i]);
    // The four bands end at y = 240; this carries the last colour down so that no pixel stays
    // undefined.
    p.fillRect(QRect(0, 240, Width, Height - 240), skies[3]);
    // Seeded afresh in each frame, so the stars keep their places. A generator carried over
    // between frames would scatter them anew each time.
    QRandomGenerator random(5);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        const QPointF at(random.bounded(double(Width)), random.bounded(180.0));
        // Eight of the forty stars are dim in each frame, and the dim group shifts by one: stars
        // 0, 5, 10 in frame 0, then 4, 9, 14 in frame 1.
        const bool lit = (i + frame) % 5 != 0;
        p.setBrush(lit ? Palette::Foam : Palette::Slate);
        p.drawRect(QRectF(at, QSizeF(1.5, 1.5)));
    }
    p.setBrush(Palette::Foam);
    p.drawEllipse(QPointF(48, 52), 12, 12);
    p.setBrush(skies[0]);
    // Cuts the moon to a crescent. This disc spans y = 37 to 59, inside the first sky band, so its
    // colour merges with the sky there.
    p.drawEllipse(QPointF(54, 48), 11, 11);

    // The beam sweeps round once over the loop.
    const QPointF lamp(172, 134);
    const qreal angle = 2 * M_PI * t;
    const qreal reach = 260 * qCos(angle);
    // The reach is 260 px to the right in frame 0 and 260 to the left in frame 6. In frames 3 and
    // 9 it is practically zero, and the 44 px tall end would show as an upright sliver at the
    // lamp, so no beam is drawn.
    if (qAbs(reach) > 8) {
        QPainterPath beam;
        beam.moveTo(lamp);
        beam.lineTo(lamp + QPointF(reach, -22));
        beam.lineTo(lamp + QPointF(reach, 22));
        beam.closeSubpath();
        p.setBrush(withAlpha(Palette::Sun, 90));
        p.drawPath(beam);
    }

    // Sea: bands that roll with the frame.
    const QColor seas[] = {QColor(0x0E, 0x2A, 0x52), QColor(0x12, 0x3A, 0x66),
                           QColor(0x0B, 0x22, 0x44)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(seas[i]);
        // The phase makes one full turn over the twelve frames, so the last runs smoothly into the
        // first. The middle band rolls the opposite way, and adding i keeps the crests from lining
        // up.
        p.drawPath(waveBand(Width, 226 + i * 26, 4 + i, 120 + i * 30,
                            2 * M_PI * t * (i % 2 ? -1 : 1) + i, Height));
    }
    // Rock and tower.
    p.setBrush(QColor(0x1B, 0x1E, 0x2C));
    p.drawPolygon(QPolygonF({QPointF(126, 240), QPointF(146, 206), QPointF(200, 200),
                             QPointF(224, 240)}));
    p.setBrush(Palette::White);
    p.drawPolygon(QPolygonF({QPointF(160, 206), QPointF(165, 146), QPointF(179, 146),
                             QPointF(184, 206)}));
    p.setBrush(Palette::Red);
    p.drawRect(QRectF(161.5, 168, 21, 10));
    p.drawRect(QRectF(160.5, 190, 23, 10));
    p.setBrush(Palette::Sun);
    // The lamp room comes after the beam and hides its pointed start at (172, 134).
    p.drawRect(QRectF(164, 126, 16, 18));
    p.setBrush(QColor(0x2A, 0x2A, 0x3A));
    p.drawPolygon(QPolygonF({QPointF(160, 126), QPointF(172, 114), QPointF(184, 126)}));
    return image;
}

QImage thumbnail(const QImage &picture)
{
    // A 240 x 320 picture shrinks by exactly five to 48 x 64. Another shape would fit inside that
    // box without being stretched.
    return picture.scaled(48, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QList<QImage> lighthouseFrames()
{
    QList<QImage> frames;
    for (int i = 0; i < LighthouseFrames; ++i)
        frames.append(lighthouseFrame(i));
    return frames;
}

void drawPictures(ArtSink &sink, const QString &picturesDir)
{
    // Kept in an array because the first two are needed again for the thumbnails. The order
    // matters, as the lines below pick them by index.
    const QImage stills[] = {harbour(), meadow(), beach()};
    sink.saveJpeg(picturesDir + QLatin1String("/Harbour.jpg"), stills[0]);
    sink.savePng(picturesDir + QLatin1String("/Meadow.png"), stills[1]);
    sink.saveJpeg(picturesDir + QLatin1String("/beach.jpg"), stills[2]);
    sink.saveBytes(picturesDir + QLatin1String("/Lighthouse.gif"),
                   GifWriter::animation(lighthouseFrames(), 15));
    // What a phone's gallery leaves behind: thumbnails and a marker file.
    sink.saveJpeg(picturesDir + QLatin1String("/.thumbs/Harbour.jpg"), thumbnail(stills[0]), 80);
    // The thumbnail is a JPEG although the picture itself is a PNG.
    sink.saveJpeg(picturesDir + QLatin1String("/.thumbs/Meadow.jpg"), thumbnail(stills[1]), 80);
    sink.touch(picturesDir + QLatin1String("/.nomedia"));
}

} // namespace PictureArt
