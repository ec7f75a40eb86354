/*
 * Lays out and paints a fixed-size phone window: a background under everything, a header strip at
 * the top, a content widget below it and a bar at the bottom. The background is drawn in event()
 * before QWidget dispatches the paint, so a subclass's paintEvent and the child widgets land on
 * top of it. The header keeps no title of its own; it reads the window title, and a title change
 * event repaints it. Content and bar are held in QPointers, so one deleted elsewhere reads as null
 * here. For a modal window, event() also drives the focus hand-over on show and hide.
 */
#include "platform/widgets/ZMainWidget.h"

#include "platform/widgets/PhoneStatusBar.h"
#include "platform/widgets/ThemeLook.h"
#include "platform/widgets/ZSoftKey.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The header: the phone's status bar when the phone reports its status, and
// the window's title in the room it leaves.
class HeaderStrip : public QWidget
{
public:
    explicit HeaderStrip(ZMainWidget *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("header"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 120));
        // A translucent line as a one-pixel fill: drawn as a line, it has the
        // raster engine start its fill threads, a millisecond on the first frame.
        p.fillRect(0, height() - 1, width(), 1, QColor(40, 40, 40, 160));
        // Without a status source the title gets the full width less 4 pixels a side; otherwise it
        // gets the rectangle PhoneStatusBar::paint() returns.
        QRect box = rect().adjusted(4, 0, -4, 0);
        if (PhoneStatusBar::hasSource())
            box = PhoneStatusBar::paint(p, rect(), PhoneStatusBar::current());
        const QString title = m_owner->getMainWidgetTitle();
        if (title.isEmpty())
            return; // the idle screen has none: no font to load for it
        QFont f = font();
        // The text follows the strip's height: 20 pixels give 13-pixel type, and below 15 the size
        // stays at 8.
        f.setPixelSize(qMax(8, height() - 7));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(title, Qt::ElideRight, box.width()));
    }

private:
    ZMainWidget *m_owner;
};

} // namespace

ZMainWidget::ZMainWidget(int headerType, QWidget *parent, const char *name, int flags)
    : QWidget(parent), m_headerType(headerType)
{
    setObjectName(QString::fromLatin1(name ? name : "ZMainWidget"));
    // Every pixel is painted here: Qt need not clear the window first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only this bit counts: flags 3 makes the window modal, flags 1 does not.
    if (flags & ModalFlag)
        setWindowModality(Qt::ApplicationModal);
    m_header = new HeaderStrip(this);
    // relayout() uses m_header without a null check, so the strip has to be created first.
    relayout();
}

// The focus is given back here because the hide done later by QWidget's own destructor no longer
// reaches this class's event().
ZMainWidget::~ZMainWidget()
{
    // A dialog deleted while shown closes all the same.
    if (isWindow() && windowModality() != Qt::NonModal && isVisible())
        m_focusReturn.giveBack(this);
}

void ZMainWidget::setHeaderSize(int height)
{
    m_headerHeight = qMax(0, height);
    relayout();
}

QRect ZMainWidget::contentRect() const
{
    // With the default header this is (0, 20, 240, 270); a header taller than 290 leaves a height
    // of 0, not a negative one.
    return QRect(0, m_headerHeight, ScreenWidth,
                 qMax(0, ScreenHeight - m_headerHeight - SoftKeyHeight));
}

void ZMainWidget::setMainWidgetTitle(const QString &title)
{
    setWindowTitle(title);
}

QString ZMainWidget::getMainWidgetTitle() const
{
    return windowTitle();
}

// The previous widget is hidden, not deleted, and stays a child of this window. Passing null just
// empties the area.
void ZMainWidget::setContentWidget(QWidget *widget)
{
    if (m_content == widget)
        return;
    if (m_content)
        m_content->hide();
    m_content = widget;
    if (widget) {
        if (widget->parentWidget() != this)
            widget->setParent(this);
        widget->setGeometry(contentRect());
        // At the bottom of the stacking order, an oversized content widget is covered by the
        // header and the bar instead of hiding them.
        widget->lower();
        // setParent() hides the widget it moves, so it has to be shown again.
        widget->show();
    }
}

QWidget *ZMainWidget::getContentWidget() const
{
    return m_content;
}

void ZMainWidget::setCSTWidget(QWidget *bar)
{
    if (m_bar == bar)
        return;
    if (m_bar)
        m_bar->hide();
    m_bar = bar;
    if (bar) {
        if (bar->parentWidget() != this)
            bar->setParent(this);
        bar->setGeometry(0, ScreenHeight - SoftKeyHeight, ScreenWidth, SoftKeyHeight);
        bar->raise();
        // A bar set during full-screen mode stays hidden until setFullScreenMode(false) shows it.
        bar->setVisible(!m_fullScreen);
    }
}

QWidget *ZMainWidget::getCSTWidget() const
{
    return m_bar;
}

void ZMainWidget::setSoftKey(ZSoftKey *bar)
{
    setCSTWidget(bar);
}

ZSoftKey *ZMainWidget::getSoftKey() const
{
    // Null when there is no bar, or when setCSTWidget() was given one that is not a ZSoftKey.
    return qobject_cast<ZSoftKey *>(m_bar.data());
}

void ZMainWidget::setScreenFSBA(const QPixmap &picture, int opacity, int mode)
{
    m_background = picture;
    if (!picture.isNull() && picture.size() != ScreenSize) {
        // Expanding makes one side fit and the other overshoot, and the copy cuts the overshoot
        // equally from both ends. A 480 x 320 picture keeps its size here and is cropped from x =
        // 120 to 240 x 320.
        const QPixmap covering =
            picture.scaled(ScreenSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_background = covering.copy(QRect(QPoint((covering.width() - ScreenWidth) / 2,
                                                  (covering.height() - ScreenHeight) / 2),
                                           ScreenSize));
    }
    m_backgroundOpacity = qBound(0, opacity, 100);
    m_backgroundMode = mode;
    update();
}

void ZMainWidget::setThemeBackground(bool on)
{
    m_themeBackground = on;
    update();
}

void ZMainWidget::setFullScreenMode(bool on, bool repaintNow)
{
    m_fullScreen = on;
    m_header->setVisible(!on);
    if (m_bar)
        m_bar->setVisible(!on);
    // repaint() draws before this call returns; update() only queues a paint for the event loop.
    if (repaintNow && isVisible())
        repaint();
    else
        update();
}

bool ZMainWidget::event(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // Black where an opaque background leaves the screen bare, the whole
        // region under one that lets it show through.
        QRegion bare = static_cast<QPaintEvent *>(event)->region();
        // The painter lives only in this block: it must be finished before QWidget::event() below
        // runs paintEvent, which may open its own painter on this widget.
        QPainter p(this);
        p.setClipRegion(bare);
        const QPixmap &background =
            m_themeBackground ? ThemeLook::current().background() : m_background;
        const int opacity = m_themeBackground ? 100 : m_backgroundOpacity;
        // An opaque picture at full opacity is taken out of the black fill, so one covering the
        // whole window leaves nothing to fill. At opacity 60 the black stays and the picture is
        // blended over it.
        if (!background.isNull() && opacity == 100 && !background.hasAlphaChannel())
            bare -= QRect(QPoint(0, 0), background.deviceIndependentSize().toSize());
        for (const QRect &r : bare)
            p.fillRect(r, Qt::black);
        if (!background.isNull()) {
            p.setOpacity(opacity / 100.0);
            p.drawPixmap(0, 0, background);
        }
    } else if (event->type() == QEvent::WindowTitleChange) {
        m_header->update();
    }
    // Spontaneous events come from the window system, for example on minimizing, and must not move
    // the focus; only shows and hides made by the program count.
    const bool modal = isWindow() && windowModality() != Qt::NonModal && !event->spontaneous();
    if (modal && event->type() == QEvent::Show)
        m_focusReturn.take(this);
    const bool handled = QWidget::event(event);
    if (modal && event->type() == QEvent::Hide)
        m_focusReturn.giveBack(this);
    return handled;
}

void ZMainWidget::relayout()
{
    setFixedSize(ScreenWidth, ScreenHeight);
    m_header->setGeometry(0, 0, ScreenWidth, m_headerHeight);
    m_header->raise();
    if (m_content)
        m_content->setGeometry(contentRect());
    if (m_bar) {
        m_bar->setGeometry(0, ScreenHeight - SoftKeyHeight, ScreenWidth, SoftKeyHeight);
        m_bar->raise();
    }
}
