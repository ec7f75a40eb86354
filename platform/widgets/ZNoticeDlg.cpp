/*
 * Shows a heading and a body text in a popup that closes on a key or after a time-out. setText()
 * keeps the body as given for text(), while the label gets a trimmed copy in the largest type that
 * fits. The timer is started on show and stopped on hide, so it cannot fire on a closed notice.
 */
#include "platform/widgets/ZNoticeDlg.h"

#include "platform/widgets/ZMainWidget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {

QLabel *noticeLabel(const char *name, int pixels, bool bold)
{
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(8, 2, 8, 2);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

constexpr int LargestText = 14;
constexpr int SmallestText = 11;

// Blank lines at either end of a text would only push it away from the title
// and the soft keys.
QString withoutBlankEnds(const QString &text)
{
    // The front loses only line breaks, so the first line keeps its indent; the back loses all
    // white space. "\n\n  Hi \n" becomes "  Hi", and a text of nothing but blanks becomes empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text.at(first) == QLatin1Char('\n') || text.at(first) == QLatin1Char('\r')))
        ++first;
    while (last > first && text.at(last - 1).isSpace())
        --last;
    return text.mid(first, last - first);
}

} // namespace

ZNoticeDlg::ZNoticeDlg(int type, int timeout, const QString &heading, const QString &text,
                       QWidget *parent, const char *name, bool modal, int flags)
    : ZPopup(type, parent, name, modal, 0, flags), m_timeout(timeout)
{
    m_heading = noticeLabel("noticeHeading", 15, true);
    m_heading->setText(heading);
    m_text = noticeLabel("noticeText", LargestText, false);
    // setText() sets the font and text of m_text, so the label must exist by now.
    setText(text);
    insertChild(m_heading, 0);
    insertChild(m_text, 1);
    // This follows insertChild() because showing a label that has no parent would open it as a
    // window of its own.
    m_heading->setVisible(!heading.isEmpty());
    m_heading->setFocusPolicy(Qt::NoFocus);
    m_text->setFocusPolicy(Qt::NoFocus);

    // Any key closes it; the soft key says so.
    setSoftkeyText(tr("OK"), QString());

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
    return m_body;
}

void ZNoticeDlg::setText(const QString &text)
{
    m_body = text;
    const QString shown = withoutBlankEnds(text);
    // A line a little too long (a version with its date) is set smaller
    // rather than broken; a much longer one wraps.
    const int room = ZMainWidget::ScreenWidth - 2 - m_text->contentsMargins().left()
                     - m_text->contentsMargins().right();
    QFont font = m_text->font();
    // With side margins of 8 the room is 240 - 2 - 16 = 222 pixels. Sizes 14 down to 11 are tried
    // until every line fits unbroken; if none does, the font is left at 11 and the label wraps the
    // long lines.
    for (int pixels = LargestText; pixels >= SmallestText; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const QStringList lines = shown.split(QLatin1Char('\n'));
        if (std::all_of(lines.begin(), lines.end(), [&](const QString &line) {
                return metrics.horizontalAdvance(line) <= room;
            }))
            break;
    }
    m_text->setFont(font);
    m_text->setText(shown);
}

void ZNoticeDlg::keyPressEvent(QKeyEvent *event)
{
    // Accepting first keeps every key from reaching the parent, including repeats of a held key,
    // which do not close the notice.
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
