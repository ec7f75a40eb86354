#include "platform/files/PhoneRoot.h"

#include <QDir>

namespace {

QString &overrideRoot()
{
    static QString dir;
    return dir;
}

QString normalised(QString dir)
{
    dir = QDir::cleanPath(dir);
    return dir == QLatin1String("/") ? QString() : dir;
}

// The path without "." and ".." segments, a ".." at the top staying at the
// top as the kernel does at "/": under a phone root, "/../x" must not leave it.
// A trailing "/" is kept, callers append names to folder paths.
QString clamped(const QString &phonePath)
{
    QStringList kept;
    for (const QString &segment : phonePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (segment != QLatin1String(".")) {
            kept.append(segment);
        }
    }
    QString result = QLatin1Char('/') + kept.join(QLatin1Char('/'));
    if (phonePath.endsWith(QLatin1Char('/')) && !kept.isEmpty())
        result += QLatin1Char('/');
    return result;
}

bool hasParentSegment(const QString &phonePath)
{
    if (!phonePath.contains(QLatin1String("..")))
        return false;
    for (const QString &segment : phonePath.split(QLatin1Char('/'))) {
        if (segment == QLatin1String(".."))
            return true;
    }
    return false;
}

} // namespace

QString PhoneRoot::root()
{
    if (!overrideRoot().isNull())
        return overrideRoot();
    const QString env = qEnvironmentVariable("LUMORA_PHONE_ROOT");
    return env.isEmpty() ? QString() : normalised(env);
}

void PhoneRoot::setRoot(const QString &dir)
{
    overrideRoot() = dir.isEmpty() ? QString() : normalised(dir);
}

QString PhoneRoot::path(const QString &phonePath)
{
    const QString dir = root();
    // At "/" the kernel keeps ".." at the top itself.
    if (!dir.isEmpty() && hasParentSegment(phonePath))
        return dir + clamped(phonePath);
    if (!phonePath.startsWith(QLatin1Char('/')))
        return dir + QLatin1Char('/') + phonePath;
    return dir + phonePath;
}
