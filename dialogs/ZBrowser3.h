#pragma once

#include "dialogs/PathBrowser.h"

// The file browser: picks the animated wallpaper's picture. The select key or
// the left soft key on a regular file stores its path as AM/AnimationImage
// and closes; on anything else they enter it as a folder. The file's type is
// not examined.
class ZBrowser3 : public PathBrowser
{
    Q_OBJECT
public:
    ZBrowser3(const DesktopContext &desktop, const QString &startFolder);

public slots:
    void selected() override;

protected:
    void choose(const QString &name) override;
};
