/*
 * Walks the phone's folder tree and keeps the whole position in the MenuState it was given, which
 * must outlive this object. open() and back() first set the path and the depth, then call load(),
 * which fills the entry lists and lets restoreCursor() pick the cursor by that depth. After
 * reset() a load() of the root is still needed. The two move functions change only the cursor and
 * the direction, from which leavingEntry() works out the entry selected before.
 */
#include "menu/MenuTree.h"

#include "menu/ApplicationRegistry.h"
#include "platform/files/PhoneRoot.h"
#include "platform/store/ZConfig.h"
#include "settings/Language.h"
#include "settings/Texts.h"

#include <algorithm>

namespace {

const QString ItemsKey = QStringLiteral("Items");
const QString NoAction = QStringLiteral("-");
constexpr int ThemeSuffix = 6;  // "_small"
constexpr int FileSuffix = 8;   // "_std.png"

} // namespace

QString MenuTree::treeFile()
{
    return PhoneRoot::path(QStringLiteral("/ezxlocal/download/appwrite/am/UserMenuTree"));
}

MenuTree::MenuTree(MenuState &state)
    : m_state(state)
{
}

void MenuTree::reset()
{
    m_state = MenuState();
    // back() finds parents by cutting this path, so it must start with the root's id.
    m_state.menuPath = RootId;
}

QString MenuTree::load(const QString &folderId, const Language &language)
{
    MenuState &s = m_state;
    // The cursor falls back to the first entry here; restoreCursor() changes it only when the
    // remembered one fits.
    s.selectedCell = 1;
    s.firstEntry = 0;
    s.currentFolder = folderId;
    s.entryNames.clear();
    s.entryIcons.clear();
    s.entryActions.clear();
    s.entryIds.clear();

    const ZConfig tree(treeFile(), false);
    s.folderItems = tree.readEntry(folderId, ItemsKey).split(QLatin1Char(';'), Qt::SkipEmptyParts);

    const ApplicationRegistry registry;
    const QString title = folderId == RootId
                              ? language.text(Texts::Translate::Main)
                              : language.programName(registry.entry(folderId).name);
    for (const QString &id : std::as_const(s.folderItems)) {
        const RegistryEntry e = registry.entry(id);
        // Skipping before the appends keeps the four lists parallel: one index means the same
        // entry in each. folderItems still holds the skipped ids, so its indexes can differ.
        if (e.name.isEmpty())
            continue;
        s.entryNames.append(language.programName(e.name));
        s.entryIcons.append(e.iconSpec());
        s.entryActions.append(e.actionOr(NoAction));
        s.entryIds.append(id);
    }
    s.entryCount = int(s.entryIds.size());
    restoreCursor();
    return title;
}

void MenuTree::restoreCursor()
{
    MenuState &s = m_state;
    if (s.entryCount == 0 || s.menuDepth < 0 || s.menuDepth >= MenuState::RememberedLevels)
        return;
    const MenuState::Cursor c = s.savedCursor[size_t(s.menuDepth)];
    // After a level deeper than the counted ones the depths run one off, and
    // a cursor remembered in another folder can point past this one's end.
    const int lastFirst = std::max(0, s.entryCount - MenuState::Cells);
    // With 10 entries the last first entry is 2, so (2, 8) is accepted as entry 9. With 9 entries
    // it is 1, and the same cursor is refused.
    if (c.firstEntry < 0 || c.firstEntry > lastFirst || c.selectedCell < 1
        || c.selectedCell > MenuState::Cells || c.firstEntry + c.selectedCell > s.entryCount)
        return;
    s.firstEntry = c.firstEntry;
    s.selectedCell = c.selectedCell;
}

QString MenuTree::open(const QString &folderId, const Language &language)
{
    MenuState &s = m_state;
    const int d = s.menuDepth;
    if (d >= 0 && d < MenuState::RememberedLevels) {
        s.savedCursor[size_t(d)] = s.cursor();
        // The levels below belong to whichever folder was open there before; without this the
        // newly opened folder would start on that one's cursor.
        for (int k = d + 1; k < MenuState::RememberedLevels; ++k)
            s.savedCursor[size_t(k)] = MenuState::Cursor();
        s.menuDepth = d + 1;
    } else if (d == MenuState::RememberedLevels) {
        // From here the depth stands still: seven opens from the root count 1, 2, 3, 4, 5, 6, 6,
        // so seven steps back end at -1.
        s.menuDepth = MenuState::DeepestCounted;
    } else if (d < 0) {
        // Back from beyond the counted levels can leave the depth below 0:
        // still one level down, with nothing to remember.
        s.menuDepth = d + 1;
    }
    s.menuPath += QLatin1Char(';') + folderId;
    return load(folderId, language);
}

bool MenuTree::back(const Language &language, QString *title)
{
    MenuState &s = m_state;
    if (s.currentFolder == RootId)
        return false;
    const qsizetype cut = s.menuPath.lastIndexOf(QLatin1Char(';'));
    if (cut >= 0)
        s.menuPath.truncate(cut);
    // For "R;A;B" the cut leaves "R;A" and the parent is "A". For a path without ";" the search
    // gives -1, so mid(0) takes all of it, the root.
    const QString parent = s.menuPath.mid(s.menuPath.lastIndexOf(QLatin1Char(';')) + 1);
    s.menuDepth -= 1;
    s.moveDirection = MenuState::None;
    const QString shown = load(parent, language);
    if (title)
        *title = shown;
    return true;
}

void MenuTree::moveLeft()
{
    MenuState &s = m_state;
    if (s.entryCount == 0)
        return;
    s.moveDirection = MenuState::Left;
    if (s.selectedCell > 1) {
        --s.selectedCell;
    } else if (s.entryCount <= MenuState::Cells) {
        s.selectedCell = s.entryCount;
    } else if (s.firstEntry > 0) {
        --s.firstEntry;
    } else {
        // Wraps to the end: with 10 entries the row starts at 2 and cell 8 shows entry 9, the
        // last.
        s.firstEntry = s.entryCount - MenuState::Cells;
        s.selectedCell = MenuState::Cells;
    }
}

void MenuTree::moveRight()
{
    MenuState &s = m_state;
    if (s.entryCount == 0)
        return;
    s.moveDirection = MenuState::Right;
    const int next = s.selectedCell + 1;
    // A row that fits wraps at its last entry: with 3 entries, cell 3 goes to cell 1. This test
    // must come before the next one, which would accept the empty cell 4.
    if (next > s.entryCount && s.entryCount <= MenuState::Cells) {
        s.selectedCell = 1;
    } else if (next <= MenuState::Cells) {
        // A longer list scrolls only once cell 8 is reached: with 10 entries the row then starts
        // at 1, then 2, and the next move returns to the first entry.
        s.selectedCell = next;
    } else if (s.entryCount - MenuState::Cells >= s.firstEntry + 1) {
        ++s.firstEntry;
        s.selectedCell = MenuState::Cells;
    } else {
        s.firstEntry = 0;
        s.selectedCell = 1;
    }
}

int MenuTree::leavingEntry() const
{
    const MenuState &s = m_state;
    // Undoes the last move by one step. Moving right from the last entry to entry 0 gives -1,
    // which wraps to the last; moving left from entry 0 wraps the other way. In an empty folder
    // the result is not a usable index.
    int p = s.moveDirection == MenuState::Left ? s.selectedEntry() + 1 : s.selectedEntry() - 1;
    if (p < 0)
        p = s.entryCount - 1;
    if (p > s.entryCount - 1)
        p = 0;
    return p;
}

int MenuTree::firstCellX(int entryCount)
{
    // Cells are 25 wide around x = 120, with the half rounded down: one entry starts at 108, seven
    // at 33.
    return entryCount <= 7 ? 120 - (25 * entryCount) / 2 : 23;
}

QString MenuTree::largePictureName(const QString &icon)
{
    // The ending is cut by length, not compared. The lower bound of 0 matters because left()
    // returns the whole text for a negative length; a shorter name such as "abc" becomes just
    // "_big".
    if (!icon.startsWith(QLatin1Char('/')))
        return icon.left(std::max<qsizetype>(0, icon.size() - ThemeSuffix)) + QStringLiteral("_big");
    return icon.left(std::max<qsizetype>(0, icon.size() - FileSuffix)) + QStringLiteral("_big.png");
}
