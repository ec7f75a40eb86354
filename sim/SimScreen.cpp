/*
 * Puts the phone's screen together from the application's separate top-level windows, as a picture
 * and as JSON lines, and finds the window that has the keyboard. All three uses walk the same list
 * from otherWindows, bottom window first, so they agree on what is in front. The list is sorted by
 * stamps that an application-wide event filter gives windows as they show or activate, which is
 * why watchWindows has to run before the first one shows. Windows handed to excludeWindow, and
 * those they own, are left out.
 */
#include "sim/SimScreen.h"

#include "platform/widgets/SlideTimer.h"
#include "platform/widgets/ZMainWidget.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "platform/widgets/ZWidgetDump.h"

#include <QApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace SimScreen {

namespace {

bool isInside(const QObject *object, const QObject *ancestor)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}

// Notes the moment each window came to the front (shown or activated): the
// window system keeps the stacking order to itself, and the application's
// list of windows has none.
class WindowOrder : public QObject
{
public:
    static WindowOrder &instance()
    {
        // Made on the first call, which must come after the QApplication exists: the filter is
        // installed on qApp and deleted with it.
        static WindowOrder *order = new WindowOrder(qApp);
        return *order;
    }
    // A window without a stamp gives 0 and so sorts lowest in its group.
    quint64 stamp(const QWidget *window) const { return m_stamps.value(window); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::Hide)
            return false;
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || !widget->isWindow())
            return false;
        // Hiding drops the stamp, and showing again gives a new, higher one. With A at 1 and B at
        // 2, hiding and showing A makes it 3, above B.
        if (type == QEvent::Hide)
            m_stamps.remove(widget);
        else
            m_stamps.insert(widget, ++m_last);
        return false;
    }

private:
    explicit WindowOrder(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

    QHash<const QWidget *, quint64> m_stamps;
    quint64 m_last = 0;
};

QList<QPointer<QWidget>> &excluded()
{
    // A QPointer turns null when its window is deleted, and isPhoneWindow skips those entries.
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// The application's other visible windows from the bottom up: full-screen
// dialogs first, then popups, then the windows that stay on top (what the
// phone itself shows), each group in the order they came to the front. An
// options menu of a window is part of that window's dump already.
QList<QWidget *> otherWindows(const ZMainWidget *desktop)
{
    QList<QWidget *> dialogs;
    QList<QWidget *> popups;
    QList<QWidget *> onTop;
    const QList<QWidget *> all = QApplication::topLevelWidgets();
    for (QWidget *window : all) {
        if (window == desktop || !window->isVisible() || !isPhoneWindow(window))
            continue;
        // Tested first: a ZMainWidget that stays on top belongs with the top group, not with the
        // dialogs below the popups.
        if (window->windowFlags() & Qt::WindowStaysOnTopHint)
            onTop.append(window);
        else if (qobject_cast<ZMainWidget *>(window))
            dialogs.append(window);
        else
            popups.append(window);
    }
    const WindowOrder &order = WindowOrder::instance();
    const auto below = [&order](const QWidget *a, const QWidget *b) {
        return order.stamp(a) < order.stamp(b);
    };
    // Stable, so windows with equal stamps keep the order Qt lists them in.
    std::stable_sort(dialogs.begin(), dialogs.end(), below);
    std::stable_sort(popups.begin(), popups.end(), below);
    std::stable_sort(onTop.begin(), onTop.end(), below);
    return dialogs + popups + onTop;
}

QString jsonText(const QString &text)
{
    // Qt does the escaping: the text goes into an array of one, and the brackets are cut off. The
    // text a"b gives ["a\"b"] and then "a\"b". The quotes are part of the result, so the formats
    // below put none around it.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString dumpLine(const QString &window, const ZWidgetDump::Entry &e)
{
    // A negative textWidth marks an entry without measured text; its line then has none of these
    // extra fields.
    const QString label =
        e.textWidth < 0 ? QString()
                        : QStringLiteral(", \"shown\": %1, \"textWidth\": %2, \"color\": \"%3\", "
                                         "\"textRect\": [%4, %5, %6, %7]")
                              .arg(jsonText(e.shown))
                              .arg(e.textWidth)
                              .arg(e.color.name())
                              .arg(e.textRect.x())
                              .arg(e.textRect.y())
                              .arg(e.textRect.width())
                              .arg(e.textRect.height());
    return QStringLiteral("{\"window\": %1, \"name\": %2, \"x\": %3, \"y\": %4, \"w\": %5, "
                          "\"h\": %6, \"visible\": %7, \"text\": %8%9}")
        .arg(jsonText(window), jsonText(e.name))
        .arg(e.geometry.x())
        .arg(e.geometry.y())
        .arg(e.geometry.width())
        .arg(e.geometry.height())
        .arg(e.visible ? QStringLiteral("true") : QStringLiteral("false"), jsonText(e.text), label);
}

namespace {

QString windowName(const QWidget *window)
{
    return QString::fromLatin1(window->metaObject()->className());
}

// A popup that is not a main window: itself and its named widgets, placed
// by screen position against the desktop's content area.
QList<ZWidgetDump::Entry> popupEntries(const QWidget *popup, const ZMainWidget *desktop)
{
    // With the content area starting at (100, 60) on the PC's screen, a popup at (110, 90) is
    // listed at (10, 30). One above or left of the content area gets negative positions.
    const QPoint origin = desktop->mapToGlobal(desktop->contentRect().topLeft());
    QList<const QWidget *> widgets{popup};
    // A child that is a window itself is left out here, since otherWindows lists it separately
    // when it is visible.
    for (const QWidget *child : popup->findChildren<QWidget *>()) {
        if (!child->objectName().isEmpty() && !child->isWindow())
            widgets.append(child);
    }
    QList<ZWidgetDump::Entry> entries;
    for (const QWidget *w : widgets) {
        ZWidgetDump::Entry e;
        e.name = w->objectName().isEmpty() ? windowName(w) : w->objectName();
        e.geometry = QRect(w->mapToGlobal(QPoint(0, 0)) - origin, w->size());
        e.visible = w->isVisible() && !w->size().isEmpty();
        e.text = ZWidgetDump::textOf(w);
        ZWidgetDump::measureText(w, e);
        entries.append(e);
    }
    return entries;
}

} // namespace

void watchWindows()
{
    WindowOrder::instance();
}

void excludeWindow(QWidget *window)
{
    excluded().append(window);
}

bool isPhoneWindow(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    for (const QPointer<QWidget> &own : std::as_const(excluded())) {
        if (own && isInside(window, own))
            return false;
    }
    return true;
}

QWidget *frontWindow(ZMainWidget *desktop)
{
    const QList<QWidget *> windows = otherWindows(desktop);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *window = *it;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Popup && type != Qt::ToolTip
            && !window->testAttribute(Qt::WA_ShowWithoutActivating)
            && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            return window;
    }
    return desktop;
}

QImage capture(ZMainWidget *desktop)
{
    QImage image(desktop->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, desktop->grab());
    // Both corners are screen positions, so their difference is the place in the picture. What
    // reaches past the desktop's edges is cut off.
    const QPoint origin = desktop->mapToGlobal(QPoint(0, 0));
    for (QWidget *window : otherWindows(desktop))
        painter.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - origin, window->grab());
    return image;
}

QStringList dump(ZMainWidget *desktop)
{
    QStringList lines;
    const QString desktopName = windowName(desktop);
    for (const ZWidgetDump::Entry &e : ZWidgetDump::collect(desktop))
        lines << dumpLine(desktopName, e);

    // otherWindows puts full-screen dialogs before popups, so a dialog is already noted here when
    // the options menu it opened comes up.
    QList<const ZMainWidget *> dialogs;
    for (QWidget *window : otherWindows(desktop)) {
        const QString name = windowName(window);
        if (auto *dialog = qobject_cast<ZMainWidget *>(window)) {
            dialogs.append(dialog);
            for (const ZWidgetDump::Entry &e : ZWidgetDump::collect(dialog))
                lines << dumpLine(name, e);
            continue;
        }
        // Options menus belong to the window whose soft keys opened them.
        bool dumped = isInside(window, desktop) && qobject_cast<ZOptionsMenu *>(window);
        for (const ZMainWidget *dialog : dialogs)
            dumped = dumped || (isInside(window, dialog) && qobject_cast<ZOptionsMenu *>(window));
        if (dumped)
            continue;
        for (const ZWidgetDump::Entry &e : popupEntries(window, desktop))
            lines << dumpLine(name, e);
    }
    return lines;
}

void whenStill(QObject *context, std::function<void()> then, int maxWaitMs)
{
    // The timer is a child of context and the connection is bound to it too, so deleting context
    // ends the wait without calling then.
    auto *poll = new QTimer(context);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const auto check = [poll, clock, then = std::move(then), maxWaitMs] {
        // Once maxWaitMs is over, then runs even though a slide still moves, and it is not told
        // so.
        if (SlideTimer::anyRunning() && !clock->hasExpired(maxWaitMs))
            return;
        // Stopped before then runs: if then spins the event loop, a live timer would call it
        // again. The timer is still emitting here, hence deleteLater.
        poll->stop();
        poll->deleteLater();
        then();
    };
    QObject::connect(poll, &QTimer::timeout, context, check);
    // A slide's step is a few milliseconds: a still screen is seen soon after.
    poll->start(2);
}

} // namespace SimScreen
