#pragma once

#include "dialogs/MyBaseDlg.h"

class ZListBox;

// The wallpaper options editor: one row per option of the stored wallpaper
// type, each with its name and current value. The select key (or the left
// soft key) edits the current row: the type and the clock skin in a
// single-choice popup, the slideshow's folder and the animation's file in the
// browsers, the slideshow's interval in a number picker. Every choice is
// written to the settings file at once and the rows are read again from it.
class ZWall : public MyBaseDlg
{
    Q_OBJECT
public:
    explicit ZWall(const DesktopContext &desktop);

    ZListBox *list() const { return m_list; }

public slots:
    void slot_cancel();
    // Edits the option of the current row.
    void brClicked();
    // Rebuilds the rows from the settings file.
    void CargarItems();

    // The select action, as the select key.
    void accept() override;

private:
    void chooseType();
    void chooseFolder(int row);
    void chooseInterval(int row);
    void chooseAnimation();
    void chooseSkin();
    // Rebuilds the rows and puts the cursor on the row.
    void reload(int row);

    ZListBox *m_list = nullptr;
};
