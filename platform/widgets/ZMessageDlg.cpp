/*
 * Builds a popup from one wrapped label, soft keys chosen by type and a single-shot timer. The
 * timer runs only while the dialog is shown and rejects on expiry; the centre key accepts, and
 * other keys go on to ZPopup.
 */
#include "platform/widgets/ZMessageDlg.h"

#include "platform/widgets/PhoneKeys.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

ZMessageDlg::ZMessageDlg(const QString &caption, const QString &text, int type, int timeout,
                         QWidget *parent, const char *name, bool modal, int flags)
    : ZPopup(type, parent, name, modal, 0, flags), m_timeout(timeout)
{
    setTitle(caption);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setWordWrap(true);
    // Plain text shows characters such as "<" literally instead of reading them as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setContentsMargins(10, 8, 10, 8);
    m_text->setMinimumHeight(48);
    QFont f = m_text->font();
    f.setPixelSize(15);
    m_text->setFont(f);
    m_text->setText(text);
    m_text->setFocusPolicy(Qt::NoFocus);
    insertChild(m_text, 0);

    if (type == YesNo)
        setSoftkeyText(tr("Yes"), tr("No"));
    else
        setSoftkeyText(tr("OK"), QString());

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ZMessageDlg::reject);
}

QString ZMessageDlg::text() const
{
    return m_text->text();
}

void ZMessageDlg::setText(const QString &text)
{
    m_text->setText(text);
}

void ZMessageDlg::keyPressEvent(QKeyEvent *event)
{
    // Repeats from a held centre key do not accept, so a press begun before the dialog opened
    // cannot answer it.
    if (event->key() == PhoneKey::Center && !event->isAutoRepeat()) {
        accept();
        return;
    }
    ZPopup::keyPressEvent(event);
}

void ZMessageDlg::showEvent(QShowEvent *event)
{
    ZPopup::showEvent(event);
    // Each show starts the full time again.
    if (m_timeout > 0)
        m_timer->start(m_timeout);
}

void ZMessageDlg::hideEvent(QHideEvent *event)
{
    // Without this, a dialog already closed by a key would still be rejected when the time ran
    // out.
    m_timer->stop();
    ZPopup::hideEvent(event);
}
