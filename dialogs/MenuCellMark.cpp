#include "dialogs/MenuCellMark.h"

#include "platform/widgets/ThemeLook.h"

#include <QPainter>

MenuCellMark::MenuCellMark(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("menuCellMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MenuCellMark::surround(const QPoint &at, int side)
{
    setGeometry(at.x() - Margin, at.y() - Margin, side + 2 * Margin, side + 2 * Margin);
}

void MenuCellMark::paintEvent(QPaintEvent *)
{
    // The current row's colours: a plate of the highlight, ringed in the
    // text that reads on it.
    const ThemeLook &look = ThemeLook::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(look.highlight);
    p.setPen(QPen(look.highlightText, 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}
