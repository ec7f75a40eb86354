/*
 * Lets Up and Down carry a picked row through the list instead of moving the cursor. A row counts
 * as picked while its MoveField text is Flag::Yes, which the list's user sets and clears.
 */
#include "dialogs/myListBox.h"

#include "platform/widgets/PhoneKeys.h"
#include "settings/SettingsKeys.h"

#include <QKeyEvent>

myListBox::myListBox(const QString &format, QWidget *parent, int flags, int classId)
    : ZListBox(format, parent, flags, classId)
{
}

bool myListBox::isPicked(int row) const
{
    const ZListBoxItem *r = item(row);
    return r && r->getSubItemText(MoveField, 0, true) == Flag::Yes;
}

void myListBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int b = currentItem();
    if ((key == PhoneKey::Up || key == PhoneKey::Down) && isPicked(b)) {
        // At either end nothing moves, but the key is still consumed, so the cursor cannot leave
        // the picked row.
        if (key == PhoneKey::Up && b > 0)
            moveItem(b - 1, b);
        else if (key == PhoneKey::Down && b + 1 < count())
            moveItem(b + 1, b);
        event->accept();
        return;
    }
    ZListBox::keyPressEvent(event);
}
