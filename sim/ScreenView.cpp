#include "sim/ScreenView.h"

#include "platform/widgets/ZMainWidget.h"
#include "sim/SimOptions.h"
#include "sim/SimScreen.h"

#include <QPainter>

ScreenView::ScreenView(ZMainWidget *desktop, int scale, QWidget *parent)
    : QWidget(parent)
    , m_desktop(desktop)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setScale(scale);
    scheduleCapture();
}

void ScreenView::setScale(int scale)
{
    m_scale = qBound(1, scale, SimOptions::MaxScale);
    const QSize screen = m_desktop ? m_desktop->size() : QSize();
    setFixedSize(screen * m_scale);
    update();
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
    m_capturePending = false;
    if (!m_desktop)
        return;
    m_picture = SimScreen::capture(m_desktop);
    if (m_picture.size() * m_scale != size())
        setScale(m_scale);
    update();
}

void ScreenView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Nearest neighbour: the phone's pixels stay sharp squares.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), m_picture.size() * m_scale), m_picture);
}
