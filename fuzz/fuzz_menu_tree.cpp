// Feeds arbitrary registry and menu-tree files to the main menu's readers,
// then walks the menu with keys as the menu screen does: moves along the row,
// opening the selected folder, going back, reloading after a language change.
// Malformed groups, folders that list themselves or their parents, and very
// long folders must leave a menu whose cursor points at an entry it shows,
// whose path leads back to the root, and whose lists agree with each other.
//
// Input: the registry snapshot, a NUL byte, the menu tree, a NUL byte, then
// one key per byte (at most 64).
#include "FuzzSupport.h"
#include "menu/ApplicationRegistry.h"
#include "menu/MenuState.h"
#include "menu/MenuTree.h"
#include "platform/files/PhoneRoot.h"
#include "settings/Language.h"
#include "settings/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int MaxKeys = 64;
const QString FolderType = QStringLiteral("1");

using FuzzSupport::check;
using FuzzSupport::putFile;

QString selectedId(const MenuState &s)
{
    const int i = s.selectedEntry();
    return i >= 0 && i < s.entryCount ? s.entryIds.at(i) : QString();
}

// After a folder is loaded: the entries are the folder's listed items that
// have a name, in order, and the lists agree.
void checkEntries(const MenuState &s)
{
    check(s.entryIds.size() == s.entryCount && s.entryNames.size() == s.entryCount
              && s.entryIcons.size() == s.entryCount && s.entryActions.size() == s.entryCount,
          "entry lists differ in length");
    qsizetype item = 0;
    for (int i = 0; i < s.entryCount; ++i) {
        while (item < s.folderItems.size() && s.folderItems.at(item) != s.entryIds.at(i))
            ++item;
        check(item < s.folderItems.size(), "entry not listed in its folder");
        ++item;
        // Without a language file the name shown is the registry's own.
        check(!s.entryNames.at(i).isEmpty(), "entry without a name");
    }
    const QStringList path = s.menuPath.split(QLatin1Char(';'));
    check(path.first() == MenuTree::RootId, "path does not start at the root");
    check(path.last() == s.currentFolder, "path does not end at the folder shown");
}

// What the screen relies on after every key.
void checkCursor(const MenuState &s)
{
    if (s.entryCount == 0) {
        check(s.firstEntry == 0 && s.selectedCell == 1, "cursor moved in an empty folder");
    } else {
        check(s.selectedCell >= 1 && s.selectedCell <= MenuState::Cells, "selected cell off the row");
        check(s.firstEntry >= 0 && s.firstEntry <= std::max(0, s.entryCount - MenuState::Cells),
              "row starts past its last full view");
        check(s.selectedEntry() < s.entryCount, "cursor past the last entry");
    }
    check(MenuTree::firstCellX(s.entryCount) >= 0, "row starts off the screen");
    check(s.menuDepth <= MenuState::DeepestCounted, "depth counted too deep");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool rooted = [] {
        PhoneRoot::setRoot(FuzzSupport::scratchFolder());
        QDir().mkpath(QFileInfo(Settings::registryFile()).path());
        QDir().mkpath(QFileInfo(MenuTree::treeFile()).path());
        return true;
    }();
    (void)rooted;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype endRegistry = input.indexOf('\0');
    const qsizetype endTree = endRegistry < 0 ? -1 : input.indexOf('\0', endRegistry + 1);
    const QByteArray keys = endTree < 0 ? QByteArray() : input.mid(endTree + 1, MaxKeys);
    const QByteArray tree = endRegistry < 0 ? QByteArray()
                            : input.mid(endRegistry + 1, endTree < 0 ? -1 : endTree - endRegistry - 1);
    putFile(Settings::registryFile(), input.left(endRegistry < 0 ? input.size() : endRegistry));
    putFile(MenuTree::treeFile(), tree);

    // Every read that the launcher, the icon bar and the programs editor make.
    const ApplicationRegistry registry;
    for (const RegistryEntry &e : registry.entries()) {
        (void)MenuTree::largePictureName(e.iconSpec());
        (void)registry.typeNumber(e.id);
    }

    const Language language; // no language file: every text is its default
    MenuState state;
    MenuTree menu(state);
    menu.reset();
    menu.load(MenuTree::RootId, language);
    checkEntries(state);
    checkCursor(state);
    for (const char key : keys) {
        const int op = static_cast<unsigned char>(key) % 5;
        switch (op) {
        case 0:
            menu.moveLeft();
            break;
        case 1:
            menu.moveRight();
            break;
        case 2: {
            const QString id = selectedId(state);
            if (!id.isEmpty() && registry.entry(id).type == FolderType) {
                const qsizetype depth = state.menuPath.count(QLatin1Char(';'));
                menu.open(id, language);
                check(state.menuPath.count(QLatin1Char(';')) == depth + 1, "open did not go one level down");
            }
            break;
        }
        case 3: {
            const bool atRoot = state.currentFolder == MenuTree::RootId;
            const qsizetype depth = state.menuPath.count(QLatin1Char(';'));
            QString title;
            const bool wentBack = menu.back(language, &title);
            check(wentBack != atRoot, "back at the root did not close, or elsewhere closed");
            if (wentBack)
                check(state.menuPath.count(QLatin1Char(';')) == depth - 1, "back did not go one level up");
            break;
        }
        default:
            menu.load(state.currentFolder, language);
            break;
        }
        if (op >= 2) // a folder was loaded
            checkEntries(state);
        checkCursor(state);
        if (state.entryCount > 0) {
            const int leaving = menu.leavingEntry();
            check(leaving >= 0 && leaving < state.entryCount, "sliding picture is no entry");
        }
    }
    return 0;
}
