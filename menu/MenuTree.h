#pragma once

#include "menu/MenuState.h"

#include <QString>

class Language;

// The phone's menu tree ("/ezxlocal/download/appwrite/am/UserMenuTree", one
// group per folder whose Items lists the children's ids separated by ";")
// walked on a MenuState: loading a folder's entries from the registry
// snapshot, opening a folder, going back along menuPath, and the cursor's
// moves along the row. Nothing here draws; MyMenu redraws after each call.
class MenuTree
{
public:
    // The root folder; it has no registry entry of its own.
    inline static const QString RootId = QStringLiteral("2a58c0d6-05c6-45aa-8938-63059d41a4e9");
    // Host path of the tree file.
    static QString treeFile();

    explicit MenuTree(MenuState &state);

    // A new menu: at the root, depth 0, every remembered cursor (0, 1). The
    // root is not loaded yet.
    void reset();

    // Loads the folder's listed entries (items without a registry name are
    // left out) and puts the cursor where its level left it. Returns the
    // folder's title: the translated TRANSLATE/MAIN for the root, else the
    // folder's translated name.
    QString load(const QString &folderId, const Language &language);

    // Remembers the cursor of the level left (levels 0..4), goes one level
    // down and loads the folder.
    QString open(const QString &folderId, const Language &language);

    // One level up along menuPath and loads the parent; false at the root,
    // where the menu closes instead (nothing changes then).
    bool back(const Language &language, QString *title);

    // The row's cursor. In a folder with no entries both leave everything
    // as it is.
    void moveLeft();
    void moveRight();

    // Index of the picture that a slide in the last move's direction pushes
    // out: the entry selected before the move, wrapped into the list.
    int leavingEntry() const;

    // x of cell 1 for a folder of n entries: the row is centred up to seven
    // entries, else starts at 23.
    static int firstCellX(int entryCount);
    // The large picture's name for an icon value: a theme icon "abc_small"
    // gives "abc_big", a file "/a/b/icon_std.png" gives "/a/b/icon_big.png".
    static QString largePictureName(const QString &icon);

private:
    // The remembered cursor is shown only where it points at an entry.
    void restoreCursor();

    MenuState &m_state;
};
