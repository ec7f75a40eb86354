#include "platform/widgets/ZPopupDump.h"

#include "platform/widgets/ZListBox.h"
#include "platform/widgets/ZMainWidget.h"
#include "platform/widgets/ZPopup.h"

#include <QApplication>
#include <QLabel>

namespace ZPopupDump {

QList<ZPopup *> openPopups()
{
    QList<ZPopup *> popups;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (auto *popup = qobject_cast<ZPopup *>(w); popup && popup->isVisible())
            popups.append(popup);
    }
    return popups;
}

QString textOf(const QWidget *widget)
{
    if (!widget)
        return QString();
    if (auto *popup = qobject_cast<const ZPopup *>(widget))
        return popup->title();
    if (auto *list = qobject_cast<const ZListBox *>(widget)) {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows.append(list->text(i));
        return rows.join(QLatin1Char('\n'));
    }
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (widget->objectName() == QLatin1String("popupTitle")) {
        if (auto *popup = qobject_cast<const ZPopup *>(widget->window()))
            return popup->title();
    }
    return ZWidgetDump::textOf(widget);
}

QList<ZWidgetDump::Entry> collect(const QWidget *window, const ZMainWidget *over)
{
    QList<ZWidgetDump::Entry> entries;
    if (!window)
        return entries;
    const QPoint origin =
        over ? over->mapToGlobal(over->contentRect().topLeft()) : window->mapToGlobal(QPoint(0, 0));
    auto entryFor = [&](const QWidget *w) {
        ZWidgetDump::Entry e;
        e.name = w->objectName();
        e.text = textOf(w);
        e.geometry = QRect(w->mapToGlobal(QPoint(0, 0)) - origin, w->size());
        e.visible = (w == window ? w->isVisible() : w->isVisibleTo(window) && window->isVisible())
                    && !w->size().isEmpty();
        return e;
    };
    if (!window->objectName().isEmpty())
        entries.append(entryFor(window));
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (w->objectName().isEmpty() || w->isWindow())
            continue;
        entries.append(entryFor(w));
    }
    return entries;
}

} // namespace ZPopupDump
