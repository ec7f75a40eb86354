/*
 * Builds a popup around a list box whose checked row is the answer; the centre key ends it through
 * the list's signal, the left soft key through accept().
 */
#include "platform/widgets/ZSingleSelectDlg.h"

#include "platform/widgets/ZListBox.h"

ZSingleSelectDlg::ZSingleSelectDlg(const QString &title, const QString &text, QWidget *parent,
                                   const char *name, bool modal, int flags, int reserved)
    : ZPopup(0, parent, name, modal, reserved, flags)
{
    setTitle(title);
    if (!text.isEmpty())
        setInstructText(text);
    m_list = new ZListBox(QStringLiteral("%R%M"), this, 0, 40);
    insertChild(m_list, 0);
    // The list checks a radio row before it reports the centre key.
    connect(m_list, &ZListBox::returnPressed, this, [this] { done(Accepted); });
    setSoftkeyText(tr("Select"), tr("Cancel"));
}

void ZSingleSelectDlg::addItemsList(const QStringList &items)
{
    for (const QString &text : items)
        m_list->insertItem(text);
}

int ZSingleSelectDlg::getCheckedItemIndex() const
{
    return m_list->getCheckedItemIndex();
}

void ZSingleSelectDlg::accept()
{
    // With no current row nothing new is checked, yet the popup still ends as Accepted, and the
    // choice is whatever row was checked before, if any.
    if (m_list->currentItem() >= 0)
        m_list->checkItem(m_list->currentItem(), true);
    done(Accepted);
}

void ZSingleSelectDlg::showEvent(QShowEvent *event)
{
    // The cursor starts on the preselected row.
    const int checked = m_list->getCheckedItemIndex();
    // With nothing checked the index is negative and the list keeps its own current row.
    if (checked >= 0)
        m_list->setCurrentItem(checked);
    ZPopup::showEvent(event);
}
