/*
 * Sends both keys through brClicked(), so the up row is dealt with before choose() checks whether
 * a name is a regular file to store or something to enter.
 */
#include "dialogs/ZBrowser3.h"

#include "dialogs/BrowserPath.h"
#include "platform/files/PhoneRoot.h"
#include "settings/SettingsKeys.h"

#include <QFileInfo>

ZBrowser3::ZBrowser3(const DesktopContext &desktop, const QString &startFolder)
    : PathBrowser(desktop, startFolder)
{
}

void ZBrowser3::selected()
{
    brClicked();
}

void ZBrowser3::choose(const QString &name)
{
    const QString path = currentPath() + QLatin1Char('/') + name;
    if (QFileInfo(PhoneRoot::path(path)).isFile())
        storeAndClose(Am::AnimationImage.key, BrowserPath::child(currentPath(), name));
    else
        enter(name);
}
