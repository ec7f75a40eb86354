#include "platform/widgets/ZNumPickerDlg.h"

#include "platform/widgets/PhoneKeys.h"
#include "platform/widgets/ThemeLook.h"
#include "platform/widgets/ZLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int BoxWidth = 72;
constexpr int BoxHeight = 34;
constexpr int Margin = 10;

// The number sits in a white field of its own; its marks take the theme's highlight.
const QColor Ink(20, 20, 20);

} // namespace

// ------------------------------------------------------------------ ZNumModule

ZNumModule::ZNumModule(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name && *name ? name : "ZNumModule"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(BoxHeight + 2 * Margin);
    auto *layout = new QHBoxLayout(this);
    // The number box is painted in the left margin of the layout.
    layout->setContentsMargins(Margin + BoxWidth + Margin, Margin, Margin, Margin);
    QFont f = font();
    f.setPixelSize(22);
    f.setBold(true);
    setFont(f);
}

void ZNumModule::setMaxValue(int value)
{
    m_max = value;
    update();
}

void ZNumModule::setMinValue(int value)
{
    m_min = value;
    update();
}

void ZNumModule::setValue(int value)
{
    m_typed.clear();
    change(value);
}

int ZNumModule::getValue() const
{
    // qBound would assert on bounds given the wrong way round.
    return qMax(m_min, qMin(m_value, m_max));
}

void ZNumModule::change(int value)
{
    const int before = getValue();
    m_value = value;
    update();
    if (getValue() != before)
        emit valueChanged(getValue());
}

void ZNumModule::setLabel(ZLabel *label, int alignment)
{
    Q_UNUSED(alignment);
    if (m_label == label)
        return;
    delete m_label;
    m_label = label;
    if (!label)
        return;
    label->setParent(this);
    // Beside the number box, on the popup's body: the theme's text colour.
    label->setOutline(false, Qt::white, ThemeLook::current().text);
    label->setFontPixelSize(15);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout()->addWidget(label);
    label->show();
}

void ZNumModule::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == PhoneKey::Up || key == PhoneKey::Down) {
        m_typed.clear();
        const int step = key == PhoneKey::Up ? 1 : -1;
        const qint64 next = qint64(getValue()) + step;
        if (next >= m_min && next <= m_max)
            change(int(next));
    } else if (key >= PhoneKey::Digit0 && key <= PhoneKey::Digit9) {
        m_typed += QChar(key);
        bool ok = false;
        const qint64 number = m_typed.toLongLong(&ok);
        if (!ok || number > m_max) {
            // As far as the number goes; the next digit starts a new one.
            m_typed.clear();
            change(m_max);
        } else {
            change(int(number));
        }
    } else if (key == PhoneKey::Clear && !m_typed.isEmpty()) {
        m_typed.chop(1);
        change(m_typed.isEmpty() ? m_min : m_typed.toInt());
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void ZNumModule::paintEvent(QPaintEvent *)
{
    const QColor Frame = ThemeLook::current().highlight;
    // The theme may have changed since the label was given.
    if (m_label)
        m_label->setFontColor(ZPopup::bodyTextColour(m_label, ThemeLook::current().text));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(Margin + 0.5, (height() - BoxHeight) / 2 + 0.5, BoxWidth, BoxHeight);
    p.setPen(QPen(hasFocus() ? Frame : QColor(120, 120, 120), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 4, 4);

    // Small marks above and below the number say that Up and Down step it.
    p.setPen(Qt::NoPen);
    p.setBrush(getValue() < m_max ? Frame : QColor(200, 200, 200));
    const qreal cx = box.center().x();
    p.drawPolygon(QPolygonF{{cx - 5, box.top() + 6}, {cx + 5, box.top() + 6}, {cx, box.top() + 2}});
    p.setBrush(getValue() > m_min ? Frame : QColor(200, 200, 200));
    p.drawPolygon(QPolygonF{
        {cx - 5, box.bottom() - 6}, {cx + 5, box.bottom() - 6}, {cx, box.bottom() - 2}});

    p.setPen(Ink);
    p.drawText(box, Qt::AlignCenter, QString::number(getValue()));
}

// --------------------------------------------------------------- ZNumPickerDlg

ZNumPickerDlg::ZNumPickerDlg(int type, QWidget *parent, const char *name, bool modal, int flags)
    : ZPopup(type, parent, name, modal, 0, flags)
{
    m_module = new ZNumModule(this);
    insertChild(m_module, 0);
    setSoftkeyText(tr("OK"), tr("Cancel"));
}

void ZNumPickerDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == PhoneKey::Center && !event->isAutoRepeat()) {
        accept();
        return;
    }
    ZPopup::keyPressEvent(event);
}
