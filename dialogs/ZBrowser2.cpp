/*
 * Makes the shared listing a folder chooser: the left soft key stores the current row, while the
 * select key only moves between folders.
 */
#include "dialogs/ZBrowser2.h"

#include "dialogs/BrowserPath.h"
#include "settings/SettingsKeys.h"

ZBrowser2::ZBrowser2(const DesktopContext &desktop, const QString &startFolder)
    : PathBrowser(desktop, startFolder)
{
}

void ZBrowser2::selected()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    storeAndClose(Am::Wallpath.key, BrowserPath::child(currentPath(), name));
}

void ZBrowser2::choose(const QString &name)
{
    enter(name);
}
