/*
 * Paints the 120 px square album pictures with QPainter and hands them to the sink together with
 * the track files. One album gets both a cover and a folder picture, the other a folder picture
 * alone. Each painter function returns a finished image, and drawAlbums decides the paths.
 */
#include "MusicArt.h"

#include "ArtSink.h"
#include "Painting.h"
#include "Palette.h"

#include <QLinearGradient>
#include <QtMath>

using namespace Painting;

namespace MusicArt {

namespace {

constexpr int CoverSize = 120;

QImage tidalCover()
{
    QImage image(CoverSize, CoverSize, QImage::Format_RGB32);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sea(0, 0, 0, CoverSize);
    sea.setColorAt(0, Palette::Night);
    sea.setColorAt(1, Palette::Deep);
    // An RGB32 image starts with undefined pixels, so this fill has to cover the whole square
    // before the rest is drawn.
    p.fillRect(image.rect(), sea);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::Coral);
    p.drawEllipse(QPointF(78, 44), 22, 22);
    for (int i = 0; i < 5; ++i) {
        // Dividing by 4.0 keeps the fraction: the mix goes 0, 0.25 up to 1, where i / 4 would stay
        // 0 until the last band. Alpha rises from 120 to 220.
        p.setBrush(withAlpha(mix(Palette::Teal, Palette::Aqua, i / 4.0), 120 + i * 25));
        p.drawPath(waveBand(CoverSize, 62 + i * 11, 4, 60 + i * 7, i * 1.3, CoverSize));
    }
    p.setBrush(Palette::White);
    p.drawPath(centredText(QStringLiteral("TIDAL LINES"), font(10, true), QPointF(60, 16)));
    return image;
}

QImage tidalFolder()
{
    QImage image(CoverSize, CoverSize, QImage::Format_RGB32);
    image.fill(Palette::Navy);
    QPainter p(&image);
    prepare(p);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 8; ++i) {
        // Alpha falls from 200 to 46 over the eight rings. More rings need a smaller step, as it
        // would drop below zero at i = 10.
        p.setPen(QPen(withAlpha(Palette::Aqua, 200 - i * 22), 3));
        p.drawEllipse(QPointF(60, 60), 8.0 + i * 8, 8.0 + i * 8);
    }
    return image;
}

QImage paperFolder()
{
    QImage image(CoverSize, CoverSize, QImage::Format_RGB32);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, CoverSize);
    sky.setColorAt(0, QColor(0xFF, 0xE3, 0xC2));
    sky.setColorAt(1, QColor(0xF7, 0xB2, 0x9E));
    p.fillRect(image.rect(), sky);
    p.setPen(QPen(withAlpha(Palette::Navy, 90), 1.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    QPainterPath trail(QPointF(8, 100));
    trail.cubicTo(30, 60, 50, 110, 70, 56);
    p.drawPath(trail);
    // A paper plane.
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::White);
    p.drawPolygon(QPolygonF({QPointF(70, 56), QPointF(108, 28), QPointF(86, 70)}));
    p.setBrush(Palette::Foam);
    // Shares the long edge from (70, 56) to (108, 28) with the white wing and is painted over it
    // as the shaded fold.
    p.drawPolygon(QPolygonF({QPointF(70, 56), QPointF(108, 28), QPointF(80, 58)}));
    p.setBrush(Palette::Navy);
    p.drawPath(centredText(QStringLiteral("NORTHBOUND"), font(10, true), QPointF(60, 108)));
    return image;
}

} // namespace

void drawAlbums(ArtSink &sink, const QString &musicDir)
{
    const QString tidal = musicDir + QLatin1String("/Lumen Drift - Tidal Lines/");
    sink.saveJpeg(tidal + QLatin1String("cover.jpg"), tidalCover(), 90);
    sink.saveJpeg(tidal + QLatin1String("folder.jpg"), tidalFolder(), 90);
    for (const char *track : {"01 First Light.mp3", "02 Harbour Glow.mp3", "03 Undertow.mp3"})
        sink.touch(tidal + QLatin1String(track));

    // Only a folder picture here: shows the fallback when there is no cover.
    const QString paper = musicDir + QLatin1String("/Northbound - Paper Skies/");
    sink.saveJpeg(paper + QLatin1String("folder.jpg"), paperFolder(), 90);
    for (const char *track : {"01 Paper Skies.mp3", "02 Northbound.mp3"})
        sink.touch(paper + QLatin1String(track));
}

} // namespace MusicArt
