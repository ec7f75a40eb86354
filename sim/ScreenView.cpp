/*
 * Keeps a composed picture of the phone's screen and paints it enlarged and centred. Changes
 * request a capture through the event loop; the capture replaces the picture, and a new picture
 * size also renews the layout and the scale. The preferred scale feeds only the size hint, while
 * the scale drawn follows the room the view really gets.
 */
#include "sim/ScreenView.h"

#include "platform/widgets/ZMainWidget.h"
#include "sim/SimOptions.h"
#include "sim/SimScreen.h"

#include <QPainter>

ScreenView::ScreenView(ZMainWidget *desktop, int preferredScale, QWidget *parent)
    : QWidget(parent)
    , m_desktop(desktop)
{
    // paintEvent fills the whole view, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setPreferredScale(preferredScale);
    scheduleCapture();
}

QSize ScreenView::phoneSize() const
{
    // Until the first capture the desktop's own size stands in, or 240 × 320 without a desktop.
    if (!m_picture.isNull())
        return m_picture.size();
    return m_desktop ? m_desktop->size() : QSize(240, 320);
}

QSize ScreenView::sizeHint() const
{
    return phoneSize() * m_preferred;
}

QSize ScreenView::minimumSizeHint() const
{
    return phoneSize();
}

void ScreenView::setPreferredScale(int scale)
{
    m_preferred = qBound(1, scale, SimOptions::MaxScale);
    updateGeometry();
    update();
}

void ScreenView::setDesktop(ZMainWidget *desktop)
{
    m_desktop = desktop;
    scheduleCapture();
}

QRect ScreenView::screenRect() const
{
    const QSize shown = phoneSize() * m_scale;
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void ScreenView::fitScale()
{
    const QSize phone = phoneSize();
    int fits = 1;
    // A 240 × 320 phone in a 500 × 700 view gets 2 (480 × 640), if MaxScale allows it, as 3 would
    // need a width of 720. A view too small even for 1 still gets 1.
    while (fits < SimOptions::MaxScale && phone.width() * (fits + 1) <= width()
           && phone.height() * (fits + 1) <= height())
        ++fits;
    if (fits == m_scale)
        return;
    m_scale = fits;
    emit scaleChanged(m_scale);
}

void ScreenView::resizeEvent(QResizeEvent *)
{
    fitScale();
}

void ScreenView::mousePressEvent(QMouseEvent *)
{
    emit pressed();
}

void ScreenView::scheduleCapture()
{
    if (m_capturePending)
        return;
    m_capturePending = true;
    // After the event that changed a window: its paint is done by then, and
    // a burst of changes is composed once.
    QMetaObject::invokeMethod(this, &ScreenView::capture, Qt::QueuedConnection);
}

void ScreenView::capture()
{
    // Cleared before composing, so a change reported meanwhile queues another capture.
    m_capturePending = false;
    if (!m_desktop)
        return;
    const QSize before = phoneSize();
    m_picture = SimScreen::capture(m_desktop);
    if (m_picture.size() != before) {
        updateGeometry();
        // The view may keep its size when the picture's changes, and then no resizeEvent would fit
        // the scale.
        fitScale();
    }
    update();
}

void ScreenView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect screen = screenRect();
    // Around the screen, the phone's dark body.
    painter.fillRect(rect(), QColor(0x30, 0x30, 0x30));
    if (m_picture.isNull()) {
        painter.fillRect(screen, Qt::black);
        return;
    }
    // Nearest neighbour: the phone's pixels stay sharp squares.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(screen, m_picture);
}
