/*
 * Takes a file's stamp through ZConfigFile and copies it into the comparable fields. They are
 * filled only on success, so a failure leaves size at -1, which isValid() reports as invalid.
 */
#include "platform/FileStamp.h"

#include <QFile>

FileStamp FileStamp::of(const QString &path)
{
    FileStamp result;
    result.valid = ZConfigFile::stamp(QFile::encodeName(path), &result.stamp) == ZConfigFile::Status::Ok;
    result.recent = result.valid && ZConfigFile::isRecent(result.stamp);
    if (result.valid) {
        result.inode = result.stamp.inode;
        result.size = result.stamp.size;
        result.mtimeNs = result.stamp.mtimeNs;
        result.ctimeNs = result.stamp.ctimeNs;
    }
    return result;
}
