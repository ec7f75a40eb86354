/*
 * Joins and cuts phone paths purely as text, without consulting the file system.
 */
#include "dialogs/BrowserPath.h"

namespace BrowserPath {

QString collapse(const QString &path)
{
    // Searching from the end, "///a" matches at index 1 and becomes "//a": one call drops one
    // slash.
    const qsizetype at = path.lastIndexOf(QLatin1String("//"));
    if (at < 0)
        return path;
    QString result = path;
    result.remove(at, 1);
    return result;
}

QString child(const QString &folder, const QString &name)
{
    return collapse(collapse(folder) + QLatin1Char('/') + name);
}

QString parent(const QString &folder)
{
    const qsizetype at = folder.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? folder : folder.left(at);
}

bool isTop(const QString &folder)
{
    return folder.isEmpty() || folder == QLatin1String("/") || folder == QLatin1String("//");
}

} // namespace BrowserPath
