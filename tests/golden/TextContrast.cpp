#include "TextContrast.h"

#include "platform/widgets/ThemeLook.h"

#include <QList>

#include <algorithm>

namespace TextContrast {

namespace {

// Pixels this close to the text's colour are ink whatever is around them.
constexpr double InkContrast = 1.2;
// How far, per channel, a smoothed edge pixel may be from the blend of the
// text's colour and its background.
constexpr int BlendSlack = 16;
// Ink that fills a square this far around a pixel is no stroke of a glyph
// but a patch of the text's colour behind it (or the whole box, when the
// text is the colour of its background).
constexpr int Patch = 3;
// Pixels next to a glyph are its faintest edge; those a little further are
// what it is drawn on.
constexpr int Edge = 1;
constexpr int Behind = 4;
// The worst few behind a text decide, save stray specks.
constexpr double Specks = 0.02;

} // namespace

Result measure(const QImage &picture, const QRect &box, const QColor &colour,
               const QRegion &covered)
{
    Result result;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRegion seen = QRegion(box & image.rect()).subtracted(covered);
    const QRect frame = seen.boundingRect();
    if (frame.isEmpty())
        return result;

    const int w = frame.width();
    const int h = frame.height();
    const auto index = [w](int x, int y) { return y * w + x; };
    QList<bool> inside(w * h, false);
    for (const QRect &r : seen) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                inside[index(x - frame.left(), y - frame.top())] = true;
        }
    }
    QList<double> ratio(w * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (inside[index(x, y)])
                ratio[index(x, y)] =
                    ThemeLook::contrast(colour, image.pixelColor(frame.left() + x, frame.top() + y));
        }
    }
    // Ink: pixels close to the text's colour, or blends at least half way
    // from what lies around them to it (a thin stem between two pixels is
    // two half-inked ones).
    const QRgb text = colour.rgb();
    QList<bool> ink(w * h, false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = index(x, y);
            if (!inside[i])
                continue;
            int ground = i;
            for (int dy = -Behind; dy <= Behind; ++dy) {
                for (int dx = -Behind; dx <= Behind; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && inside[index(nx, ny)]
                        && ratio[index(nx, ny)] > ratio[ground])
                        ground = index(nx, ny);
                }
            }
            const QRgb p = image.pixel(frame.left() + x, frame.top() + y);
            const QRgb g = image.pixel(frame.left() + ground % w, frame.top() + ground / w);
            const int span[3] = {qRed(text) - qRed(g), qGreen(text) - qGreen(g), qBlue(text) - qBlue(g)};
            const int step[3] = {qRed(p) - qRed(g), qGreen(p) - qGreen(g), qBlue(p) - qBlue(g)};
            const double length = span[0] * span[0] + span[1] * span[1] + span[2] * span[2];
            const double along = span[0] * step[0] + span[1] * step[1] + span[2] * step[2];
            // A blend of the two, not a colour of its own (a pale picture
            // right behind the glyphs is no part of them).
            const double share = length > 0 ? along / length : 0;
            int off = 0;
            for (int c = 0; c < 3; ++c)
                off = std::max(off, qAbs(step[c] - int(share * span[c])));
            ink[i] = ratio[i] < InkContrast || (share >= 0.5 && off <= BlendSlack);
        }
    }
    // Glyph strokes are thin: ink with ink all around it is a patch.
    const auto patch = [&](int x, int y) {
        for (int dy = -Patch; dy <= Patch; ++dy) {
            for (int dx = -Patch; dx <= Patch; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || !ink[index(nx, ny)])
                    return false;
            }
        }
        return true;
    };
    QList<bool> glyph(w * h, false);
    QList<bool> wide(w * h, false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = index(x, y);
            if (!ink[i])
                continue;
            wide[i] = patch(x, y);
            glyph[i] = !wide[i];
            result.glyphPixels += glyph[i] ? 1 : 0;
        }
    }

    // Distance (in steps of eight neighbours) to the nearest glyph pixel, up
    // to Behind + 1.
    QList<int> distance(w * h, Behind + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!glyph[index(x, y)])
                continue;
            for (int dy = -Behind; dy <= Behind; ++dy) {
                for (int dx = -Behind; dx <= Behind; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    int &d = distance[index(nx, ny)];
                    d = std::min(d, std::max(qAbs(dx), qAbs(dy)));
                }
            }
        }
    }

    // What the glyphs stand on; with no glyph at all, a patch of the text's
    // colour is all there is.
    QList<int> behind;
    for (int i = 0; i < w * h; ++i) {
        if (!inside[i] || glyph[i])
            continue;
        if (result.glyphPixels > 0 ? distance[i] > Edge && distance[i] <= Behind : wide[i])
            behind.append(i);
    }
    if (behind.isEmpty()) {
        // Glyphs with nothing around them but their own colour.
        result.ratio = result.glyphPixels > 0 ? 1.0 : 0.0;
        return result;
    }
    const qsizetype nth = qsizetype(Specks * behind.size());
    std::nth_element(behind.begin(), behind.begin() + nth, behind.end(),
                     [&ratio](int a, int b) { return ratio[a] < ratio[b]; });
    const int worst = behind.at(nth);
    result.ratio = ratio[worst];
    result.at = frame.topLeft() + QPoint(worst % w, worst / w);
    result.worst = image.pixelColor(result.at);
    if (result.glyphPixels == 0)
        result.glyphPixels = int(std::count(wide.begin(), wide.end(), true));
    return result;
}

} // namespace TextContrast
