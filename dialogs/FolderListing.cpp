#include "dialogs/FolderListing.h"

#include "platform/files/FolderEntries.h"
#include "platform/files/PhoneRoot.h"

FolderListing FolderListing::of(const QString &phoneFolder)
{
    // Unsorted and without a name filter: a folder of thousands of pictures is
    // listed once, and ordered by plain comparison, not by locale.
    const FolderEntries entries = FolderEntries::of(PhoneRoot::path(phoneFolder));
    FolderListing listing;
    listing.readable = entries.readable;
    listing.folders = entries.folders;
    listing.files = entries.files;
    return listing;
}
