#pragma once

#include "platform/widgets/ZListBox.h"

// The programs editor's list: a row whose move flag (field 4) is "Yes" is
// carried by Up and Down, trading places with its neighbour and staying the
// current row. Other rows, and every other key, behave as in any list.
class myListBox : public ZListBox
{
    Q_OBJECT
public:
    // Fields of a program row, after its icon cell; SlotField is the number
    // of the slot the program was read from.
    enum Field { NameField = 1, ExecField = 2, IconField = 3, MoveField = 4, SlotField = 5 };

    explicit myListBox(const QString &format = QString(), QWidget *parent = nullptr,
                       int flags = 0, int classId = 40);

    bool isPicked(int row) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
