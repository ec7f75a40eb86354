/*
 * Builds a frameless window as wide as the phone screen that stands on its lower edge, with a
 * title bar, a body for child widgets and a soft-key bar. exec() shows it and waits in a local
 * event loop; accept() and reject() meet in done(), which stores the result and hides the window,
 * and hiding ends the loop. fitToScreen() sets size and place before showing, on showing and after
 * layout changes while visible. Background and text colours are taken from the theme at the
 * popup's place on the screen, so painting depends on screenArea() and screenTop().
 */
#include "platform/widgets/ZPopup.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ThemeLook.h"
#include "platform/widgets/WindowFront.h"
#include "platform/widgets/MainScreen.h"
#include "platform/widgets/ZMainWidget.h"
#include "platform/widgets/ZSoftKey.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int TitleHeight = 26;
constexpr int Radius = 9;
constexpr int IconSize = 20;
// The popup leaves at least the phone's header uncovered.
constexpr int TopGap = ZMainWidget::DefaultHeaderHeight;

const QColor FrameColour(60, 60, 60);

// Icon and title text; the popup paints the band behind them.
class TitleBar : public QWidget
{
public:
    explicit TitleBar(ZPopup *popup) : QWidget(popup), m_popup(popup)
    {
        setObjectName(QStringLiteral("popupTitle"));
        setFixedHeight(TitleHeight);
        QFont f = font();
        f.setPixelSize(14);
        f.setBold(true);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Text starts 8 pixels in, or at 34 with an icon: 8 plus the 20-pixel icon box and a gap
        // of 6. A smaller icon is centred in the box, so titles line up whatever the icon's size.
        int x = 8;
        QPixmap icon = m_popup->titleIcon();
        if (!icon.isNull()) {
            if (icon.width() > IconSize || icon.height() > IconSize)
                icon = icon.scaled(IconSize, IconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawPixmap(x + (IconSize - icon.width()) / 2, (height() - icon.height()) / 2, icon);
            x += IconSize + 6;
        }
        const QRect box(x, 0, width() - x - 8, height());
        const QString title =
            p.fontMetrics().elidedText(m_popup->title(), Qt::ElideRight, box.width());
        p.setPen(ThemeLook::current().titleText);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, title);
    }

private:
    ZPopup *m_popup;
};

// The instruction line. A text that cannot wrap (a long number) and is wider
// than the line shows its end, where typing happens, rather than being cut
// on both sides of its centre.
class InstructLine : public QLabel
{
    Q_OBJECT
    // What a screen dump reports as drawn.
    Q_PROPERTY(QString shownText READ shownText)
    Q_PROPERTY(QColor shownColor READ shownColor)

public:
    explicit InstructLine(QWidget *parent) : QLabel(parent)
    {
        // The popup's width decides; a long number must not widen the line.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // Any white space counts as a place to wrap, and such a text is returned whole. Otherwise a
    // text wider than the room loses its beginning.
    QString shownText() const
    {
        const QString full = text();
        const int room = contentsRect().width();
        const QFontMetrics metrics(font());
        if (full.contains(QRegularExpression(QStringLiteral("\\s")))
            || metrics.horizontalAdvance(full) <= room)
            return full;
        return metrics.elidedText(full, Qt::ElideLeft, room);
    }

    // The line's colour (the popup's text colour unless one was set) where
    // it reads on the body behind it.
    QColor shownColor() const
    {
        return ZPopup::bodyTextColour(this, palette().color(QPalette::WindowText));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QString shown = shownText();
        QPainter p(this);
        p.setFont(font());
        p.setPen(shownColor());
        // Wrapping is asked for only when the text is whole; a shortened one already fits on a
        // single line.
        const int flags = int(alignment()) | (shown == text() && wordWrap() ? Qt::TextWordWrap : 0);
        p.drawText(contentsRect(), flags, shown);
    }

};

} // namespace

ZPopup::ZPopup(int type, QWidget *parent, const char *name, bool modal, int reserved, int flags)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), m_type(type), m_modal(modal)
{
    Q_UNUSED(reserved);
    Q_UNUSED(flags);
    if (name && *name)
        setObjectName(QString::fromLatin1(name));
    // Lets the corners outside the rounded shape stay see-through; paintEvent() leaves them
    // unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    if (modal)
        setWindowModality(Qt::ApplicationModal);

    auto *layout = new QVBoxLayout(this);
    // One pixel is left free at the left, top and right for the frame line that paintEvent()
    // draws.
    layout->setContentsMargins(1, 1, 1, 0);
    layout->setSpacing(0);

    m_titleBar = new TitleBar(this);
    layout->addWidget(m_titleBar);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 2, 0, 2);
    m_bodyLayout->setSpacing(2);
    m_instruct = new InstructLine(m_body);
    m_instruct->setObjectName(QStringLiteral("popupInstruct"));
    m_instruct->setTextFormat(Qt::PlainText);
    m_instruct->setAlignment(Qt::AlignCenter);
    m_instruct->setWordWrap(true);
    m_instruct->setContentsMargins(6, 2, 6, 2);
    m_instruct->hide();
    m_bodyLayout->addWidget(m_instruct);
    // The body alone has a stretch factor, so it takes the height that the title and soft-key bars
    // leave over.
    layout->addWidget(m_body, 1);

    m_softKey = new ZSoftKey("CST_2", this, this);
    m_softKey->setObjectName(QStringLiteral("popupSoftKey"));
    m_softKey->setFixedHeight(ZMainWidget::SoftKeyHeight);
    m_softKey->setClickedSlot(0, this, SLOT(accept()));
    m_softKey->setClickedSlot(1, this, SLOT(reject()));
    layout->addWidget(m_softKey);
    updateSoftKeyBar();
    updateTitleBar();

    setFixedWidth(ZMainWidget::ScreenWidth);
}

ZPopup::~ZPopup()
{
    // The loop lives on the stack of exec(), which is still waiting; it has to be woken so that it
    // can see the popup is gone and return.
    if (m_loop)
        m_loop->quit();
    // Deleted while shown: it closes all the same.
    if (isVisible())
        m_focusReturn.giveBack(this);
}

void ZPopup::setTitle(const QString &title)
{
    m_title = title;
    setWindowTitle(title);
    updateTitleBar();
}

void ZPopup::setTitleIcon(const QPixmap &icon)
{
    m_titleIcon = icon;
    updateTitleBar();
}

void ZPopup::setInstructText(const QString &text)
{
    // The line is hidden until the first call; after that even an empty text keeps it shown.
    m_instructUsed = true;
    m_instruct->setText(text);
    m_instruct->show();
}

QString ZPopup::instructText() const
{
    return m_instruct->text();
}

QString ZPopup::instructShownText() const
{
    // The cast holds because the constructor makes m_instruct an InstructLine and nothing else.
    return static_cast<const InstructLine *>(m_instruct)->shownText();
}

void ZPopup::setInstructFont(const QFont &font)
{
    m_instruct->setFont(font);
}

void ZPopup::setInstructTextColor(const QColor &colour)
{
    // Only a wish: InstructLine passes it through bodyTextColour(), which takes another colour
    // when this one does not read on the background.
    QPalette palette = m_instruct->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_instruct->setPalette(palette);
}

void ZPopup::setSoftkeyText(const QString &left, const QString &right)
{
    m_softKey->setText(ZSoftKey::LEFT, left);
    m_softKey->setText(ZSoftKey::RIGHT, right);
    updateSoftKeyBar();
}

void ZPopup::setSoftkeyTextLeft(const QString &text)
{
    m_softKey->setText(ZSoftKey::LEFT, text);
    updateSoftKeyBar();
}

void ZPopup::setSoftkeyTextRight(const QString &text)
{
    m_softKey->setText(ZSoftKey::RIGHT, text);
    updateSoftKeyBar();
}

QString ZPopup::softkeyText(int which) const
{
    return m_softKey->text(which);
}

void ZPopup::updateTitleBar()
{
    // An untitled popup (a notice) starts with its text.
    m_titleBar->setVisible(!m_title.isEmpty() || !m_titleIcon.isNull());
    m_titleBar->update();
}

void ZPopup::updateSoftKeyBar()
{
    // A bar with no text at all would only take room; the keys work regardless.
    m_softKey->setVisible(!m_softKey->text(ZSoftKey::LEFT).isEmpty()
                          || !m_softKey->text(ZSoftKey::RIGHT).isEmpty());
}

void ZPopup::insertChild(QWidget *child, int index)
{
    // The instruction line has its fixed place in the body and cannot be inserted as a child.
    if (!child || child == m_instruct)
        return;
    // A child that is already present is moved, not doubled, so index counts the list without it.
    removeChild(child);
    // Destroyed children leave null entries here but have left the layout. Dropping them keeps
    // list index i at layout position i + 1; otherwise later children would land too far down.
    m_children.removeAll(nullptr);
    if (index < 0 || index > m_children.size())
        index = int(m_children.size());
    m_children.insert(index, child);
    // setParent() hides a widget, which is why show() follows below.
    child->setParent(m_body);
    // The instruction line stays first in the body.
    m_bodyLayout->insertWidget(1 + index, child, 1);
    child->show();
}

void ZPopup::removeChild(QWidget *child)
{
    if (!child || !m_children.contains(child))
        return;
    // The child leaves the list and the layout only. It stays a child of the body, is not hidden,
    // and is deleted with the popup unless it gets another parent.
    m_children.removeAll(child);
    m_bodyLayout->removeWidget(child);
}

// Looks for the window that stands for the phone screen: the parent's window, then the main
// screen, then a visible main window. Without a visible one it takes an area of the phone's size
// at the top left of the primary screen.
QRect ZPopup::screenArea() const
{
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : nullptr;
    if (!anchor)
        anchor = MainScreen::widget();
    if (!anchor) {
        // Without a phone application: the main window that is shown.
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (const QWidget *w : windows) {
            if (qobject_cast<const ZMainWidget *>(w) && w->isVisible()) {
                anchor = w;
                break;
            }
        }
    }
    if (anchor && anchor != this && anchor->isVisible())
        return QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->availableGeometry().topLeft() : QPoint();
    return QRect(origin, QSize(ZMainWidget::ScreenWidth, ZMainWidget::ScreenHeight));
}

int ZPopup::screenTop(const QWidget *popup)
{
    const auto *self = qobject_cast<const ZPopup *>(popup);
    if (!self)
        return 0;
    // How far the popup's top lies below the top of the phone screen: 200 for a popup at 300 over
    // a screen at 100. A widget that is no ZPopup gives 0.
    return self->geometry().top() - self->screenArea().top();
}

// Tries the wanted colour, then the theme's, and takes the first whose worst contrast over the
// bands reaches the minimum; failing both, it asks for the best colour on them. The result depends
// on where the widget stands, so it must be worked out again after a move.
QColor ZPopup::bodyTextColour(const QWidget *widget, const QColor &wanted)
{
    // Rows of a few pixels: a text must read on each part of the picture
    // behind it, not only on their average.
    constexpr int Band = 4;
    const ThemeLook &look = ThemeLook::current();
    // Position within the window plus that of the window on the screen, because the background is
    // laid out in screen rows.
    const int top = widget->mapTo(widget->window(), QPoint(0, 0)).y() + screenTop(widget->window());
    QList<QColor> rows;
    for (int y = top; y < top + widget->height(); y += Band)
        rows.append(look.panelAverageUnder(y, y + Band));
    for (const QColor &colour : {wanted, look.text}) {
        if (colour.isValid() && ThemeLook::worstContrast(colour, rows) >= ThemeLook::MinContrast)
            return colour;
    }
    return ThemeLook::bestOn(rows);
}

void ZPopup::fitToScreen()
{
    // Setting the size below may lead back here; the flag stops the nested call.
    if (m_fitting)
        return;
    m_fitting = true;
    const QRect area = screenArea();
    QLayout *l = layout();
    // Brings the layout up to date first, or the height would come from old size hints.
    l->activate();
    const int wanted = l->hasHeightForWidth() ? l->totalHeightForWidth(area.width())
                                              : l->totalSizeHint().height();
    // The inner qMax keeps the upper bound from falling below the lower one on a very low screen.
    // If the gap were 20, a wish for 400 on a screen of 320 would give 300.
    const int h = qBound(TitleHeight, wanted, qMax(TitleHeight, area.height() - TopGap));
    setFixedWidth(area.width());
    // QRect::bottom() is the last row inside, hence the + 1: an area from 100 with height 320 ends
    // at 419, and a popup of 120 starts at 300.
    setGeometry(QRect(area.left(), area.bottom() + 1 - h, area.width(), h));
    m_fitting = false;
}

void ZPopup::showPopup()
{
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(metaObject()->className()));
    // Texts of the body read on the theme's background.
    QPalette ink = palette();
    ink.setColor(QPalette::WindowText, ThemeLook::current().text);
    ink.setColor(QPalette::Text, ThemeLook::current().text);
    setPalette(ink);
    // Placed before it is shown, so that it does not appear elsewhere first.
    fitToScreen();
    show();
    raiseWindow(this);
    activateWindow();
    QWidget *focus = nullptr;
    // This has to follow show(), as children of a hidden window do not count as visible. The first
    // visible child that accepts focus gets it, otherwise the popup itself.
    for (const QPointer<QWidget> &child : std::as_const(m_children)) {
        if (child && child->isVisible() && child->focusPolicy() != Qt::NoFocus) {
            focus = child;
            break;
        }
    }
    (focus ? focus : this)->setFocus(Qt::PopupFocusReason);
}

int ZPopup::exec()
{
    // A popup already waiting in exec() cannot wait twice; the second call returns at once and
    // leaves the first running.
    if (m_loop)
        return Rejected;
    m_result = Rejected;
    QEventLoop loop;
    QPointer<ZPopup> alive(this);
    m_loop = &loop;
    showPopup();
    // If something closed the popup while it was being shown, quit() came before the loop ran and
    // would have no effect, so waiting now might never end.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    // After deletion no member may be touched, not even to clear m_loop.
    if (!alive)
        return Rejected;
    m_loop = nullptr;
    return m_result;
}

void ZPopup::accept()
{
    done(Accepted);
}

void ZPopup::reject()
{
    done(Rejected);
}

void ZPopup::done(int result)
{
    // The result is stored before hide(), because hideEvent() ends the loop whose exec() returns
    // it. Without a visible window there is no hide event, so the loop is ended directly. Handlers
    // of finished() run before exec() returns.
    m_result = result;
    if (isVisible())
        hide();
    else if (m_loop)
        m_loop->quit();
    emit finished(result);
}

bool ZPopup::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    // Comes before the base handling and before showPopup() moves the focus. Spontaneous events
    // come from the window system, not from show() or hide(), and are left out here and at Hide.
    if (type == QEvent::Show && !event->spontaneous())
        m_focusReturn.take(this);
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Soft keys are dealt with before keyPressEvent(), so a subclass that overrides it does
        // not see them. Releases and repeats are swallowed too; only a first press clicks.
        if (key->key() == PhoneKey::SoftLeft || key->key() == PhoneKey::SoftRight) {
            key->accept();
            if (type == QEvent::KeyPress && !key->isAutoRepeat())
                m_softKey->click(key->key() == PhoneKey::SoftLeft ? ZSoftKey::LEFT
                                                                   : ZSoftKey::RIGHT);
            return true;
        }
    }
    const bool handled = QWidget::event(event);
    // When the content changes height while shown, the popup grows or shrinks upwards and its
    // lower edge stays in place.
    if (type == QEvent::LayoutRequest && isVisible())
        fitToScreen();
    if (type == QEvent::Hide && !event->spontaneous())
        m_focusReturn.giveBack(this);
    return handled;
}

void ZPopup::keyPressEvent(QKeyEvent *event)
{
    // Both end in done() with Rejected, without going through the soft-key bar.
    if (event->key() == PhoneKey::Red || event->key() == PhoneKey::Back) {
        reject();
        return;
    }
    // The popup holds the keyboard while it is open.
    event->accept();
}

void ZPopup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Rounded at the top only: the bottom sits on the screen's lower edge.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, Radius);
    QPainterPath shape;
    shape.addRoundedRect(outer, Radius, Radius);
    // The body shows the theme's background where it stands on the screen,
    // under a veil that sets it apart from the window behind.
    const ThemeLook &look = ThemeLook::current();
    p.setClipPath(shape);
    // Shifted up by the popup's place on the screen: at 200 below the top, row 200 of the
    // background lands on row 0. bodyTextColour() counts its rows the same way.
    p.drawPixmap(0, -screenTop(this), look.background());
    p.fillRect(rect(), look.panelVeil());
    if (m_titleBar->isVisible()) {
        QLinearGradient band(0, 0, 0, TitleHeight);
        band.setColorAt(0, look.title.lighter(130));
        band.setColorAt(1, look.title);
        // The title bar starts one pixel down because of the layout margin, so its bottom row is
        // 26 and the band covers 27 rows from the window's top.
        p.fillRect(QRect(0, 0, width(), m_titleBar->geometry().bottom() + 1), band);
        p.setPen(QColor(255, 255, 255, 70));
        p.drawLine(QPointF(Radius, 1.5), QPointF(width() - Radius, 1.5));
    }
    if (m_softKey->isVisible())
        p.fillRect(m_softKey->geometry(), Qt::black);
    // The frame is drawn last and unclipped, as clipping to the shape would cut off the outer half
    // of the line.
    p.setClipping(false);
    p.setPen(QPen(FrameColour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void ZPopup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Also covers a popup shown by a plain show() instead of showPopup().
    fitToScreen();
}

void ZPopup::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Any way of hiding ends exec(), not only done(). Since exec() starts with Rejected, a popup
    // that is merely hidden counts as cancelled.
    if (m_loop)
        m_loop->quit();
}

#include "ZPopup.moc"
