#include "platform/widgets/ZNoticeDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {

QLabel *noticeLabel(const char *name, int pixels, bool bold)
{
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(10, 2, 10, 2);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

} // namespace

ZNoticeDlg::ZNoticeDlg(int type, int timeout, const QString &heading, const QString &text,
                       QWidget *parent, const char *name, bool modal, int flags)
    : ZPopup(type, parent, name, modal, 0, flags), m_timeout(timeout)
{
    m_heading = noticeLabel("noticeHeading", 15, true);
    m_heading->setText(heading);
    m_text = noticeLabel("noticeText", 14, false);
    m_text->setText(text);
    insertChild(m_heading, 0);
    insertChild(m_text, 1);
    m_heading->setVisible(!heading.isEmpty());
    m_heading->setFocusPolicy(Qt::NoFocus);
    m_text->setFocusPolicy(Qt::NoFocus);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ZNoticeDlg::reject);
}

QString ZNoticeDlg::heading() const
{
    return m_heading->text();
}

QString ZNoticeDlg::text() const
{
    return m_text->text();
}

void ZNoticeDlg::setText(const QString &text)
{
    m_text->setText(text);
}

void ZNoticeDlg::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (!event->isAutoRepeat())
        reject();
}

void ZNoticeDlg::showEvent(QShowEvent *event)
{
    ZPopup::showEvent(event);
    if (m_timeout > 0)
        m_timer->start(m_timeout);
}

void ZNoticeDlg::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    ZPopup::hideEvent(event);
}
