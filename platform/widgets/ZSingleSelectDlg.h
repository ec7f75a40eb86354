#pragma once

#include "platform/widgets/ZPopup.h"

#include <QStringList>

class ZListBox;

// A popup that asks for one choice out of a few rows, each with a radio mark.
// The opener checks a row on the list box to preselect it. The centre key or
// the left soft key checks the row under the cursor and accepts; the right
// soft key, the red key and the back key cancel and leave the marks as they
// were. After exec() the choice is the checked row, when the result is 1.
class ZSingleSelectDlg : public ZPopup
{
    Q_OBJECT
public:
    // text: an instruction line under the title ("" for none).
    ZSingleSelectDlg(const QString &title, const QString &text, QWidget *parent = nullptr,
                     const char *name = "ZSingleSelectDlg", bool modal = true, int flags = 0,
                     int reserved = 0);

    // Appends one radio row per text.
    void addItemsList(const QStringList &items);
    ZListBox *getListBox() const { return m_list; }
    // The checked row, -1 for none.
    int getCheckedItemIndex() const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    ZListBox *m_list;
};
