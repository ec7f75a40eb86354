/*
 * Keeps a list of items and shows it as a popup in which one row may be highlighted. Callers name
 * items by id, while the highlight and the drawing work on list positions, so indexOf() links the
 * two and methods that shift positions also correct m_current. popupAt() measures, picks the
 * highlight, places and shows the menu; keys and mouse then end in activateItem(), which opens a
 * submenu or hides the menu, emits activated() and invokes the connected method. sizeHint(),
 * textBox() and rowHeight() share one set of measures, so what is measured is also what is drawn.
 */
#include "platform/widgets/ZOptionsMenu.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ThemeLook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

constexpr int Frame = 2;
constexpr int Padding = 6;
// The limit applies to menus sized by their items; drawnText() shortens what no longer fits.
constexpr int MaxWidth = 240;

QFont menuFont(QFont font)
{
    font.setPixelSize(14);
    return font;
}

} // namespace

ZOptionsMenu::ZOptionsMenu(const QRect &rect, QWidget *parent, const char *name, int flags,
                           int classId)
    : QWidget(parent, Qt::Popup), m_classId(classId)
{
    Q_UNUSED(flags);
    setObjectName(QString::fromLatin1(name && *name ? name : "ZOptionsMenu"));
    setFont(menuFont(font()));
    setFocusPolicy(Qt::StrongFocus);
    if (rect.isValid()) {
        // m_fixedSize stays invalid without a valid rectangle, and sizeHint() takes that as the
        // sign to measure the items.
        m_fixedSize = rect.size();
        resize(m_fixedSize);
    }
}

int ZOptionsMenu::insertItem(const QString &text, ZOptionsMenu *submenu, const QPixmap &icon,
                             bool enabled, int id, int index)
{
    // Any negative id asks for the lowest free one: with 0, 1 and 3 in use the new item gets 2.
    // The id of a removed item can therefore come back for another item.
    if (id < 0) {
        id = 0;
        while (indexOf(id) >= 0)
            ++id;
    } else if (indexOf(id) >= 0) {
        return -1;
    }
    Item item;
    item.id = id;
    item.text = text;
    item.icon = icon;
    item.enabled = enabled;
    item.submenu = submenu;
    // An index equal to the size is in range and appends; anything outside appends as well.
    if (index < 0 || index > m_items.size())
        index = int(m_items.size());
    m_items.insert(index, item);
    // The highlight belongs to the item, not to the position: with item 2 highlighted, an
    // insertion at 1 moves m_current to 3.
    if (m_current >= index)
        ++m_current;
    resizeToItems();
    update();
    return id;
}

bool ZOptionsMenu::changeItem(int id, const QString &text, const QPixmap &icon)
{
    const int i = indexOf(id);
    // The icon is compared by cache key, which copies of one pixmap share. The same picture loaded
    // a second time has another key and counts as a change.
    if (i < 0)
        return false;
    // Relabelled on every tick of the desktop: nothing to do when nothing changed.
    if (m_items[i].text == text && m_items[i].icon.cacheKey() == icon.cacheKey())
        return true;
    m_items[i].text = text;
    m_items[i].icon = icon;
    resizeToItems();
    update();
    return true;
}

bool ZOptionsMenu::changeItem(int id, const QString &text)
{
    const int i = indexOf(id);
    return i >= 0 && changeItem(id, text, m_items.at(i).icon);
}

bool ZOptionsMenu::removeItem(int id)
{
    const int i = indexOf(id);
    if (i < 0)
        return false;
    m_items.removeAt(i);
    // Removing the highlighted item leaves no highlight, and the centre key does nothing until Up
    // or Down picks a row. Removing an earlier item moves m_current down by one, so the same item
    // stays highlighted.
    if (m_current == i)
        m_current = -1;
    else if (m_current > i)
        --m_current;
    resizeToItems();
    update();
    return true;
}

void ZOptionsMenu::clear()
{
    m_items.clear();
    m_current = -1;
    resizeToItems();
    update();
}

// Looks the method up by name in the receiver's meta-object at once, so a wrong signature shows
// here as a warning and false, not when the item is chosen. On failure an earlier connection stays
// as it was.
bool ZOptionsMenu::connectItem(int id, const QObject *receiver, const char *member)
{
    const int i = indexOf(id);
    if (i < 0 || !receiver || !member || !*member)
        return false;
    // SLOT() and SIGNAL() put a code digit before the signature.
    const char *signature = (*member >= '0' && *member <= '9') ? member + 1 : member;
    // The lookup compares exact text, so the signature is brought to Qt's normal form first:
    // "open( int )" becomes "open(int)".
    const QByteArray normalized = QMetaObject::normalizedSignature(signature);
    const QMetaObject *meta = receiver->metaObject();
    const int index = meta->indexOfMethod(normalized.constData());
    if (index < 0) {
        qWarning("ZOptionsMenu::connectItem: no such method %s::%s", meta->className(),
                 normalized.constData());
        return false;
    }
    const QMetaMethod method = meta->method(index);
    const bool takesId = method.parameterCount() == 1 && method.parameterType(0) == QMetaType::Int;
    if (method.parameterCount() != 0 && !takesId) {
        qWarning("ZOptionsMenu::connectItem: %s takes arguments other than an int",
                 normalized.constData());
        return false;
    }
    // A QPointer holds the receiver, so it turns null when the receiver is destroyed and
    // activateItem() then skips the call.
    m_items[i].receiver = const_cast<QObject *>(receiver);
    m_items[i].method = method;
    return true;
}

bool ZOptionsMenu::disconnectItem(int id)
{
    const int i = indexOf(id);
    if (i < 0)
        return false;
    // Choosing the item still closes the menu and emits activated(); only the direct call is gone.
    m_items[i].receiver = nullptr;
    m_items[i].method = QMetaMethod();
    return true;
}

void ZOptionsMenu::setItemEnabled(int id, bool enabled)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    m_items[i].enabled = enabled;
    // The highlight must not rest on a disabled item, so it moves to the next enabled one, or to
    // none when no other is left.
    if (!enabled && m_current == i)
        moveHighlight(1);
    update();
}

bool ZOptionsMenu::isItemEnabled(int id) const
{
    const int i = indexOf(id);
    return i >= 0 && m_items.at(i).enabled;
}

int ZOptionsMenu::idAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).id : -1;
}

// Returns the first match, which is the only one because insertItem() refuses an id already in
// use. The position holds only until the list next changes.
int ZOptionsMenu::indexOf(int id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

QString ZOptionsMenu::text(int id) const
{
    const int i = indexOf(id);
    return i >= 0 ? m_items.at(i).text : QString();
}

QPixmap ZOptionsMenu::pixmap(int id) const
{
    const int i = indexOf(id);
    return i >= 0 ? m_items.at(i).icon : QPixmap();
}

ZOptionsMenu *ZOptionsMenu::submenu(int id) const
{
    const int i = indexOf(id);
    return i >= 0 ? m_items.at(i).submenu.data() : nullptr;
}

void ZOptionsMenu::setItemSpacing(int pixels)
{
    m_spacing = qMax(0, pixels);
    resizeToItems();
    update();
}

int ZOptionsMenu::currentItem() const
{
    return idAt(m_current);
}

void ZOptionsMenu::setCurrentItem(int id)
{
    const int i = indexOf(id);
    // An unknown or disabled item leaves the highlight where it was. popupAt() picks the highlight
    // afresh, so a choice made before opening is lost.
    if (i >= 0 && m_items.at(i).enabled) {
        m_current = i;
        update();
    }
}

void ZOptionsMenu::popup()
{
    QWidget *anchor = parentWidget();
    QPoint bottomLeft = anchor ? anchor->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    // popupAt() takes the lowest pixel row of the menu, so one above the parent's top edge makes
    // the two touch without overlapping.
    bottomLeft.ry() -= 1;
    popupAt(bottomLeft);
}

void ZOptionsMenu::popupAt(const QPoint &bottomLeft)
{
    // The size must be settled before the position, since the top edge is worked out from
    // height(). With bottomLeft.y() at 299 and a height of 100 the top is 200, and the last row of
    // pixels is 299.
    resize(sizeHint());
    m_current = -1;
    moveHighlight(1);
    // Client geometry, not move(): a frame, where the platform draws one,
    // must not push the menu over the bar.
    setGeometry(QRect(QPoint(bottomLeft.x(), bottomLeft.y() - height() + 1), size()));
    show();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

void ZOptionsMenu::activateItem(int id)
{
    const int i = indexOf(id);
    if (i < 0 || !m_items.at(i).enabled)
        return;
    // A copy, because code run by the signals below may change or clear m_items.
    const Item item = m_items.at(i);
    if (item.submenu) {
        // The submenu starts at the middle of this menu, its lower edge level with that of the
        // chosen row. This menu is not hidden here.
        const QPoint rowTop = mapToGlobal(QPoint(width() / 2, Frame + i * rowHeight()));
        item.submenu->popupAt(QPoint(rowTop.x(), rowTop.y() + rowHeight() - 1));
        return;
    }
    // Closed before the slot runs: the slot may open a dialog of its own.
    hide();
    // A handler of activated() may delete the menu; the connected method is then not run.
    QPointer<ZOptionsMenu> alive(this);
    emit activated(item.id);
    if (!alive || !item.receiver || !item.method.isValid())
        return;
    if (item.method.parameterCount() == 1)
        item.method.invoke(item.receiver.data(), Qt::DirectConnection, Q_ARG(int, item.id));
    else
        item.method.invoke(item.receiver.data(), Qt::DirectConnection);
}

QSize ZOptionsMenu::sizeHint() const
{
    if (m_fixedSize.isValid())
        return m_fixedSize;
    // Rounded up: a text a fraction of a pixel wider than its rounded
    // advance would be cut.
    const QFontMetricsF fm(font());
    int widest = 0;
    for (const Item &item : m_items)
        widest = qMax(widest, int(std::ceil(fm.horizontalAdvance(item.text))));
    // Frame, paddings and icon take 38 pixels, the same that paintEvent() and textBox() take off a
    // row. A widest text of 150 gives 188, one of 50 is raised to 120, and at the limit of 240 a
    // text has 202.
    const int width = qMin(MaxWidth, 2 * Frame + Padding + IconSize + Padding + widest + Padding);
    const int height = 2 * Frame + int(m_items.size()) * rowHeight();
    // An empty menu still gets the height of one row.
    return QSize(qMax(width, 120), qMax(height, 2 * Frame + rowHeight()));
}

QRect ZOptionsMenu::textBox(const QRect &row) const
{
    return row.adjusted(Padding + IconSize + Padding, 0, -Padding, 0);
}

QString ZOptionsMenu::drawnText(int id) const
{
    const int i = indexOf(id);
    if (i < 0)
        return QString();
    // Only the width of the row matters for the cut, so its top can be 0. paintEvent() draws this
    // same string.
    const QRect row(Frame, 0, width() - 2 * Frame, rowHeight());
    return QFontMetrics(font()).elidedText(m_items.at(i).text, Qt::ElideRight, textBox(row).width());
}

int ZOptionsMenu::rowHeight() const
{
    return qMax(IconSize, QFontMetrics(font()).height()) + m_spacing;
}

int ZOptionsMenu::rowAt(const QPoint &pos) const
{
    // The top frame is tested apart because integer division would round a small negative offset
    // to row 0.
    if (pos.x() < 0 || pos.x() >= width() || pos.y() < Frame)
        return -1;
    const int row = (pos.y() - Frame) / rowHeight();
    return row < m_items.size() ? row : -1;
}

void ZOptionsMenu::moveHighlight(int step)
{
    const int n = int(m_items.size());
    if (n == 0) {
        m_current = -1;
        return;
    }
    int i = m_current;
    // At most n steps, so a menu with all items disabled ends without a highlight instead of
    // looping. With no highlight, Down starts at the first item and Up at the last. Adding n keeps
    // the remainder positive: from 0 of 4, a step of -1 gives 3.
    for (int tries = 0; tries < n; ++tries) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (m_items.at(i).enabled) {
            m_current = i;
            update();
            return;
        }
    }
    m_current = -1;
    update();
}

// A hidden menu takes its size when it pops up: building a menu item by item
// measures nothing.
void ZOptionsMenu::resizeToItems()
{
    if (isVisible())
        resize(sizeHint());
}

void ZOptionsMenu::paintEvent(QPaintEvent *)
{
    // The theme's background where the menu stands on its window's screen,
    // veiled like a popup's body.
    const ThemeLook &look = ThemeLook::current();
    const QWidget *screen = parentWidget() ? parentWidget()->window() : nullptr;
    // The menu's offset from the top left of its parent's window. Drawing the background at minus
    // this offset lines it up with the window's own.
    const QPoint at = mapToGlobal(QPoint(0, 0)) - (screen ? screen->mapToGlobal(QPoint(0, 0)) : QPoint());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(60, 60, 60));
    // Clipping one pixel inside leaves the grey fill showing as a border.
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    p.drawPixmap(-at, look.background());
    p.fillRect(rect(), look.panelVeil());
    p.setClipping(false);

    const int h = rowHeight();
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items.at(i);
        const QRect row(Frame, Frame + i * h, width() - 2 * Frame, h);
        const bool current = i == m_current;
        if (current)
            p.fillRect(row, look.highlight);
        if (!item.icon.isNull()) {
            QPixmap icon = item.icon;
            if (icon.width() > IconSize || icon.height() > IconSize)
                icon = icon.scaled(IconSize, IconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawPixmap(row.left() + Padding + (IconSize - icon.width()) / 2,
                         row.top() + (h - icon.height()) / 2, icon);
        }
        QColor color = current ? look.highlightText : look.text;
        if (!item.enabled)
            color.setAlpha(120);
        p.setPen(color);
        p.drawText(textBox(row), Qt::AlignLeft | Qt::AlignVCenter, drawnText(item.id));
    }
}

void ZOptionsMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case PhoneKey::Up:
        moveHighlight(-1);
        break;
    case PhoneKey::Down:
        moveHighlight(1);
        break;
    case PhoneKey::Center:
    case PhoneKey::SoftLeft:
        // A held key must not choose an item again, for instance in a submenu that has just opened
        // under it.
        if (!event->isAutoRepeat() && m_current >= 0)
            activateItem(m_items.at(m_current).id);
        break;
    case PhoneKey::SoftRight:
    case PhoneKey::Red:
    case PhoneKey::Back:
    case PhoneKey::Clear:
        hide();
        break;
    default:
        // The menu holds the keyboard while it is open.
        break;
    }
    event->accept();
}

void ZOptionsMenu::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        activateItem(m_items.at(row).id);
}

void ZOptionsMenu::showEvent(QShowEvent *event)
{
    // Signals follow the base handling. When an item is chosen, aboutToHide() comes before
    // activated(), because activateItem() hides the menu first.
    QWidget::showEvent(event);
    emit aboutToShow();
}

void ZOptionsMenu::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit aboutToHide();
}
