/*
 * Draws a text into a cached transparent pixmap and copies that to the screen on each paint.
 * Setters drop the cache, and those that can alter the text's size go through contentChanged(),
 * where syncAutoSize() may resize the label before the repaint. Wrapping and cutting happen in
 * layoutLines() alone; measuring, drawing and the queries about shown or seen lines start from its
 * result. lineLeft() and blockTop() then place the lines for drawing and queries alike, so the two
 * agree.
 */
#include "platform/widgets/ZLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QTextLayout>

#include <cmath>


namespace {

// An outlined text's shade: faint copies of it within this many pixels.
constexpr int ShadeReach = 5;
// Opacity of one copy out of 255, about 31%. Overlapping copies add up: two of them cover about
// 53%, which makes the shade densest close to the glyphs.
constexpr int ShadeAlpha = 80;

// Offsets around a point, ring by ring from 2 pixels out to ShadeReach.
const QList<QPoint> &shadeOffsets()
{
    // Built once, on first use. At r = 2 and k = 1 the point (1.85, 0.77) rounds to (2, 1).
    static const QList<QPoint> offsets = [] {
        QList<QPoint> all;
        for (int r = 2; r <= ShadeReach; ++r) {
            for (int k = 0; k < 16; ++k) {
                const double a = k * M_PI / 8;
                const QPoint at(qRound(r * std::cos(a)), qRound(r * std::sin(a)));
                // A point listed twice would be drawn twice and leave a darker spot in the shade.
                if (!all.contains(at))
                    all.append(at);
            }
        }
        return all;
    }();
    return offsets;
}

QString withoutTrailingSpace(QString text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// Words of one paragraph wrapped to the width; a word longer than the width
// is broken where it must be.
QStringList wrapParagraph(const QString &paragraph, const QFont &font, int width)
{
    // A blank line in the text keeps a row of its own.
    if (paragraph.isEmpty())
        return {QString()};
    QStringList lines;
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before textStart() and textLength() are read, as this is what
        // fills the line. At least 1 pixel is given, so a label without room still gets its text
        // broken into lines.
        line.setLineWidth(qMax(1, width));
        lines.append(withoutTrailingSpace(paragraph.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
    return lines;
}

} // namespace

ZLabel::ZLabel(QWidget *parent, const char *name, int flags, int classId)
    : ZLabel(QString(), parent, name, flags, classId)
{
}

ZLabel::ZLabel(const QString &text, QWidget *parent, const char *name, int flags, int classId)
    : QWidget(parent), m_classId(classId), m_text(text)
{
    Q_UNUSED(flags);
    // A null or empty name falls back to the class name.
    setObjectName(QString::fromLatin1(name && *name ? name : "ZLabel"));
}

void ZLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    contentChanged();
}

void ZLabel::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    // Alignment moves the text but cannot change its size, so the automatic sides need no new
    // measuring.
    m_alignment = alignment;
    m_cacheValid = false;
    update();
}

void ZLabel::setOutline(bool on, const QColor &outlineColor, const QColor &textColor)
{
    // The desktop re-applies its style often; only a real change repaints.
    if (on == m_outline && outlineColor == m_outlineColor && textColor == m_textColor)
        return;
    m_outline = on;
    m_outlineColor = outlineColor;
    m_textColor = textColor;
    // The ring adds a margin of one pixel on each side, so switching it on makes an automatic
    // label of 40x16 grow to 42x18.
    contentChanged();
}

void ZLabel::setFontColor(const QColor &color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    m_cacheValid = false;
    update();
}

void ZLabel::setFontPixelSize(int pixels)
{
    if (font().pixelSize() == qMax(1, pixels))
        return;
    QFont f = font();
    f.setPixelSize(qMax(1, pixels));
    // setFont() leads to changeEvent(), which calls contentChanged(); nothing more is needed here.
    setFont(f);
}

void ZLabel::setTruncationMarker(const QString &marker)
{
    if (marker == m_marker)
        return;
    m_marker = marker;
    contentChanged();
}

void ZLabel::setLines(int lines)
{
    lines = qMax(0, lines);
    if (lines == m_lines)
        return;
    m_lines = lines;
    contentChanged();
}

void ZLabel::setLeading(int pixels)
{
    if (pixels == m_leading)
        return;
    m_leading = pixels;
    contentChanged();
}

QStringList ZLabel::shownLines() const
{
    return layoutLines(width(), height());
}

// With a width of 100, an advance of 40 and the outline on, a right-aligned line starts at 100 - 1
// - 40 = 59 and a centred one at 30. The result is negative for a centred line wider than the
// label.
int ZLabel::lineLeft(int advance) const
{
    if (m_alignment & Qt::AlignRight)
        return width() - margin() - advance;
    if (m_alignment & Qt::AlignHCenter)
        return (width() - advance) / 2;
    return margin();
}

int ZLabel::blockTop(int block) const
{
    if (m_alignment & Qt::AlignBottom)
        return height() - margin() - block;
    if (m_alignment & Qt::AlignVCenter)
        return (height() - block) / 2;
    return margin();
}

// Clips the label's rectangle by each ancestor in turn, moved into the label's coordinates. A
// 100x30 label at (10, 5) in a 50x20 parent keeps its first 40 columns and 15 rows. The walk ends
// at the window, whose own parent does not clip it. Siblings lying on top are not considered.
QRect ZLabel::seenRect() const
{
    QRect seen = rect();
    QPoint origin; // of the label, in the current ancestor's parent
    for (const QWidget *w = this; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        origin += w->pos();
        seen &= w->parentWidget()->rect().translated(-origin);
    }
    return seen;
}

QStringList ZLabel::seenLines() const
{
    const QStringList lines = shownLines();
    const QRect seen = seenRect();
    if (seen.isEmpty())
        return {};
    const QFontMetrics fm(font());
    const int n = int(lines.size());
    // The same placing as in render(); a change to one must be made in the other, or the lines
    // reported differ from those drawn.
    const int top = blockTop(n * fm.height() + (n - 1) * m_leading);
    QStringList kept;
    for (int i = 0; i < n; ++i) {
        const int y = top + i * (fm.height() + m_leading);
        // bottom() is the last row inside the rectangle, hence the strict comparison there, while
        // y + height is the first row below the line.
        if (y + fm.height() <= seen.top() || y > seen.bottom())
            continue;
        const QString &line = lines.at(i);
        const int x = lineLeft(fm.horizontalAdvance(line));
        int first = -1;
        int last = -1;
        for (int c = 0; c < line.size(); ++c) {
            // A pair of surrogates is one character.
            const int length = line.at(c).isHighSurrogate() && c + 1 < line.size() ? 2 : 1;
            // Both edges come from the widths of whole starts of the line, so kerning counts as it
            // does when the line is drawn.
            const int left = x + fm.horizontalAdvance(line.left(c));
            const int right = x + fm.horizontalAdvance(line.left(c + length));
            if (right > seen.left() && left <= seen.right()) {
                if (first < 0)
                    first = c;
                last = c + length;
            }
            c += length - 1;
        }
        // A line at a visible height with no character in sight stays as an empty string; only
        // lines above or below are left out.
        kept << (first < 0 ? QString() : line.mid(first, last - first));
    }
    return kept;
}

QRect ZLabel::textRect() const
{
    const QStringList lines = shownLines();
    if (lines.isEmpty())
        return QRect();
    const QFontMetrics fm(font());
    const int n = int(lines.size());
    const int block = n * fm.height() + (n - 1) * m_leading;
    QRect drawn;
    for (const QString &line : lines) {
        const int advance = fm.horizontalAdvance(line);
        drawn |= QRect(lineLeft(advance), blockTop(block), advance, block);
    }
    // The margin takes in the one-pixel ring, not the fainter shade that reaches further.
    return drawn.adjusted(-margin(), -margin(), margin(), margin());
}

QSize ZLabel::sizeHint() const
{
    return textSize();
}

QStringList ZLabel::layoutLines(int width, int height) const
{
    if (m_text.isEmpty())
        return {};
    const QFontMetrics fm(font());
    const int avail = qMax(0, width - 2 * margin());
    const int step = fm.height() + m_leading;
    int maxLines = m_lines;
    // n lines have only n - 1 gaps, so one leading is added before dividing. With lines of 16, a
    // leading of 4 and a height of 56, (56 + 4) / 20 gives 3 lines, where 56 / 20 would give 2. At
    // least one line is kept however low the label is.
    if (maxLines == 0)
        maxLines = step > 0 ? qMax(1, (height - 2 * margin() + m_leading) / step) : 1;

    QStringList all;
    QString text = m_text;
    text.remove(QLatin1Char('\r'));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (m_lines == 1)
            all.append(paragraph);
        else
            all.append(wrapParagraph(paragraph, font(), avail));
        // One line too many is enough to know that text is dropped; the rest need not be wrapped.
        if (all.size() > maxLines)
            break;
    }
    const bool dropped = all.size() > maxLines;
    if (dropped)
        all = all.mid(0, maxLines);

    for (int i = 0; i < all.size(); ++i) {
        // When lines were dropped, the last one kept carries the marker even if it fits by itself.
        const bool markLast = dropped && i == all.size() - 1;
        QString line = all.at(i);
        if (!markLast && fm.horizontalAdvance(line) <= avail)
            continue;
        if (m_marker.isEmpty())
            continue; // drawn as it is and clipped at the edge
        // Longest start of the line that still fits with the marker after it.
        int low = 0;
        // A line that is here for being too wide cannot fit whole, so the search starts one
        // character lower. A last line before dropped text may still fit whole with the marker.
        int high = markLast ? line.size() : line.size() - 1;
        while (low < high) {
            // Rounded up, so that low = mid always advances; with low 3 and high 4, rounding down
            // would loop for ever. If no character fits, low stays 0 and the marker stands alone.
            const int mid = (low + high + 1) / 2;
            if (fm.horizontalAdvance(line.left(mid) + m_marker) <= avail)
                low = mid;
            else
                high = mid - 1;
        }
        // Never cut between the halves of a surrogate pair.
        if (low > 0 && line.at(low - 1).isHighSurrogate())
            --low;
        all[i] = withoutTrailingSpace(line.left(low)) + m_marker;
    }
    return all;
}

QSize ZLabel::textSize() const
{
    // An automatic side is laid out as if it had no limit, while a fixed side keeps wrapping and
    // cutting the text.
    const QStringList lines = layoutLines(m_autoWidth ? QWIDGETSIZE_MAX : width(),
                                          m_autoHeight ? QWIDGETSIZE_MAX : height());
    if (lines.isEmpty())
        return QSize(0, 0);
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, fm.horizontalAdvance(line));
    const int n = int(lines.size());
    return QSize(widest + 2 * margin(),
                 n * fm.height() + (n - 1) * m_leading + 2 * margin());
}

void ZLabel::syncAutoSize()
{
    // A size other than the one set here came from outside, and its zero sides become automatic.
    // After resize(120, 0) a text 32 high makes the label 120x32, and later texts keep changing
    // the height; resize(120, 40) ends that. m_ownSize starts invalid, so the first call always
    // decides.
    if (size() != m_ownSize) {
        m_autoWidth = width() == 0;
        m_autoHeight = height() == 0;
        m_ownSize = size();
    }
    if (!m_autoWidth && !m_autoHeight)
        return;
    const QSize wanted = textSize();
    const QSize target(m_autoWidth ? wanted.width() : width(),
                       m_autoHeight ? wanted.height() : height());
    if (target == size())
        return;
    // Recorded before resizing, so that a resize event delivered later, as for a hidden widget,
    // does not pass for a size set from outside. m_resizing stops the immediate event from coming
    // back here.
    m_ownSize = target;
    m_resizing = true;
    resize(target);
    m_resizing = false;
}

void ZLabel::contentChanged()
{
    m_cacheValid = false;
    syncAutoSize();
    update();
}

void ZLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cacheValid = false;
    if (!m_resizing)
        syncAutoSize();
}

void ZLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        contentChanged();
}

void ZLabel::render()
{
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: 100x20 at a ratio of 1.5 makes 150x30. With the ratio set on the
    // pixmap, painting still uses the label's coordinates.
    m_cache = QPixmap((QSizeF(size()) * ratio).toSize());
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(Qt::transparent);
    // Set before the early return, so that a label without text is not rendered again on each
    // paint.
    m_cacheValid = true;

    const QStringList lines = shownLines();
    if (lines.isEmpty() || width() <= 0 || height() <= 0)
        return;

    QPainter p(&m_cache);
    p.setFont(font());
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetrics fm(font());
    const int n = int(lines.size());
    const int top = blockTop(n * fm.height() + (n - 1) * m_leading);

    for (int i = 0; i < n; ++i) {
        const QString &line = lines.at(i);
        const int x = lineLeft(fm.horizontalAdvance(line));
        // drawText() takes the baseline, not the top, so the ascent is added.
        const int baseline = top + i * (fm.height() + m_leading) + fm.ascent();
        if (m_outline) {
            // A soft shade of the outline's colour first: on a busy or pale
            // picture the ring alone leaves the text hard to read. Faint
            // copies of the text all around add up to a shade that fades
            // out a few pixels from the glyphs.
            QColor shade = m_outlineColor;
            shade.setAlpha(ShadeAlpha);
            p.setPen(shade);
            for (const QPoint &offset : shadeOffsets())
                p.drawText(x + offset.x(), baseline + offset.y(), line);
            p.setPen(m_outlineColor);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx || dy)
                        p.drawText(x + dx, baseline + dy, line);
                }
            }
        }
        // Drawn last, over the shade and the ring, which would otherwise cover the glyphs.
        p.setPen(m_textColor);
        p.drawText(x, baseline, line);
    }
}

void ZLabel::paintEvent(QPaintEvent *)
{
    // The ratio can change without a resize, for example when the window moves to another screen.
    if (!m_cacheValid || m_cache.devicePixelRatio() != devicePixelRatioF())
        render();
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
}
