/*
 * Lists a folder in one pass and sorts its entries into folders and regular files. The type
 * readdir() reports is used where it decides the matter; links and unknown types go through
 * typeThrough(), which resolves them by way of PhoneRoot.
 */
#include "platform/files/FolderEntries.h"

#include "platform/files/PhoneRoot.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a link (or an entry of unknown type) leads to.
unsigned char typeThrough(const QString &hostPath)
{
    // O_PATH only locates the file: a FIFO or device behind a link is not really opened, and no
    // read permission on it is needed.
    const int fd = PhoneRoot::open(hostPath, O_PATH);
    if (fd < 0)
        return DT_UNKNOWN;
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!known)
        return DT_UNKNOWN;
    return S_ISDIR(st.st_mode) ? DT_DIR : (S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN);
}

} // namespace

FolderEntries FolderEntries::of(const QString &hostFolder)
{
    FolderEntries entries;
    const int fd = PhoneRoot::open(hostFolder, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
    if (fd < 0)
        return entries;
    // On success the stream owns fd, and closedir() closes it too.
    DIR *folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return entries;
    }
    // Set before reading, so an empty folder is readable with two empty lists.
    entries.readable = true;
    const QString prefix = hostFolder.endsWith(QLatin1Char('/')) ? hostFolder
                                                                 : hostFolder + QLatin1Char('/');
    // The entry's own type spares a lookup for all but links.
    while (const dirent *entry = ::readdir(folder)) {
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        unsigned char type = entry->d_type;
        // Some filesystems report DT_UNKNOWN for every entry, so it needs the lookup as well.
        if (type == DT_LNK || type == DT_UNKNOWN)
            type = typeThrough(prefix + name);
        if (type == DT_DIR)
            entries.folders << name;
        else if (type == DT_REG)
            entries.files << name;
    }
    ::closedir(folder);
    // readdir() promises no order.
    std::sort(entries.folders.begin(), entries.folders.end());
    std::sort(entries.files.begin(), entries.files.end());
    return entries;
}
