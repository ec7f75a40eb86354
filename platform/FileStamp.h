#pragma once

#include <QString>

// What identifies one version of a file's content for a cache: a rewrite of the
// same size within the same second still changes the nanosecond times or inode.
struct FileStamp
{
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    // The stamp of a regular file; an invalid one when it is missing or not a file.
    static FileStamp of(const QString &path);

    bool isValid() const { return size >= 0; }
    bool operator==(const FileStamp &o) const
    {
        return inode == o.inode && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }
};
