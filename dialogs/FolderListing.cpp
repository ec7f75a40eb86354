#include "dialogs/FolderListing.h"

#include "platform/files/PhoneRoot.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

FolderListing FolderListing::of(const QString &phoneFolder)
{
    FolderListing listing;
    const QString host = PhoneRoot::path(phoneFolder);
    const QFileInfo info(host);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return listing;
    listing.readable = true;

    // Unsorted and without a name filter: a folder of thousands of pictures is
    // listed once, and ordered here by plain comparison, not by locale.
    QDirIterator it(host, QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        (entry.isDir() ? listing.folders : listing.files).append(entry.fileName());
    }
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}
