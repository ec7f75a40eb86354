/*
 * Draws two texts on one bar and turns a click on either key into opening or closing its menu, or
 * into a signal. Taps on the bar go through click(), as do callers from outside. The signals of
 * the attached menus set and clear m_openMenu, and shownText() chooses by that pointer between the
 * menu texts and the keys' own. Painting takes the result through drawnText(), which shortens it
 * to what textRoom() grants.
 */
#include "platform/widgets/ZSoftKey.h"

#include "platform/widgets/ZMainWidget.h"
#include "platform/widgets/ZOptionsMenu.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

ZSoftKey::ZSoftKey(const char *layout, QWidget *parent, QObject *owner)
    : QWidget(parent), m_layout(QString::fromLatin1(layout)), m_owner(owner)
{
    setObjectName(QStringLiteral("ZSoftKey"));
    resize(ZMainWidget::ScreenWidth, ZMainWidget::SoftKeyHeight);
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    setFont(f);
}

void ZSoftKey::setText(int which, const QString &text, int priority)
{
    Q_UNUSED(priority);
    if (!valid(which))
        return;
    m_text[which] = text;
    update();
}

QString ZSoftKey::text(int which) const
{
    return valid(which) ? m_text[which] : QString();
}

QString ZSoftKey::shownText(int which) const
{
    if (!valid(which))
        return QString();
    // m_openMenu is a QPointer, so a menu deleted while open also brings the keys' own texts back.
    return m_openMenu ? m_showText[which] : m_text[which];
}

int ZSoftKey::textRoom(int which) const
{
    const QFontMetrics fm(font());
    const int room = width() - 2 * TextMargin - TextGap;
    const int other = fm.horizontalAdvance(shownText(which == LEFT ? RIGHT : LEFT));
    // The other key's text claims at most half. On a bar 240 wide, room is 240 - 16 - 8 = 216:
    // beside a text of 40 this key gets 176, beside one of 150 it gets 216 - 108 = 108.
    return room - qMin(other, room / 2);
}

QString ZSoftKey::drawnText(int which) const
{
    if (!valid(which))
        return QString();
    return QFontMetrics(font()).elidedText(shownText(which), Qt::ElideRight, textRoom(which));
}

void ZSoftKey::setTextForOptMenuShow(const QString &left, const QString &right)
{
    m_showText[LEFT] = left;
    m_showText[RIGHT] = right;
    update();
}

void ZSoftKey::setTextForOptMenuHide(const QString &text)
{
    m_hideText = text;
    m_hasHideText = true;
}

void ZSoftKey::setOptMenu(int which, ZOptionsMenu *menu)
{
    if (!valid(which) || m_menu[which] == menu)
        return;
    // The replaced menu's signals would otherwise keep changing this bar's texts.
    if (m_menu[which])
        disconnect(m_menu[which], nullptr, this, nullptr);
    m_menu[which] = menu;
    if (menu) {
        connect(menu, &ZOptionsMenu::aboutToShow, this, [this, menu] { menuShown(menu); });
        connect(menu, &ZOptionsMenu::aboutToHide, this, [this, menu] { menuHidden(menu); });
    }
}

ZOptionsMenu *ZSoftKey::optMenu(int which) const
{
    return valid(which) ? m_menu[which].data() : nullptr;
}

bool ZSoftKey::setClickedSlot(int which, const QObject *receiver, const char *member)
{
    if (!valid(which))
        return false;
    // The old slot goes before the arguments are looked at, so a null receiver or member clears
    // the key, and that also returns false.
    if (m_slot[which])
        disconnect(m_slot[which]);
    m_slot[which] = QMetaObject::Connection();
    if (!receiver || !member)
        return false;
    const char *signal = which == LEFT ? SIGNAL(leftClicked()) : SIGNAL(rightClicked());
    m_slot[which] = connect(this, signal, receiver, member);
    return bool(m_slot[which]);
}

void ZSoftKey::click(int which)
{
    if (!valid(which))
        return;
    // A key with a menu does not emit its clicked signal, even when the menu is empty and nothing
    // opens.
    if (ZOptionsMenu *menu = m_menu[which]) {
        if (menu->isVisible())
            menu->hide();
        else if (menu->count() > 0)
            menu->popup();
        return;
    }
    if (which == LEFT)
        emit leftClicked();
    else
        emit rightClicked();
}

void ZSoftKey::menuShown(ZOptionsMenu *menu)
{
    m_openMenu = menu;
    update();
}

void ZSoftKey::menuHidden(ZOptionsMenu *menu)
{
    // A menu that hides after another has opened must not end the other's texts.
    if (m_openMenu != menu)
        return;
    m_openMenu = nullptr;
    if (m_hasHideText) {
        for (int which : {LEFT, RIGHT}) {
            // The hide text overwrites the key's own text, which stays so until the next
            // setText(), and only on a key that owns the menu.
            if (m_menu[which] == menu)
                m_text[which] = m_hideText;
        }
    }
    update();
}

void ZSoftKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(70, 70, 70, 220));
    shade.setColorAt(1, QColor(10, 10, 10, 235));
    p.fillRect(rect(), shade);
    p.setPen(QColor(150, 150, 150));
    p.drawLine(0, 0, width(), 0);

    p.setPen(textColor());
    const int leftRoom = textRoom(LEFT);
    const int rightRoom = textRoom(RIGHT);
    p.drawText(QRect(TextMargin, 0, leftRoom, height()), Qt::AlignLeft | Qt::AlignVCenter,
               drawnText(LEFT));
    p.drawText(QRect(width() - TextMargin - rightRoom, 0, rightRoom, height()),
               Qt::AlignRight | Qt::AlignVCenter, drawnText(RIGHT));
}

void ZSoftKey::mouseReleaseEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint()))
        click(event->position().x() < width() / 2 ? LEFT : RIGHT);
}
