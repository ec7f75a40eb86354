/*
 * Looks up display texts in one language file and works out the date order that goes with it. The
 * constructor and reload() both go through setFile(), which sets the path and the date order
 * together so that the two stay in step. The text functions all end in one lookup.
 */
#include "settings/Language.h"

#include "platform/store/ZConfig.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// The order of day, month and year in the short date of the locale the
// language file is named after ("es-es"); month first for a name no locale has.
int localeDateFormat(const QString &languageName)
{
    const QLocale locale(QString(languageName).replace(QLatin1Char('-'), QLatin1Char('_')));
    if (locale.language() == QLocale::C)
        return 0;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype year = format.indexOf(QLatin1Char('y'));
    // The positions decide: "yyyy-MM-dd" has year 0, month 5, day 8 and gives 1; "dd/MM/yy" has
    // day 0, month 3 and gives 2; "M/d/yy" gives 0. The tests for >= 0 keep a missing letter,
    // which is -1, from counting as first.
    if (year >= 0 && year < month && year < day)
        return 1;
    if (day >= 0 && day < month)
        return 2;
    return 0;
}

} // namespace

Language::Language(const QString &languageFile)
{
    setFile(languageFile);
}

void Language::setFile(const QString &languageFile)
{
    m_file = languageFile;
    m_dateFormat = localeDateFormat(QFileInfo(languageFile).fileName());
}

Language Language::fromSystem(const QString &appDir)
{
    return Language(Settings::languageFile(appDir));
}

void Language::reload(const QString &appDir)
{
    setFile(Settings::languageFile(appDir));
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
