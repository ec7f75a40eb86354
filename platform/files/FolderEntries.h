#pragma once

#include <QString>
#include <QStringList>

// The folders and regular files in a folder, listed through the phone root's
// resolver: the folder and each link in it count as what they lead to inside
// the root (a link to the host's /etc lists the phone's /etc, or nothing).
// Anything else (FIFOs, devices, links that lead nowhere) is left out. Each
// list is in plain character order (upper case before lower case), hidden
// names included, without "." and "..".
struct FolderEntries
{
    // False when the folder cannot be listed: missing, not a folder, no access.
    bool readable = false;
    QStringList folders;
    QStringList files;

    static FolderEntries of(const QString &hostFolder);
};
