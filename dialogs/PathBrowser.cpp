/*
 * Lists one phone folder at a time and leaves the meaning of a chosen row to the derived browser.
 * brClicked() handles the up row itself and passes other names to choose(), which may come back
 * through enter() to list a sub-folder or through storeAndClose() to save a setting and close.
 * m_currentPath always belongs to the list on show, and row names are resolved against it.
 */
#include "dialogs/PathBrowser.h"

#include "dialogs/BrowserPath.h"
#include "platform/files/FolderEntries.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZListBox.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

namespace {

constexpr int IconSize = 19;
const QString UpRow = QStringLiteral("..");

QPixmap rowIcon(const RES_ICON_Reader &icons, const QString &name)
{
    return icons.getIconAtMost(name, IconSize);
}

} // namespace

PathBrowser::PathBrowser(const DesktopContext &desktop, const QString &startFolder)
    : MyBaseDlg(desktop)
{
    // Fetched once: a folder of thousands of rows shares three pictures.
    const RES_ICON_Reader &icons = context().iconReader;
    m_upIcon = rowIcon(icons, QStringLiteral("gen_back_to_arrw_thb"));
    m_folderIcon = rowIcon(icons, QStringLiteral("fm_folder_small"));
    m_fileIcon = rowIcon(icons, QStringLiteral("msg_receipt_request_small"));

    setMainWidgetTitle(text(Texts::Wall::Select));
    m_list = setUpList();
    CargarBrowser(startFolder);
    connect(m_list, &ZListBox::returnPressed, this, &PathBrowser::brClicked);
    setUpSoftKeys(text(Texts::Common::MenuSelect), SLOT(selected()),
                  text(Texts::Common::MenuBack), SLOT(slot_cancel()));
}

void PathBrowser::CargarBrowser(const QString &folder)
{
    const QString path = folder.isEmpty() ? QStringLiteral("/") : folder;
    // The list is emptied and the path taken over before the folder is read, so an unreadable
    // folder leaves no rows, not even the up row, and brClicked() then finds no name to act on.
    m_list->clear();
    m_currentPath = path;
    // Unsorted and without a name filter: a folder of thousands of pictures is
    // listed once, and ordered by plain comparison, not by locale.
    const FolderEntries listing = FolderEntries::of(PhoneRoot::path(path));
    if (!listing.readable)
        return;

    // The rows are gathered first and handed over in one call; the extra place reserved is for the
    // up row.
    QList<ZListBoxItem *> rows;
    rows.reserve(listing.folders.size() + listing.files.size() + 1);
    const auto row = [&](const QPixmap &icon, const QString &name) {
        auto *item = new ZListBoxItem(m_list);
        item->setPixmap(0, icon);
        item->appendSubItem(1, name);
        rows.append(item);
    };
    if (!BrowserPath::isTop(path))
        row(m_upIcon, UpRow);
    for (const QString &name : listing.folders)
        row(m_folderIcon, name);
    for (const QString &name : listing.files)
        row(m_fileIcon, name);
    m_list->insertItems(rows);
}

void PathBrowser::brClicked()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    if (name == UpRow) {
        CargarBrowser(BrowserPath::parent(m_currentPath));
        return;
    }
    choose(name);
}

void PathBrowser::slot_cancel()
{
    reject();
}

// Replaces the dialog's usual accept, so that confirming a row can move to another folder without
// closing the browser.
void PathBrowser::accept()
{
    brClicked();
}

void PathBrowser::enter(const QString &name)
{
    CargarBrowser(BrowserPath::child(m_currentPath, name));
}

// The inner scope destroys the store before reject() runs. Closing goes through reject() here as
// in slot_cancel(), so the dialog's result does not tell a caller whether something was stored.
void PathBrowser::storeAndClose(const QString &key, const QString &value)
{
    {
        ZConfig settings(Settings::settingsPath());
        settings.writeEntry(Am::Group, key, value);
    }
    reject();
}

// The name sits in column 1, beside the icon in column 0.
QString PathBrowser::currentName() const
{
    const ZListBoxItem *row = m_list->currentListItem();
    return row ? row->getSubItemText(1) : QString();
}
