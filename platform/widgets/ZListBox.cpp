/*
 * Shows a scrolling list of rows, each made of cells that a format such as "%R%I24%M" lays out
 * from left to right. Rows cache their height and the list keeps the sum in m_totalHeight;
 * inserting, taking or changing a row adjusts that sum and then calls rowsChanged(), which
 * corrects the scroll and repaints. Keys and taps pass through setCurrentItem() and choose(),
 * which emit highlighted() and returnPressed(). Inserted rows belong to the list, which deletes
 * them in clear(), while takeItem() hands a row back to its caller. The scroll is a pixel offset
 * moved from row start to row start.
 */
#include "platform/widgets/ZListBox.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ThemeLook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int Padding = 4;
constexpr int MarkSize = 14;
constexpr int MinRowHeight = 26;
constexpr int DefaultPictureWidth = 24;
constexpr int LinePictureSize = 16;

QColor faded(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

QFont listFont(QFont font)
{
    font.setPixelSize(14);
    return font;
}

} // namespace

// ---------------------------------------------------------------- ZListBoxItem

ZListBoxItem::ZListBoxItem(ZListBox *container, const QString &format)
    : m_list(container)
{
    // A row made without a list or a format stays without cells until insertItems() gives it the
    // list's format.
    setFormat(format.isEmpty() && container ? container->format() : format);
}

ZListBoxItem::~ZListBoxItem()
{
    // A row deleted directly takes itself out of its list, which would otherwise keep a dangling
    // pointer. takeItem() and clear() reset m_inserted first, so rows deleted by the list skip
    // this.
    if (m_list && m_inserted) {
        const int i = m_list->index(this);
        if (i >= 0)
            m_list->takeItem(i);
    }
}

void ZListBoxItem::setFormat(const QString &format)
{
    m_format = format;
    m_height = -1;
    m_cells.clear();
    static const QRegularExpression token(QStringLiteral("%([A-Za-z])(\\d*)"));
    auto it = token.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        Cell c;
        c.kind = m.captured(1).toUpper().at(0).toLatin1();
        // -1 stands for no width given; paintRow() treats 0 the same way.
        c.width = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
        m_cells.append(c);
    }
}

ZListBoxItem::Cell *ZListBoxItem::cell(int element)
{
    return element >= 0 && element < m_cells.size() ? &m_cells[element] : nullptr;
}

const ZListBoxItem::Cell *ZListBoxItem::cell(int element) const
{
    return element >= 0 && element < m_cells.size() ? &m_cells.at(element) : nullptr;
}

void ZListBoxItem::changed()
{
    if (m_list && m_inserted) {
        // The cached height still dates from before the change, so it must be read before the
        // reset. With text lines of 17 pixels, a second line takes the row from 26 to 42, and 16
        // is added to the list's total.
        const int before = height();
        m_height = -1;
        m_list->m_totalHeight += height() - before;
        m_list->rowsChanged();
    } else {
        m_height = -1;
    }
}

void ZListBoxItem::setPixmap(int element, const QPixmap &pixmap)
{
    Cell *c = cell(element);
    if (!c)
        return;
    // In a text cell the picture belongs to the first line, which is created if the cell has none;
    // pixmap() reads it from the same place.
    if (c->kind == 'M') {
        if (c->lines.isEmpty())
            c->lines.append(Line());
        c->lines.first().pixmap = pixmap;
    } else {
        c->pixmap = pixmap;
    }
    changed();
}

QPixmap ZListBoxItem::pixmap(int element) const
{
    const Cell *c = cell(element);
    if (!c)
        return QPixmap();
    if (c->kind == 'M')
        return c->lines.isEmpty() ? QPixmap() : c->lines.first().pixmap;
    return c->pixmap;
}

void ZListBoxItem::appendSubItem(int element, const QString &text, bool, const QPixmap &pixmap)
{
    Cell *c = cell(element);
    if (!c || c->kind != 'M')
        return;
    c->lines.append(Line{text, pixmap});
    changed();
}

void ZListBoxItem::setSubItem(int element, int line, const QString &text, bool,
                              const QPixmap &pixmap)
{
    Cell *c = cell(element);
    if (!c || c->kind != 'M' || line < 0)
        return;
    while (c->lines.size() <= line)
        c->lines.append(Line());
    c->lines[line] = Line{text, pixmap};
    changed();
}

QString ZListBoxItem::getSubItemText(int element, int line, bool) const
{
    const Cell *c = cell(element);
    if (!c || line < 0 || line >= c->lines.size())
        return QString();
    return c->lines.at(line).text;
}

int ZListBoxItem::subItemCount(int element) const
{
    const Cell *c = cell(element);
    return c ? int(c->lines.size()) : 0;
}

// The first line of the first text cell, which is also what ZListBox::sort() compares. Later text
// cells are not looked at, even if the first is empty.
QString ZListBoxItem::text() const
{
    for (const Cell &c : m_cells) {
        if (c.kind == 'M')
            return c.lines.isEmpty() ? QString() : c.lines.first().text;
    }
    return QString();
}

QStringList ZListBoxItem::textLines() const
{
    QStringList lines;
    for (const Cell &c : m_cells) {
        if (c.kind != 'M')
            continue;
        for (const Line &line : c.lines)
            lines.append(line.text);
        break;
    }
    return lines;
}

bool ZListBoxItem::isCheckable() const
{
    return std::any_of(m_cells.begin(), m_cells.end(),
                       [](const Cell &c) { return c.kind == 'R' || c.kind == 'C'; });
}

bool ZListBoxItem::isRadio() const
{
    return std::any_of(m_cells.begin(), m_cells.end(),
                       [](const Cell &c) { return c.kind == 'R'; });
}

void ZListBoxItem::setChecked(bool on)
{
    // A row in a list is checked through the list, so that other radio rows are unchecked.
    // checkItem() writes m_checked itself and does not call back here.
    if (m_list && m_inserted) {
        const int i = m_list->index(this);
        if (i >= 0) {
            m_list->checkItem(i, on);
            return;
        }
    }
    m_checked = on;
}

int ZListBoxItem::height() const
{
    if (m_height < 0)
        m_height = measureHeight();
    return m_height;
}

int ZListBoxItem::measureHeight() const
{
    // A row without a list is measured with the application's font at the list's default size;
    // insertItems() measures it again for its list.
    const int lineHeight = m_list ? m_list->lineHeight()
                                  : QFontMetrics(listFont(QApplication::font())).height();
    int h = 0;
    for (const Cell &c : m_cells) {
        if (c.kind == 'I') {
            // The picture's own height counts, even where paintRow() shrinks it to the cell's
            // width.
            h = qMax(h, c.pixmap.height());
        } else if (c.kind == 'M') {
            int lines = 0;
            // paintRow() adds up the line heights by the same rule; if the two differed, text
            // would be clipped or off centre.
            for (const Line &line : c.lines)
                lines += qMax(lineHeight, line.pixmap.isNull() ? 0 : LinePictureSize);
            h = qMax(h, lines);
        }
    }
    // The tallest cell decides. One line of 17 gives 17 + 8 = 25, raised to 26; two lines give 42.
    return qMax(MinRowHeight, h + 2 * Padding);
}

// -------------------------------------------------------------------- ZListBox

ZListBox::ZListBox(const QString &format, QWidget *parent, int flags, int classId)
    : QWidget(parent), m_classId(classId), m_format(format)
{
    Q_UNUSED(flags);
    setObjectName(QStringLiteral("ZListBox"));
    setFont(listFont(font()));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ZListBox::~ZListBox()
{
    // Deletes the rows still inserted; those taken out before are left to whoever took them.
    clear();
}

void ZListBox::insertItem(ZListBoxItem *item, int index, bool autoHighlight)
{
    insertItems({item}, index, autoHighlight);
}

// Adds a batch with a single relayout at the end. Null rows are skipped, and an index out of range
// appends. Rows inserted in another list are taken out of it first.
void ZListBox::insertItems(const QList<ZListBoxItem *> &items, int index, bool autoHighlight)
{
    QList<ZListBoxItem *> rows;
    rows.reserve(items.size());
    for (ZListBoxItem *item : items) {
        // A row already in this list (or twice in the batch) is left where it is.
        if (!item || (item->m_inserted && item->m_list == this))
            continue;
        if (item->m_list && item->m_list != this && item->m_inserted) {
            const int old = item->m_list->index(item);
            if (old >= 0)
                item->m_list->takeItem(old);
        }
        // The height may have been measured with another list's font.
        if (item->m_list != this)
            item->m_height = -1;
        // Both are set before height() is called, so that the row is measured with this list's
        // font, and a second mention of it in the batch is skipped.
        item->m_list = this;
        item->m_inserted = true;
        if (item->m_cells.isEmpty() && item->m_format.isEmpty())
            item->setFormat(m_format);
        m_totalHeight += item->height();
        rows.append(item);
    }
    if (rows.isEmpty())
        return;
    const bool wasEmpty = m_items.isEmpty();
    if (index < 0 || index > m_items.size())
        index = int(m_items.size());
    // Opens the whole gap at once and fills it, instead of shifting the later rows once per new
    // row. Nothing may use m_items until the nulls are overwritten.
    m_items.insert(index, rows.size(), nullptr);
    std::copy(rows.begin(), rows.end(), m_items.begin() + index);
    // The current row stays current: with row 2 current, three rows inserted at 1 make it row 5.
    // The automatic highlight of the first row emits no signal.
    if (m_current >= index)
        m_current += int(rows.size());
    else if (m_current < 0 && autoHighlight && wasEmpty)
        m_current = 0;
    rowsChanged();
}

void ZListBox::insertItem(const QString &text, int index)
{
    auto *row = new ZListBoxItem(this, m_format.isEmpty() ? QStringLiteral("%M") : m_format);
    // The text goes into the first text cell; a format without one gives a row without text. The
    // row is filled before it is inserted, so the list is laid out only once.
    for (int e = 0; e < row->elementCount(); ++e) {
        if (row->m_cells.at(e).kind == 'M') {
            row->appendSubItem(e, text);
            break;
        }
    }
    insertItem(row, index);
}

// Takes the row out without deleting it; the caller then owns it. An index out of range returns
// null.
ZListBoxItem *ZListBox::takeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    ZListBoxItem *row = m_items.takeAt(index);
    m_totalHeight -= row->height();
    row->m_inserted = false;
    // The row that moves up becomes current, or the new last one: taking row 4 of five leaves row
    // 3 current. highlighted() is not emitted.
    if (m_current == index)
        m_current = m_items.isEmpty() ? -1 : qMin(index, count() - 1);
    else if (m_current > index)
        --m_current;
    rowsChanged();
    return row;
}

void ZListBox::removeItem(int index)
{
    // Deleting the null returned for a bad index does nothing.
    delete takeItem(index);
}

void ZListBox::clear()
{
    // The list is emptied before any row is deleted, and m_inserted is reset, so that the rows'
    // destructors do not call back into takeItem().
    const QList<ZListBoxItem *> rows = m_items;
    m_items.clear();
    m_totalHeight = 0;
    m_current = -1;
    m_scroll = 0;
    for (ZListBoxItem *row : rows) {
        row->m_inserted = false;
        delete row;
    }
    rowsChanged();
}

void ZListBox::moveItem(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    // Remembered by pointer, so the same row stays current wherever it ends up. Without a current
    // row this is null, and index() turns that back into -1.
    const ZListBoxItem *current = item(m_current);
    m_items.move(from, to);
    m_current = index(current);
    rowsChanged();
}

void ZListBox::sort(bool ascending)
{
    const ZListBoxItem *current = item(m_current);
    std::stable_sort(m_items.begin(), m_items.end(),
                     [ascending](const ZListBoxItem *a, const ZListBoxItem *b) {
                         const int c = QString::localeAwareCompare(a->text(), b->text());
                         // Descending order turns the comparison round instead of reversing the
                         // result, so rows with equal texts keep their order both ways.
                         return ascending ? c < 0 : c > 0;
                     });
    m_current = index(current);
    rowsChanged();
}

ZListBoxItem *ZListBox::item(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

int ZListBox::index(const ZListBoxItem *row) const
{
    return row ? int(m_items.indexOf(const_cast<ZListBoxItem *>(row))) : -1;
}

QString ZListBox::text(int index) const
{
    const ZListBoxItem *row = item(index);
    return row ? row->text() : QString();
}

// Emits highlighted() when the row changes, or on request when it does not. An index out of range
// is ignored, so this cannot clear the current row. The signal comes last, when the scroll is
// already settled.
void ZListBox::setCurrentItem(int index, bool notify)
{
    if (index < 0 || index >= count())
        return;
    const bool moved = index != m_current;
    m_current = index;
    ensureVisible(index);
    update();
    if (moved || notify)
        emit highlighted(index);
}

void ZListBox::checkItem(int index, bool on)
{
    ZListBoxItem *row = item(index);
    if (!row)
        return;
    // All radio rows of the list form one group. Unchecking a radio row checks no other, so the
    // group can be left without a choice.
    if (on && row->isRadio()) {
        for (ZListBoxItem *other : std::as_const(m_items)) {
            if (other != row && other->isRadio())
                other->m_checked = false;
        }
    }
    row->m_checked = on;
    update();
}

bool ZListBox::itemChecked(int index) const
{
    const ZListBoxItem *row = item(index);
    return row && row->isChecked();
}

// The first checked row from the top, or -1; with check boxes there may be more below it.
int ZListBox::getCheckedItemIndex() const
{
    for (int i = 0; i < count(); ++i) {
        if (m_items.at(i)->isChecked())
            return i;
    }
    return -1;
}

int ZListBox::topItem() const
{
    // An empty list has no row at 0 and reports 0, not -1.
    return qMax(0, rowAt(0));
}

QSize ZListBox::sizeHint() const
{
    return QSize(240, qMax(m_totalHeight, MinRowHeight));
}

int ZListBox::lineHeight() const
{
    if (m_lineHeight < 0)
        m_lineHeight = QFontMetrics(font()).height();
    return m_lineHeight;
}

void ZListBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // Reset before the rows are measured, because they ask lineHeight(). The total is built
        // anew, as each old height is void.
        m_lineHeight = -1;
        m_totalHeight = 0;
        for (ZListBoxItem *row : std::as_const(m_items)) {
            row->m_height = -1;
            m_totalHeight += row->height();
        }
        rowsChanged();
    }
    QWidget::changeEvent(event);
}

// Relative to the top of the view, so negative for a row that starts above it. Adds up the heights
// of the rows before it.
int ZListBox::rowTop(int index) const
{
    int y = -m_scroll;
    for (int i = 0; i < index && i < m_items.size(); ++i)
        y += m_items.at(i)->height();
    return y;
}

int ZListBox::rowAt(int y) const
{
    int top = -m_scroll;
    for (int i = 0; i < m_items.size(); ++i) {
        const int h = m_items.at(i)->height();
        if (y >= top && y < top + h)
            return i;
        top += h;
    }
    // No row here, as in the empty space below the last one.
    return -1;
}

void ZListBox::ensureVisible(int index)
{
    const ZListBoxItem *row = item(index);
    if (!row)
        return;
    const int top = rowTop(index);
    // A row above the view is brought to its top. One below moves the scroll just far enough,
    // rounded up to a row's start: with rows of 26 and a view of 100, row 4 ends at 130, so 30 is
    // needed and 52 is used. The minimum with top keeps the start of a row taller than the view in
    // sight.
    if (top < 0)
        m_scroll += top;
    else if (top + row->height() > height() && height() > 0)
        m_scroll += qMin(top, rowStartFrom(m_scroll + top + row->height() - height()) - m_scroll);
}

// The first row start at or after this many pixels, or the end of the rows if there is none.
// Rounding up, not down, is what lets ensureVisible() show the whole row.
int ZListBox::rowStartFrom(int pixels) const
{
    int top = 0;
    for (const ZListBoxItem *row : m_items) {
        if (top >= pixels)
            break;
        top += row->height();
    }
    return top;
}

void ZListBox::rowsChanged()
{
    // Keep the scroll inside the rows after rows went away or the list grew.
    const int total = sizeHint().height();
    // Ten rows of 26 in a view of 100 allow a scroll of up to 160, which becomes 182, the start of
    // row 7; the last three rows then show with a gap below them.
    m_scroll = rowStartFrom(qBound(0, m_scroll, qMax(0, total - height())));
    if (m_current >= 0)
        ensureVisible(m_current);
    updateGeometry();
    update();
}

void ZListBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rowsChanged();
}

void ZListBox::choose()
{
    ZListBoxItem *row = item(m_current);
    if (!row)
        return;
    // A radio row can only be switched on here, while a check box is toggled. This happens before
    // returnPressed(), so receivers see the new state.
    if (row->isRadio())
        checkItem(m_current, true);
    else if (row->isCheckable())
        checkItem(m_current, !row->isChecked());
    emit returnPressed(row);
}

void ZListBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case PhoneKey::Up:
        // Without a current row, Up and Down both start at the first. At either end the key is
        // still accepted, so it does not reach the parent.
        if (m_current > 0)
            setCurrentItem(m_current - 1);
        else if (m_current < 0 && count() > 0)
            setCurrentItem(0);
        break;
    case PhoneKey::Down:
        if (m_current < count() - 1)
            setCurrentItem(m_current + 1);
        break;
    case PhoneKey::Center:
        // Holding the key down chooses only once; the repeats are accepted without effect.
        if (!event->isAutoRepeat())
            choose();
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void ZListBox::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = rowAt(int(event->position().y()));
    // Must be read before setCurrentItem(), which makes the pressed row current; afterwards the
    // first tap on a row would already choose it.
    m_pressedOnCurrent = m_pressedRow >= 0 && m_pressedRow == m_current;
    if (m_pressedRow >= 0)
        setCurrentItem(m_pressedRow);
}

void ZListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap on the row that was already current chooses it, as the centre key.
    if (m_pressedOnCurrent && rowAt(int(event->position().y())) == m_pressedRow)
        choose();
    m_pressedRow = -1;
    m_pressedOnCurrent = false;
}

void ZListBox::paintEvent(QPaintEvent *)
{
    // No ground of its own: the rows stand on the window's theme background.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    int top = -m_scroll;
    for (int i = 0; i < m_items.size(); ++i) {
        const ZListBoxItem &row = *m_items.at(i);
        const QRect box(0, top, width(), row.height());
        top += box.height();
        if (box.bottom() < 0)
            continue;
        // A row the view would cut is left for the scroll to bring in
        // whole, unless it is taller than the view.
        if (box.top() >= height() || (box.bottom() >= height() && box.top() > 0))
            break;
        paintRow(p, row, box, i == m_current);
    }
    // Where the rows go on beyond the view, a thin bar tells how far.
    const int total = sizeHint().height();
    if (total > height() && height() > 0) {
        // The bar takes the share of the height that is in view, but at least 12 pixels: a view of
        // 100 over 260 gives 38. At a scroll of 52 it starts at 62 * 52 / 160 = 20.
        const int barHeight = qMax(12, height() * height() / total);
        const int barTop = (height() - barHeight) * m_scroll / qMax(1, total - height());
        p.setPen(Qt::NoPen);
        p.setBrush(faded(ThemeLook::current().text, 140));
        p.drawRoundedRect(QRect(width() - 4, barTop, 3, barHeight), 1.5, 1.5);
    }
}

void ZListBox::paintRow(QPainter &p, const ZListBoxItem &row, const QRect &box, bool current) const
{
    const ThemeLook &look = ThemeLook::current();
    if (current) {
        QLinearGradient shade(0, box.top(), 0, box.bottom());
        shade.setColorAt(0, look.highlight.lighter(130));
        shade.setColorAt(1, look.highlight);
        p.fillRect(box, shade);
    } else {
        p.setPen(faded(look.text, 50));
        p.drawLine(box.left() + Padding, box.bottom(), box.right() - Padding, box.bottom());
    }
    const QColor ink = current ? look.highlightText : look.text;
    const QFontMetrics fm(font());

    p.save();
    // Keeps cells from painting over neighbouring rows; the restore() at the end lifts it.
    p.setClipRect(box);
    int x = box.left() + Padding;
    for (int e = 0; e < row.m_cells.size(); ++e) {
        if (x >= box.right())
            break;
        const ZListBoxItem::Cell &c = row.m_cells.at(e);
        if (c.kind == 'R' || c.kind == 'C') {
            const int w = c.width > 0 ? c.width : MarkSize + Padding;
            // The half pixel puts the thin outline on pixel centres, where antialiasing leaves it
            // sharp.
            const QRectF mark(x + 0.5, box.center().y() - MarkSize / 2 + 0.5, MarkSize - 1,
                              MarkSize - 1);
            p.setPen(QPen(ink, 1.2));
            p.setBrush(Qt::NoBrush);
            if (c.kind == 'R')
                p.drawEllipse(mark);
            else
                p.drawRoundedRect(mark, 2, 2);
            if (row.isChecked()) {
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                if (c.kind == 'R') {
                    p.drawEllipse(mark.adjusted(3.5, 3.5, -3.5, -3.5));
                } else {
                    p.setPen(QPen(ink, 2));
                    p.drawPolyline(QPolygonF{mark.topLeft() + QPointF(3, 7),
                                             mark.topLeft() + QPointF(6, 10),
                                             mark.topLeft() + QPointF(11, 3)});
                }
            }
            x += w;
        } else if (c.kind == 'I') {
            // A cell without a width takes its picture's width but at least 24, and nothing at all
            // without a picture. A fixed width is reserved even when the picture is missing, so
            // the texts of such rows stay in line.
            const int w = c.width > 0 ? c.width
                                      : (c.pixmap.isNull() ? 0 : qMax(c.pixmap.width(), DefaultPictureWidth));
            if (!c.pixmap.isNull() && w > 0) {
                QPixmap picture = c.pixmap;
                const int maxH = box.height() - 2;
                // Pictures are only ever shrunk; smaller ones are centred at their own size.
                if (picture.width() > w || picture.height() > maxH)
                    picture = picture.scaled(w, maxH, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                p.drawPixmap(x + (w - picture.width()) / 2,
                             box.top() + (box.height() - picture.height()) / 2, picture);
            }
            x += w + (w > 0 ? Padding : 0);
        } else {
            // A text cell without a width takes the rest of the row. The next x is then the right
            // edge, so cells after it are not drawn.
            const int w = c.width > 0 ? c.width : box.right() - Padding - x;
            int lineHeights = 0;
            for (const ZListBoxItem::Line &line : c.lines)
                lineHeights += qMax(fm.height(), line.pixmap.isNull() ? 0 : LinePictureSize);
            int y = box.top() + (box.height() - lineHeights) / 2;
            p.setPen(ink);
            for (int l = 0; l < c.lines.size(); ++l) {
                const ZListBoxItem::Line &line = c.lines.at(l);
                // Measured with the full font even for the smaller detail lines, to match the
                // height the row was given.
                const int h = qMax(fm.height(), line.pixmap.isNull() ? 0 : LinePictureSize);
                int tx = x;
                if (!line.pixmap.isNull()) {
                    const QPixmap small = line.pixmap.scaled(LinePictureSize, LinePictureSize,
                                                             Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation);
                    p.drawPixmap(tx, y + (h - small.height()) / 2, small);
                    tx += LinePictureSize + Padding;
                }
                QFont f = font();
                // Further lines of a field are its details: smaller, as readable.
                if (l > 0)
                    f.setPixelSize(12);
                p.setFont(f);
                // A field wider than the row (a fixed width) is cut where the row
                // ends, with its "…" there, not past the edge.
                const int avail = qMax(0, qMin(x + w, box.right() - Padding) - tx);
                p.drawText(QRect(tx, y, avail, h), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetrics(f).elidedText(line.text, Qt::ElideRight, avail));
                p.setFont(font());
                y += h;
            }
            x += w + Padding;
        }
    }
    p.restore();
}
