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
    if (!phonePath.startsWith(QLatin1Char('/')))
        return root() + QLatin1Char('/') + phonePath;
    return root() + phonePath;
}
