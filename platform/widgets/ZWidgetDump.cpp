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

namespace ZWidgetDump {

namespace {

// The part of the widget that its ancestors up to the window leave visible,
// in window coordinates; empty when nothing shows.
QRect visiblePart(const QWidget *widget, const QWidget *window)
{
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
    if (widget->isWindow()) {
        // A popup of the window: place it by screen position.
        const QPoint origin = window->mapToGlobal(contentOrigin);
        e.geometry = QRect(widget->mapToGlobal(QPoint(0, 0)) - origin, widget->size());
        e.visible = widget->isVisible() && !widget->size().isEmpty();
        return e;
    }
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    e.geometry = QRect(at - contentOrigin, widget->size());
    e.visible = widget->isVisibleTo(window) && !visiblePart(widget, window).isEmpty();
    return e;
}

QString listText(const ZListBox *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) {
        const ZListBoxItem *row = list->item(i);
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
    if (auto *main = qobject_cast<const ZMainWidget *>(widget->parentWidget())) {
        if (widget->objectName() == QLatin1String("header"))
            return main->getMainWidgetTitle();
    }
    return QString();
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
        out.append(QJsonObject{{QStringLiteral("name"), e.name},
                               {QStringLiteral("x"), e.geometry.x()},
                               {QStringLiteral("y"), e.geometry.y()},
                               {QStringLiteral("w"), e.geometry.width()},
                               {QStringLiteral("h"), e.geometry.height()},
                               {QStringLiteral("visible"), e.visible},
                               {QStringLiteral("text"), e.text}});
    }
    return out;
}

} // namespace ZWidgetDump
