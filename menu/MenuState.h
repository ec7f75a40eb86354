#pragma once

#include <QString>
#include <QStringList>

#include <array>

// Where the main menu is: the folder shown, the way down to it from the root,
// the entries of the folder and the cursor on them. The menu owns one and
// starts it afresh each time it is built, so a menu always opens at the root.
struct MenuState
{
    // The cursor of one level: the entry shown in cell 1 and the selected cell.
    struct Cursor
    {
        int firstEntry = 0;
        int selectedCell = 1;
        bool operator==(const Cursor &o) const
        {
            return firstEntry == o.firstEntry && selectedCell == o.selectedCell;
        }
    };
    // Levels 0..4 remember their cursor; opening stops counting at 6.
    static constexpr int RememberedLevels = 5;
    static constexpr int DeepestCounted = 6;
    static constexpr int Cells = 8;

    enum Direction { None = 0, Left = 1, Right = 2 };

    QString currentFolder;
    // Folder ids from the root to currentFolder, joined by ";".
    QString menuPath;
    // Folders opened below the root, up to DeepestCounted.
    int menuDepth = 0;
    // The Items of currentFolder as the tree lists them.
    QStringList folderItems;
    // One element per listed entry (an item with a name), in order.
    QStringList entryNames;
    QStringList entryIcons;
    QStringList entryActions;
    QStringList entryIds;
    int entryCount = 0;
    // Index (from 0) of the entry in cell 1, and the selected cell 1..8.
    int firstEntry = 0;
    int selectedCell = 1;
    // The last cursor move, for the picture's slide.
    int moveDirection = None;
    // The cursor to show again when a level comes back; index = depth.
    std::array<Cursor, RememberedLevels> savedCursor{};

    Cursor cursor() const { return {firstEntry, selectedCell}; }
    // Index of the selected entry; may be past the list in an empty folder.
    int selectedEntry() const { return firstEntry + selectedCell - 1; }
};
