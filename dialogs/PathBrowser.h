#pragma once

#include "dialogs/MyBaseDlg.h"

#include <QPixmap>

class ZListBox;

// What the folder browser (ZBrowser2) and the file browser (ZBrowser3) share:
// one folder of the phone at a time, an up row ".." (not at the top), then
// the sub-folders, then the files. The select key goes up, enters a folder or
// hands a file to the browser; the left soft key runs selected(); the right
// soft key, the red and the back key close without storing anything. A folder
// that cannot be listed (or a file entered as one) shows an empty list.
class PathBrowser : public MyBaseDlg
{
    Q_OBJECT
public:
    QString currentPath() const { return m_currentPath; }
    ZListBox *list() const { return m_list; }

public slots:
    // Lists the phone folder ("" means "/").
    void CargarBrowser(const QString &folder);
    // The select key on the current row.
    void brClicked();
    void slot_cancel();
    // The left soft key.
    virtual void selected() = 0;

    // The select action, as the select key.
    void accept() override;

protected:
    PathBrowser(const DesktopContext &desktop, const QString &startFolder);

    // The select key on a row other than "..": name is the row's text.
    virtual void choose(const QString &name) = 0;

    // Enters the row's folder.
    void enter(const QString &name);
    // Stores the value under the AM key and closes the browser.
    void storeAndClose(const QString &key, const QString &value);
    // The current row's text; empty when there is none.
    QString currentName() const;

private:
    ZListBox *m_list = nullptr;
    QString m_currentPath;
    QPixmap m_upIcon;
    QPixmap m_folderIcon;
    QPixmap m_fileIcon;
};
