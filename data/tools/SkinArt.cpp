/*
 * Draws the picture sets of three clock skins: flip cards with a dial, rows of binary dots, and a
 * music display. Each public function writes one skin into a folder through the sink, with file
 * names made from the value a picture shows. Backgrounds are opaque 240 x 320 images that already
 * contain the fixed parts, such as colons, labels and frames, while the changing parts are small
 * transparent pictures laid on top. The two line up only because both are computed from the same
 * constants.
 */
#include "SkinArt.h"

#include "ArtSink.h"
#include "DesktopArt.h"
#include "Painting.h"
#include "Palette.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

using namespace Painting;

namespace SkinArt {

namespace {

// Geometry shared by the pictures and the skins' settings.cfg (screen pixels).
namespace Digit {
// Preview.cpp repeats the top and the card positions as plain numbers, so a change here has to be
// made there too.
constexpr int CardWidth = 40, CardHeight = 62, Top = 100;
constexpr int ColonX = 120;
constexpr int FaceSize = 80;
} // namespace Digit

namespace Binary {
// Six columns of 30 px from x = 44 end at 224, inside the wallpaper's panel.
constexpr int Pitch = 30, RowHeight = 26, Left = 44;
// Rows are 34 px apart and 26 px high, which leaves 8 px between them.
constexpr int HourTop = 88, MinTop = 122, SecTop = 156;
} // namespace Binary

// The album art block and the digits of "03", in screen pixels (the art block
// sits in the content area, 20 px below the top of the screen).
namespace Music {
constexpr int ArtLeft = 20, ArtTop = 40, ArtSize = 104;
constexpr int DigitWidth = 22, DigitHeight = 34;
// DigitSpace is the distance between the left edges of two neighbouring digits: the hours stand at
// x = 20 and 44, the minutes at 80 and 104.
constexpr int ClockLeft = 20, ClockTop = 166, DigitSpace = 24, MinLeft = 80;
} // namespace Music

QImage flipCard(int digit)
{
    using namespace Digit;
    QImage image = canvas(CardWidth, CardHeight);
    QPainter p(&image);
    prepare(p);
    // The half-pixel inset puts the 1 px border on pixel centres, so it stays crisp and is not cut
    // off at the canvas edge.
    const QRectF card(0.5, 0.5, CardWidth - 1.0, CardHeight - 1.0);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, QColor(0x1D, 0x47, 0x80));
    fill.setColorAt(0.5, QColor(0x17, 0x3B, 0x6C));
    // Two stops almost on the same spot make a hard step in brightness, so the lower half of the
    // card looks like a separate flap.
    fill.setColorAt(0.5001, QColor(0x12, 0x31, 0x5C));
    fill.setColorAt(1, QColor(0x0F, 0x2A, 0x50));
    p.setPen(QPen(withAlpha(Palette::Aqua, 70), 1));
    p.setBrush(fill);
    p.drawRoundedRect(card, 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::White);
    p.drawPath(centredText(QString::number(digit), font(46, true),
                           QPointF(CardWidth / 2.0, CardHeight / 2.0)));
    // The fold of the card.
    p.setPen(QPen(withAlpha(Palette::Night, 200), 1.5));
    // Drawn after the digit so that the fold runs across it too.
    p.drawLine(QPointF(1, CardHeight / 2.0), QPointF(CardWidth - 1, CardHeight / 2.0));
    return image;
}

QImage dayPill(const QString &text)
{
    QImage image = canvas(52, 22);
    QPainter p(&image);
    prepare(p);
    // A radius of half the 21 px height gives fully round ends. tile also switches the pen off, so
    // the text below gets no outline.
    tile(p, QRectF(0.5, 0.5, 51, 21), Palette::Coral, 10.5);
    p.setBrush(Palette::White);
    p.drawPath(centredText(text, font(12, true), QPointF(26, 11)));
    return image;
}

QImage monthPill(const QString &text)
{
    QImage image = canvas(52, 22);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(Palette::Aqua, 1.5));
    p.setBrush(withAlpha(Palette::Night, 120));
    // The 1 px inset leaves room for the outer half of the 1.5 px border.
    p.drawRoundedRect(QRectF(1, 1, 50, 20), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::Aqua);
    p.drawPath(centredText(text, font(12, true), QPointF(26, 11)));
    return image;
}

QImage dayDigit(int digit)
{
    QImage image = canvas(14, 22);
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::White);
    p.drawPath(centredText(QString::number(digit), font(17, true), QPointF(7, 11)));
    return image;
}

QImage lightFace()
{
    const int size = Digit::FaceSize;
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    const QPointF c(size / 2.0, size / 2.0);
    // A radius of 38 leaves space around the disc for the outer half of its rim and for the
    // shadow.
    const qreal r = size / 2.0 - 2;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Palette::Night, 90));
    // The shadow is a slightly larger disc moved down by 1.5 px; it has to come before the face,
    // which covers its middle.
    p.drawEllipse(c + QPointF(0, 1.5), r + 1, r + 1);
    QRadialGradient disc(c - QPointF(r * 0.3, r * 0.4), r * 1.5);
    disc.setColorAt(0, Palette::White);
    disc.setColorAt(1, Palette::Foam);
    p.setBrush(disc);
    p.setPen(QPen(Palette::Aqua, 2));
    p.drawEllipse(c, r, r);
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * M_PI / 6;
        // Angles run clockwise from the top because y grows downwards: i = 0 gives (0, -1), and i
        // = 3 gives (1, 0), the three o'clock mark.
        const QPointF dir(qSin(a), -qCos(a));
        const QColor ink = i == 0 ? Palette::Coral : Palette::Navy;
        p.setPen(QPen(ink, i % 3 == 0 ? 3 : 1.6, Qt::SolidLine, Qt::RoundCap));
        // Marks start 5 px inside the radius. Every third one is 6 px long and thicker, the others
        // 3 px.
        p.drawLine(c + dir * (r - 5), c + dir * (r - (i % 3 == 0 ? 11 : 8)));
    }
    return image;
}

QImage digitWallpaper()
{
    QImage image(240, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, Palette::Night);
    sky.setColorAt(1, QColor(0x0B, 0x22, 0x45));
    p.fillRect(image.rect(), sky);
    // Soft light behind the clock and the dial.
    for (const QPointF &at : {QPointF(120, 131), QPointF(120, 240)}) {
        // The first centre is the middle of the flip cards, 100 + 62 / 2 = 131, and the second is
        // the middle of the dial.
        QRadialGradient glow(at, 120);
        glow.setColorAt(0, withAlpha(Palette::Teal, 55));
        // Ends in the same colour at zero alpha. A gradient goes on with its last stop beyond its
        // radius, so filling the whole image leaves the outside untouched.
        glow.setColorAt(1, withAlpha(Palette::Teal, 0));
        p.fillRect(image.rect(), glow);
    }
    // Fine concentric arcs, a nod to a watch dial.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        // Alpha falls from 22 to 7 as the radius grows from 50 to 130. The first ring already lies
        // outside the dial, whose picture reaches 40 px from the centre.
        p.setPen(QPen(withAlpha(Palette::Aqua, 22 - i * 3), 1));
        p.drawEllipse(QPointF(120, 240), 50.0 + i * 16, 50.0 + i * 16);
    }
    // The colon between hours and minutes.
    using namespace Digit;
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::Aqua);
    // The dots at y = 120 and 142 lie 11 px above and below the middle of the cards.
    p.drawEllipse(QPointF(ColonX, Top + 20), 4, 4);
    p.drawEllipse(QPointF(ColonX, Top + 42), 4, 4);
    return image;
}

// One value as a row of six dots, most significant on the left. Hours never
// need the 32 column, so it stays empty and the columns line up with minutes.
QImage binaryRow(int value, int bits, const QColor &colour)
{
    using namespace Binary;
    // The width is six columns whatever the number of bits, so hour and minute pictures can share
    // one left edge.
    QImage image = canvas(6 * Pitch, RowHeight);
    QPainter p(&image);
    prepare(p);
    // Unused columns on the left are skipped: with 5 bits drawing starts at column 1. A value
    // needs to fit in the given bits, as higher ones would not show.
    for (int column = 6 - bits; column < 6; ++column) {
        // Column 0 stands for 32 and column 5 for 1. For 21 = 16 + 4 + 1, columns 1, 3 and 5 are
        // lit.
        const bool lit = value & (1 << (5 - column));
        const QPointF c(column * Pitch + Pitch / 2.0, RowHeight / 2.0);
        if (lit) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(colour, 60));
            // The halo's radius of 12.5 just fits the 26 px row; a larger one would be cut off.
            p.drawEllipse(c, 12.5, 12.5);
            QRadialGradient fill(c - QPointF(3, 3), 12);
            fill.setColorAt(0, colour.lighter(125));
            fill.setColorAt(1, colour);
            p.setBrush(fill);
            p.drawEllipse(c, 9.5, 9.5);
        } else {
            p.setPen(QPen(withAlpha(colour, 90), 1.5));
            p.setBrush(withAlpha(colour, 22));
            p.drawEllipse(c, 9, 9);
        }
    }
    return image;
}

QImage binaryWallpaper()
{
    using namespace Binary;
    QImage image(240, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    prepare(p);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, Palette::Ink);
    sky.setColorAt(1, Palette::Plum);
    p.fillRect(image.rect(), sky);
    // A faint grid, like graph paper.
    p.setPen(QPen(withAlpha(Palette::Cyan, 12), 1));
    // The added half pixel centres each 1 px line on a pixel column, so antialiasing does not
    // spread it over two.
    for (int x = 0; x <= 240; x += 12)
        p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, 320));
    for (int y = 0; y <= 320; y += 12)
        p.drawLine(QPointF(0, y + 0.5), QPointF(240, y + 0.5));
    QRadialGradient glow(QPointF(120, 130), 130);
    glow.setColorAt(0, withAlpha(Palette::Magenta, 45));
    glow.setColorAt(1, withAlpha(Palette::Magenta, 0));
    p.fillRect(image.rect(), glow);

    // Spans y = 64 to 186, which takes in the column weights at 77 and the three rows from 88 to
    // 182.
    const QRectF panel(12, 64, 216, 122);
    p.setPen(QPen(withAlpha(Palette::Cyan, 60), 1));
    p.setBrush(withAlpha(Palette::Ink, 150));
    p.drawRoundedRect(panel, 14, 14);

    p.setPen(Qt::NoPen);
    // Same order as the columns in binaryRow, and the same centre formula below, so each number
    // stands above its dots.
    const int weights[] = {32, 16, 8, 4, 2, 1};
    p.setBrush(withAlpha(Palette::White, 110));
    for (int i = 0; i < 6; ++i) {
        p.drawPath(centredText(QString::number(weights[i]), font(9, true),
                               QPointF(Left + i * Pitch + Pitch / 2.0, 77)));
    }
    // Labels take the colour of their row's dots. M and S are both cyan because minutes and
    // seconds use the same pictures.
    const struct { const char *label; int top; QColor colour; } rows[] = {
        {"H", HourTop, Palette::Magenta}, {"M", MinTop, Palette::Cyan}, {"S", SecTop, Palette::Cyan}};
    for (const auto &row : rows) {
        p.setBrush(row.colour);
        p.drawPath(centredText(QLatin1String(row.label), font(14, true),
                               QPointF(28, row.top + RowHeight / 2.0)));
    }
    return image;
}

QImage binaryBase()
{
    QImage image = canvas(240, 50);
    QPainter p(&image);
    prepare(p);
    const QRectF panel(3, 3, 234, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Palette::Ink, 170));
    p.drawRoundedRect(panel, 10, 10);
    QLinearGradient line(panel.topLeft(), panel.topRight());
    line.setColorAt(0, withAlpha(Palette::Magenta, 0));
    line.setColorAt(0.5, Palette::Magenta);
    line.setColorAt(1, withAlpha(Palette::Cyan, 0));
    // A pen made from a brush takes its colour along the gradient, so the line fades out at both
    // ends.
    p.setPen(QPen(QBrush(line), 2));
    p.drawLine(QPointF(panel.left() + 10, panel.top() + 1), QPointF(panel.right() - 10, panel.top() + 1));
    return image;
}

// A warm lit digit on a dark plate, like a hi-fi display.
QImage litDigit(int digit)
{
    using namespace Music;
    QImage image = canvas(DigitWidth, DigitHeight);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(withAlpha(Palette::Sun, 60), 1));
    p.setBrush(withAlpha(Palette::Ink, 200));
    p.drawRoundedRect(QRectF(0.5, 0.5, DigitWidth - 1.0, DigitHeight - 1.0), 4, 4);
    // Kept as a path because it is drawn twice, first as a glow and then as the digit itself.
    const QPainterPath glyph = centredText(QString::number(digit), font(26, true, true),
                                           QPointF(DigitWidth / 2.0, DigitHeight / 2.0));
    // The wide translucent stroke goes first; the solid fill then covers its inner half, and 1.5
    // px of glow remains around the digit.
    p.setPen(QPen(withAlpha(Palette::Coral, 90), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glyph);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::Sun);
    p.drawPath(glyph);
    return image;
}

QImage musicWallpaper()
{
    using namespace Music;
    QImage image(240, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    prepare(p);
    QLinearGradient night(0, 0, 0, 320);
    night.setColorAt(0, Palette::Ink);
    night.setColorAt(1, QColor(0x2A, 0x14, 0x1E));
    p.fillRect(image.rect(), night);
    QRadialGradient glow(QPointF(90, 100), 150);
    glow.setColorAt(0, withAlpha(Palette::Coral, 50));
    glow.setColorAt(1, withAlpha(Palette::Coral, 0));
    p.fillRect(image.rect(), glow);

    // A record half out of its sleeve, behind the album art.
    const QPointF centre(ArtLeft + ArtSize - 6, ArtTop + ArtSize / 2.0);
    // The radius is 50 around x = 118, so the disc reaches 168. The sleeve, painted later, ends at
    // 130 and leaves 38 px of the record in view.
    const qreal r = ArtSize / 2.0 - 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0B, 0x0A, 0x10));
    p.drawEllipse(centre, r, r);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i < 9; ++i) {
        // Grooves alternate between alpha 32 and 18. Their radii shrink from 42 to 14, which stops
        // just outside the label's 11.
        p.setPen(QPen(withAlpha(Palette::Mist, 18 + (i % 2) * 14), 1));
        p.drawEllipse(centre, r - 4 - i * 4, r - 4 - i * 4);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::Coral);
    p.drawEllipse(centre, 11, 11);
    p.setBrush(Palette::Ink);
    p.drawEllipse(centre, 2, 2);

    // The sleeve: a frame the art block fills.
    const QRectF sleeve(ArtLeft - 6, ArtTop - 6, ArtSize + 12, ArtSize + 12);
    p.setBrush(withAlpha(QColor(0, 0, 0), 110));
    // The shadow goes over the record but under the sleeve, so the sleeve seems to lie on top of
    // the disc.
    p.drawRoundedRect(sleeve.translated(2, 3), 5, 5);
    p.setPen(QPen(withAlpha(Palette::Sun, 150), 1.5));
    QLinearGradient cover(sleeve.topLeft(), sleeve.bottomRight());
    cover.setColorAt(0, QColor(0x3A, 0x1F, 0x2B));
    cover.setColorAt(1, QColor(0x1C, 0x16, 0x22));
    p.setBrush(cover);
    p.drawRoundedRect(sleeve, 5, 5);
    // The sleeve's own cover, seen while no album art lies on it: a note in
    // an inner frame, without words, so that it reads in every language.
    const QRectF art(ArtLeft, ArtTop, ArtSize, ArtSize);
    p.setPen(QPen(withAlpha(Palette::Sun, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(art.adjusted(8.5, 8.5, -8.5, -8.5), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Palette::Sun, 190));
    // Centred by its ink, so the note sits in the middle of the frame whatever side bearings the
    // font gives it.
    p.drawPath(centredText(QString(QChar(0x266B)), font(58, true), art.center()));

    // The colon of the clock, and a rule over the lines below it.
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::Sun);
    // The middle of the gap between the hours' right edge, 20 + 24 + 22 = 66, and the minutes'
    // left edge at 80, which is 73.
    const qreal colonX = (ClockLeft + DigitSpace + DigitWidth + MinLeft) / 2.0;
    // The dots at 177 and 189 lie 6 px on either side of the digits' middle at y = 183.
    p.drawEllipse(QPointF(colonX, ClockTop + 11), 2.5, 2.5);
    p.drawEllipse(QPointF(colonX, ClockTop + 23), 2.5, 2.5);
    QLinearGradient rule(QPointF(ArtLeft, 0), QPointF(176, 0));
    rule.setColorAt(0, withAlpha(Palette::Sun, 160));
    rule.setColorAt(1, withAlpha(Palette::Sun, 0));
    p.setPen(QPen(QBrush(rule), 1));
    p.drawLine(QPointF(ArtLeft, 226.5), QPointF(176, 226.5));
    return image;
}

QString prefix(const QString &folder)
{
    // With an empty folder the names stay bare; adding the slash anyway would turn them into
    // absolute paths.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

} // namespace

void drawDigitSkin(ArtSink &sink, const QString &folder)
{
    const QString root = prefix(folder);
    const auto put = [&](const QString &name, const QImage &image) { sink.savePng(root + name, image); };
    put(QStringLiteral("wallpaper.png"), digitWallpaper());
    put(QStringLiteral("face.png"), lightFace());
    put(QStringLiteral("hhand.png"), DesktopArt::hand(19, 5, 5, Palette::Navy, Palette::Navy, 3.5));
    put(QStringLiteral("mhand.png"), DesktopArt::hand(29, 7, 3.5, Palette::Deep, Palette::Coral, 3));
    for (int d = 0; d <= 9; ++d) {
        // One set of ten cards is enough for the whole clock: Preview.cpp loads the minute digits
        // from the hour folder too.
        put(QStringLiteral("hour/%1.png").arg(d), flipCard(d));
        put(QStringLiteral("day/%1.png").arg(d), dayDigit(d));
    }
    const char *days[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    // File numbers start at 1 for Monday while the array starts at 0, hence n - 1. The months
    // follow the same pattern, with 1 for January.
    for (int n = 1; n <= 7; ++n)
        put(QStringLiteral("days/%1.png").arg(n), dayPill(QLatin1String(days[n - 1])));
    const char *months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int n = 1; n <= 12; ++n)
        put(QStringLiteral("months/%1.png").arg(n), monthPill(QLatin1String(months[n - 1])));
}

void drawBinarySkin(ArtSink &sink, const QString &folder)
{
    const QString root = prefix(folder);
    const auto put = [&](const QString &name, const QImage &image) { sink.savePng(root + name, image); };
    put(QStringLiteral("wallpaper.png"), binaryWallpaper());
    put(QStringLiteral("base.png"), binaryBase());
    // Hours go up to 23 and fit in 5 bits; minutes and seconds go up to 59 and need 6. Each value
    // gets a whole row as its picture, not one picture per dot.
    for (int h = 0; h <= 23; ++h)
        put(QStringLiteral("hour/%1.png").arg(h), binaryRow(h, 5, Palette::Magenta));
    // Minutes and seconds share these pictures.
    for (int m = 0; m <= 59; ++m)
        put(QStringLiteral("min/%1.png").arg(m), binaryRow(m, 6, Palette::Cyan));
}

void drawMusicSkin(ArtSink &sink, const QString &folder)
{
    const QString root = prefix(folder);
    const auto put = [&](const QString &name, const QImage &image) { sink.savePng(root + name, image); };
    put(QStringLiteral("wallpaper.png"), musicWallpaper());
    // The digits carry their own dark plate, so the wallpaper contains only the colon and nothing
    // behind the numbers.
    for (int d = 0; d <= 9; ++d)
        put(QStringLiteral("hour/%1.png").arg(d), litDigit(d));
}

} // namespace SkinArt
