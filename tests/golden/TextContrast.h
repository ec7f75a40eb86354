#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

// How well a text reads in a drawn picture, as WCAG 2 rates it: the contrast
// between the text's colour and the worst pixel behind its glyphs, the one
// nearest to it in luminance. The glyphs are the pixels of the text's colour
// in its box; their soft edges (and a one-pixel outline) are left out, and
// what lies a few pixels further is what the text stands on.
namespace TextContrast {

// The least contrast a text needs (WCAG 2, level AA, normal text).
constexpr double Needed = 4.5;

struct Result
{
    // 1 when the text cannot be told from what is behind it (no pixel of
    // another colour near its glyphs); 0 when no glyph was found.
    double ratio = 0;
    QColor worst;  // the pixel behind that gave the ratio
    QPoint at;     // where it is
    int glyphPixels = 0;
};

// The text drawn in colour inside box, where the picture shows it: what
// covers leaves out of the box is not looked at.
Result measure(const QImage &picture, const QRect &box, const QColor &colour,
               const QRegion &covered = QRegion());

} // namespace TextContrast
