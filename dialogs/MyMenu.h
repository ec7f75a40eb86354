#pragma once

#include "dialogs/MyBaseDlg.h"
#include "menu/MenuState.h"
#include "menu/MenuTree.h"

#include <QPixmap>
#include <QString>

#include <array>

class MenuCellMark;
class QTimer;
class ZImage;
class ZLabel;
class ZScrollPanel;
class ZSoftKey;

// The desktop's own main menu: one folder of the phone's menu tree as a row
// of eight small icons near the bottom, the selected entry's large picture in
// the middle and its name under it. Left and right move along the row (the
// large picture slides in from that side), the centre key or the left soft
// key opens a folder or starts the entry, the right soft key goes back a
// folder and closes the menu at the root.
//
// The desktop's right soft key opens it (CargarMenu with AM/Menu = 1); it
// always opens at the root with the first entry selected.
class MyMenu : public MyBaseDlg
{
    Q_OBJECT
public:
    // folder: not used; the menu starts at the root.
    explicit MyMenu(const DesktopContext &desktop, const QString &folder = QString());

    const MenuState &state() const { return m_state; }
    // Where the row, the large picture and the name sit for this window.
    int rowTop() const { return m_rowTop; }
    int bigIconTop() const { return m_bigIconTop; }
    bool isSliding() const;

    // The large picture of an entry: the "_big" picture as a theme icon or a
    // file, else the entry's own icon as a theme icon or a file; 80 x 80,
    // null when none of them exists.
    QPixmap largePicture(int entry) const;

public slots:
    void slot_cancel();
    void mClicked();
    void timerTick();
    void ChangeLang();
    void ChangeIcon();
    void RecargarIconos();
    void CargarProgramas();
    void CargarData(const QString &folderId);

protected:
    void keyPressEvent(QKeyEvent *event) override;

protected slots:
    void themeChanged() override;

private:
    void takeNameColour();
    void openFolder(const QString &folderId);
    // The host file of an icon value: a bare name is a theme icon, else a
    // phone path; empty when it names nothing.
    static QString iconFile(const QString &icon);
    // A cell's picture at the cell's size, decoded at that size from its file.
    QPixmap cellPicture(int cell, int size) const;

    MenuState m_state;
    MenuTree m_tree;

    // Index 0 unused: cells count 1..8, arrows 1 (left) and 2 (right).
    std::array<QString, MenuState::Cells + 1> m_cellNames;
    std::array<QString, MenuState::Cells + 1> m_cellIds;
    std::array<QString, MenuState::Cells + 1> m_cellActions;
    std::array<QString, MenuState::Cells + 1> m_cellFiles;
    std::array<QPixmap, 3> m_menuArrowPixmaps;

    ZScrollPanel *m_menuPanel = nullptr;
    ZImage *m_bigIconImage = nullptr;
    ZImage *m_incomingIconImage = nullptr;
    ZLabel *m_entryNameLabel = nullptr;
    std::array<ZImage *, MenuState::Cells + 1> m_cellImages{};
    std::array<ZImage *, 3> m_menuArrowImages{};
    MenuCellMark *m_cellMark = nullptr;
    ZSoftKey *m_menuSoftKeys = nullptr;
    QTimer *m_menuTimer = nullptr;

    int m_menuTextColour = 0;
    int m_rowTop = 0;
    int m_mid = 0;
    int m_bigIconTop = 0;
    // x of the picture sliding in.
    int m_slidePos = 80;
};
