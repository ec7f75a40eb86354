/*
 * Holds child widgets at absolute positions, clipped by Qt to the panel's rectangle.
 */
#include "platform/widgets/ZScrollPanel.h"

ZScrollPanel::ZScrollPanel(QWidget *parent, const char *name, int flags, int classId)
    : QWidget(parent), m_classId(classId)
{
    Q_UNUSED(flags);
    setObjectName(QString::fromLatin1(name && *name ? name : "ZScrollPanel"));
    resize(240, 320);
}

void ZScrollPanel::addChild(QWidget *child, int x, int y)
{
    if (!child)
        return;
    if (child->parentWidget() != this)
        child->setParent(this);
    child->move(x, y);
    // setParent() hides a widget, so a newly added child would stay unseen without this.
    child->show();
}

void ZScrollPanel::moveChild(QWidget *child, int x, int y)
{
    if (!child)
        return;
    if (child->parentWidget() != this) {
        addChild(child, x, y);
        return;
    }
    // A hidden child stays hidden here.
    child->move(x, y);
}
