/*
 * Finds the visible popups among the application's top-level windows and turns one window into
 * dump entries, with text and measurements taken from ZWidgetDump.
 */
#include "platform/widgets/ZPopupDump.h"

#include "platform/widgets/ZMainWidget.h"
#include "platform/widgets/ZPopup.h"

#include <QApplication>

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

QList<ZWidgetDump::Entry> collect(const QWidget *window, const ZMainWidget *over)
{
    QList<ZWidgetDump::Entry> entries;
    if (!window)
        return entries;
    // Places are differences of global positions: a popup at (10, 180) over a content area
    // starting at (10, 30) is entered at (0, 150).
    const QPoint origin =
        over ? over->mapToGlobal(over->contentRect().topLeft()) : window->mapToGlobal(QPoint(0, 0));
    auto entryFor = [&](const QWidget *w) {
        ZWidgetDump::Entry e;
        e.name = w->objectName();
        e.text = ZWidgetDump::textOf(w);
        ZWidgetDump::measureText(w, e);
        e.geometry = QRect(w->mapToGlobal(QPoint(0, 0)) - origin, w->size());
        // isVisibleTo() alone can hold for children of a hidden window too, so the window's own
        // state is asked as well; an empty size counts as unseen.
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
