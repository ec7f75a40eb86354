#pragma once

#include "dialogs/EditorState.h"
#include "dialogs/MyBaseDlg.h"

struct ScreenChoice;

// The entry to all desktop settings: a main list (theme, wallpaper, icon bar,
// buttons and five small choices) and, behind its icon-bar row, a sub-list of
// the icon bar's options. Each choice is written to the settings file as soon
// as it is made; the desktop lays itself out again when this dialog closes.
class ZScreen : public MyBaseDlg
{
    Q_OBJECT
public:
    // Rows of the main list and of the icon-bar sub-list.
    enum MainRow { Skin, Wall, IconBar, Buttons, Menu, SysInfo, Notes, Date, Clock };
    enum IconBarRow { Shortcut, BarStyle, BarPosition, IconText, CenterKey };

    explicit ZScreen(const DesktopContext &desktop, EditorState &state = EditorState::process());

    ZListBox *listBox() const { return m_list; }

public slots:
    void CargarBrowser();
    // The right soft key: back from the sub-list, else close.
    void slot_cancel();
    // The select key: the action of the current row.
    void brClicked();
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(const ScreenChoice &choice);
    void openProgramsEditor(EditorState::Target target);
    // The wallpaper options editor, opened from the main list's WALL row.
    void openWallpaperEditor();

    EditorState &m_state;
    ZListBox *m_list = nullptr;
};
