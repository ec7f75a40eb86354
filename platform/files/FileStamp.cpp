/*
 * Asks ZConfigFile for the stamp and judges its recency only if that succeeded; otherwise recent
 * stays false.
 */
#include "platform/files/FileStamp.h"

#include <QFile>

FileStamp FileStamp::of(const QString &path)
{
    FileStamp result;
    result.valid = ZConfigFile::stamp(QFile::encodeName(path), &result.stamp) == ZConfigFile::Status::Ok;
    result.recent = result.valid && ZConfigFile::isRecent(result.stamp);
    return result;
}
