#pragma once

#include "platform/files/ZConfigFile.h"

#include <QString>

// One version of a file's content, for caches of what was read from it.
// Timestamps are coarse (a kernel tick; seconds on card filesystems), so a
// file changed within the last few seconds may be rewritten again without its
// stamp changing: such a recent stamp proves nothing and never compares equal,
// and whatever was read with it is read again next time.
struct FileStamp
{
    ZConfigFile::Stamp stamp;
    bool valid = false;
    bool recent = false;

    // The stamp of a regular file; an invalid one when it is missing or not a file.
    static FileStamp of(const QString &path);

    bool isValid() const { return valid; }
    bool operator==(const FileStamp &o) const
    {
        return valid && o.valid && !recent && !o.recent && stamp == o.stamp;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }
};
