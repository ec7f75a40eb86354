#include "settings/Language.h"

#include "platform/store/ZConfig.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

Language::Language(const QString &languageFile)
    : m_file(languageFile)
{
}

Language Language::fromSystem(const QString &appDir)
{
    return Language(Settings::languageFile(appDir));
}

void Language::reload(const QString &appDir)
{
    m_file = Settings::languageFile(appDir);
}

QString Language::text(const TextSetting &id) const
{
    return text(id.group, id.key, id.fallback);
}

QString Language::text(const QString &group, const QString &key, const QString &fallback) const
{
    const ZConfig store(m_file, false);
    return store.readEntry(group, key, fallback);
}

QString Language::programName(const QString &name) const
{
    return text(Texts::Translate::Group, name, name);
}
