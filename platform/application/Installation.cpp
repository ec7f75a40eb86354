#include "platform/application/Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Installation {

QString dataFolder(const QString &ownDir, const QString &entry)
{
    if (QFileInfo::exists(ownDir + entry))
        return ownDir;
    // Relative to the executable itself, not argv[0]: started from $PATH the
    // program's path has no folder at all.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                              + QStringLiteral("/" LUMORA_DATA_FROM_BIN))
                              + QLatin1Char('/');
    if (QFileInfo::exists(installed + entry))
        return installed;
    return ownDir;
}

QString dataFolder(const QString &entry)
{
    return dataFolder(QCoreApplication::applicationDirPath() + QLatin1Char('/'), entry);
}

} // namespace Installation
