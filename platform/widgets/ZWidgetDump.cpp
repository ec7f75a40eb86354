/*
 * Walks the named widgets under a main window and records for each its place, whether it can be
 * seen, its text and, for labels and soft keys, how that text is drawn. collect() filters the
 * widgets and entryFor() fills one Entry, calling textOf() for the full text and measureText() for
 * the drawn one; toJson() writes the finished list. Both text functions find the kind of widget by
 * trying casts in turn. They are public, so a window that collect() does not cover can be
 * described in the same way.
 */
#include "platform/widgets/ZWidgetDump.h"

#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZMainWidget.h"
#include "platform/widgets/ZNumPickerDlg.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "platform/widgets/ZPopup.h"
#include "platform/widgets/ZSoftKey.h"

#include <QJsonObject>
#include <QLabel>
#include <QTextLayout>

#include <cmath>

namespace ZWidgetDump {

namespace {

// The part of the widget that its ancestors up to the window leave visible,
// in window coordinates; empty when nothing shows.
QRect visiblePart(const QWidget *widget, const QWidget *window)
{
    // Each ancestor's rectangle cuts the part further, and the window's own rectangle cuts it
    // last. A child at (321, 321) of a 240 x 320 panel shares no pixel with it, so the result is
    // empty. Siblings lying on top are not considered.
    QRect part(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        part &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    return part & window->rect();
}

Entry entryFor(const QWidget *widget, const ZMainWidget *window)
{
    const QPoint contentOrigin = window->contentRect().topLeft();
    Entry e;
    e.name = widget->objectName();
    e.text = textOf(widget);
    measureText(widget, e);
    if (widget->isWindow()) {
        // A popup of the window: place it by screen position.
        const QPoint origin = window->mapToGlobal(contentOrigin);
        e.geometry = QRect(widget->mapToGlobal(QPoint(0, 0)) - origin, widget->size());
        e.visible = widget->isVisible() && !widget->size().isEmpty();
    } else {
        const QPoint at = widget->mapTo(window, QPoint(0, 0));
        e.geometry = QRect(at - contentOrigin, widget->size());
        // isVisibleTo() asks whether the widget would show once the window does, so a dump of a
        // hidden window still tells its shown elements from its hidden ones.
        e.visible = widget->isVisibleTo(window) && !visiblePart(widget, window).isEmpty();
    }
    return e;
}

QString listText(const ZListBox *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) {
        const ZListBoxItem *row = list->item(i);
        // A checked current row with two lines reads "> (*) first / second".
        QString line = i == list->currentItem() ? QStringLiteral("> ") : QString();
        if (row->isCheckable())
            line += row->isChecked() ? QStringLiteral("(*) ") : QStringLiteral("( ) ");
        rows.append(line + row->textLines().join(QStringLiteral(" / ")));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

QString textOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const ZLabel *>(widget))
        return label->text();
    if (auto *list = qobject_cast<const ZListBox *>(widget))
        return listText(list);
    if (auto *number = qobject_cast<const ZNumModule *>(widget))
        return QString::number(number->getValue());
    if (auto *popup = qobject_cast<const ZPopup *>(widget))
        return popup->title();
    if (auto *plain = qobject_cast<const QLabel *>(widget))
        return plain->text();
    // A widget of this name is answered with the title of the popup it stands in; outside a ZPopup
    // it falls through to the casts below.
    if (widget->objectName() == QLatin1String("popupTitle")) {
        if (auto *popup = qobject_cast<const ZPopup *>(widget->window()))
            return popup->title();
    }
    if (auto *bar = qobject_cast<const ZSoftKey *>(widget))
        return bar->shownText(ZSoftKey::LEFT) + QLatin1Char('|') + bar->shownText(ZSoftKey::RIGHT);
    if (auto *menu = qobject_cast<const ZOptionsMenu *>(widget)) {
        QStringList items;
        for (int i = 0; i < menu->count(); ++i)
            items.append(menu->text(menu->idAt(i)));
        return items.join(QLatin1Char('\n'));
    }
    // Only a direct child of the main window counts as its header; a widget deeper down with the
    // same name gets no title from here.
    if (auto *main = qobject_cast<const ZMainWidget *>(widget->parentWidget())) {
        if (widget->objectName() == QLatin1String("header"))
            return main->getMainWidgetTitle();
    }
    return QString();
}

void measureText(const QWidget *widget, Entry &entry)
{
    if (auto *label = qobject_cast<const ZLabel *>(widget)) {
        // What the screen shows: a label its window cuts shows only part.
        entry.shown = label->seenLines().join(QLatin1Char('\n'));
        entry.textWidth = label->textRect().width();
        entry.color = label->fontColor();
        entry.textRect = label->textRect();
        return;
    }
    if (auto *bar = qobject_cast<const ZSoftKey *>(widget)) {
        const QString left = bar->drawnText(ZSoftKey::LEFT);
        const QString right = bar->drawnText(ZSoftKey::RIGHT);
        const QFontMetrics metrics(bar->font());
        entry.shown = left + QLatin1Char('|') + right;
        // Texts 40 and 50 wide need 16 + 40 + 50 + 8 = 114; with one text empty the gap drops out,
        // so 40 alone needs 56.
        entry.textWidth = 2 * ZSoftKey::TextMargin + metrics.horizontalAdvance(left)
                          + metrics.horizontalAdvance(right)
                          + (left.isEmpty() || right.isEmpty() ? 0 : ZSoftKey::TextGap);
        entry.color = bar->textColor();
        entry.textRect = bar->rect();
        return;
    }
    auto *plain = qobject_cast<const QLabel *>(widget);
    // Other widgets keep the entry's textWidth of -1, by which toJson() leaves the drawing keys
    // out.
    if (!plain)
        return;
    // A label that cuts its text itself says what it draws.
    const QVariant drawn = plain->property("shownText");
    const QString text = drawn.isValid() ? drawn.toString() : plain->text();
    // Likewise a label that picks its colour when it paints.
    const QVariant ink = plain->property("shownColor");
    entry.color = ink.isValid() ? ink.value<QColor>()
                                : plain->palette().color(plain->foregroundRole());
    entry.textRect = plain->contentsRect();
    const QFontMetrics metrics(plain->font());
    const int room = plain->contentsRect().width();
    QStringList lines;
    qreal widest = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (!plain->wordWrap()) {
            lines.append(paragraph);
            widest = qMax(widest, qreal(metrics.horizontalAdvance(paragraph)));
            continue;
        }
        // As QLabel wraps: between words, never inside one, so a long word
        // stands out.
        QTextLayout layout(paragraph, plain->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            // The line's range takes in the space it broke at, which trimmed() drops.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            // A word wider than the room is not broken, so the natural width goes beyond room and
            // the entry shows that the text does not fit.
            widest = qMax(widest, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    entry.shown = lines.join(QLatin1Char('\n'));
    // The frame and margins, plain->width() - room, are added so that textWidth compares with the
    // widget's full width: a widest line of 50.2 in a label 200 wide with a room of 192 gives 51 +
    // 8 = 59. Rounding up keeps a fraction of a pixel from being lost.
    entry.textWidth = text.isEmpty() ? 0 : int(std::ceil(widest)) + plain->width() - room;
}

QList<Entry> collect(const ZMainWidget *window)
{
    QList<Entry> entries;
    if (!window)
        return entries;
    const QList<QWidget *> widgets =
        window->findChildren<QWidget *>(QString(), Qt::FindChildrenRecursively);
    for (const QWidget *widget : widgets) {
        if (widget->objectName().isEmpty())
            continue;
        // Popups made by the window are windows of their own: they are dumped
        // as such, and their widgets with them. Only its options menu counts here.
        if (widget->window() != window && !qobject_cast<const ZOptionsMenu *>(widget))
            continue;
        // A closed menu is left out altogether, while other hidden widgets are entered as not
        // visible.
        if (qobject_cast<const ZOptionsMenu *>(widget) && !widget->isVisible())
            continue;
        entries.append(entryFor(widget, window));
    }
    return entries;
}

QJsonArray toJson(const QList<Entry> &entries)
{
    QJsonArray out;
    for (const Entry &e : entries) {
        QJsonObject o{{QStringLiteral("name"), e.name},
                      {QStringLiteral("x"), e.geometry.x()},
                      {QStringLiteral("y"), e.geometry.y()},
                      {QStringLiteral("w"), e.geometry.width()},
                      {QStringLiteral("h"), e.geometry.height()},
                      {QStringLiteral("visible"), e.visible},
                      {QStringLiteral("text"), e.text}};
        // The default -1 means that measureText() did not measure this element; an empty plain
        // label has 0 and still gets these keys.
        if (e.textWidth >= 0) {
            o.insert(QStringLiteral("shown"), e.shown);
            o.insert(QStringLiteral("textWidth"), e.textWidth);
            // name() writes the colour without its alpha.
            o.insert(QStringLiteral("color"), e.color.name());
            o.insert(QStringLiteral("textRect"),
                     QJsonArray{e.textRect.x(), e.textRect.y(), e.textRect.width(),
                                e.textRect.height()});
        }
        out.append(o);
    }
    return out;
}

} // namespace ZWidgetDump
