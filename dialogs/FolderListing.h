#pragma once

#include <QString>
#include <QStringList>

// One folder of the phone as the browsers list it: its sub-folders and its
// files, each in plain character order (upper case before lower case), hidden
// ones included, without "." and "..".
struct FolderListing
{
    // False when the folder cannot be listed: missing, not a folder, no access.
    bool readable = false;
    QStringList folders;
    QStringList files;

    // The folder is a phone path, resolved under the phone root.
    static FolderListing of(const QString &phoneFolder);
};
