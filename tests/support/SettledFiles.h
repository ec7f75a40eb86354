#pragma once

#include "platform/files/ZConfigFile.h"

#include <QDateTime>

// While it lives, files written now count as settled, as a minute later: the
// caches take them on their stamps instead of reading them again.
struct SettledFiles
{
    SettledFiles()
    {
        ZConfigFile::setClock([] { return QDateTime::currentMSecsSinceEpoch() * 1'000'000 + Minute; });
    }
    ~SettledFiles() { ZConfigFile::setClock({}); }
    SettledFiles(const SettledFiles &) = delete;
    SettledFiles &operator=(const SettledFiles &) = delete;
    static constexpr qint64 Minute = 60'000'000'000LL;
};
