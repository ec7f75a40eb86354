#pragma once

#include "dialogs/PathBrowser.h"

// The folder browser: picks the wall changer's folder. The left soft key
// stores the highlighted row's path as AM/Wallpath, whatever the row is (the
// up row gives the folder followed by "/.."), and closes. The select key on a
// file enters it like a folder, which lists nothing.
class ZBrowser2 : public PathBrowser
{
    Q_OBJECT
public:
    ZBrowser2(const DesktopContext &desktop, const QString &startFolder);

public slots:
    void selected() override;

protected:
    void choose(const QString &name) override;
};
