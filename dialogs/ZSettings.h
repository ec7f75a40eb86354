#pragma once

#include "dialogs/EditorState.h"
#include "dialogs/MyBaseDlg.h"
#include "platform/widgets/ZOptionsMenu.h"

#include <QPointer>

class myListBox;
class ZListBoxItem;

// The programs and buttons editor. For the icon bar (target Teclas) it lists
// the programs and offers, from the left key's menu, to add one from the
// installed applications, to delete the highlighted one or to reorder them
// (pick a row up, carry it with Up and Down, put it down; the order is saved
// with the right key). For the buttons (target Botones) it lists the eight
// hardware buttons; selecting one offers the installed applications for it.
// Every change is written to the settings file at once, a new order when
// reordering ends. Where it is (settingsMode and the rest) lives in the
// editing state shared with the screen options.
class ZSettings : public MyBaseDlg
{
    Q_OBJECT
public:
    explicit ZSettings(const DesktopContext &desktop, EditorState &state = EditorState::process());

    myListBox *listBox() const { return m_list; }
    ZOptionsMenu *optionsMenu() const { return m_menu; }
    int pickedRow() const { return m_pickedRow; }

public slots:
    // The right soft key: leaves the mode (saving a new order), or closes.
    void slot_cancel();
    // The select key and the left soft key.
    void brClicked();
    void accept() override;
    void CargarBrowser();
    void CargarApps();
    void CargarSoftKeys();
    void AgregarApp();
    void BorrarApp();
    void Reordenar();

private:
    // The program stored in slot `slot`.
    ZListBoxItem *programRow(int slot, const QString &name, const QString &exec,
                             const QString &icon) const;
    ZListBoxItem *buttonRow(int button, const QString &name, const QString &exec,
                            const QString &icon) const;
    QPixmap programIcon(const QString &iconSpec, const QString &exec) const;
    // Writes the application named `shown` (as the chooser shows it) into
    // slot n of the group.
    void storeApplication(const QString &group, int n, const QString &shown) const;
    void setMenu(ZOptionsMenu *menu);

    EditorState &m_state;
    int m_pickedRow = -1;
    // The list's row when the user left it for a chooser.
    int m_returnRow = 0;
    myListBox *m_list = nullptr;
    ZSoftKey *m_softKeys = nullptr;
    QPointer<ZOptionsMenu> m_menu;
};
