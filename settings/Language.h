#pragma once

#include "settings/SettingsKeys.h"

#include <QString>

// The display texts of the current language. Holds only the language file's
// path; each lookup reads the file afresh, and a missing file or key gives the
// key's default. Copies are cheap: popups get their own copy of the desktop's.
class Language
{
public:
    Language() = default;
    explicit Language(const QString &languageFile);

    // The language the phone is set to, with the en-us fallback.
    static Language fromSystem(const QString &appDir);
    // Picks the file again after the phone's language changed.
    void reload(const QString &appDir);

    QString file() const { return m_file; }

    QString text(const TextSetting &id) const;
    QString text(const QString &group, const QString &key,
                 const QString &fallback = QString()) const;
    // A program name as stored; shown unchanged when it has no translation.
    QString programName(const QString &name) const;
    // How the language writes a date, as the phone's DateFormat numbers it
    // (0 month first, 1 year first, 2 day first): the date's format when the
    // user has chosen none.
    int dateFormat() const { return m_dateFormat; }

private:
    void setFile(const QString &languageFile);

    QString m_file;
    int m_dateFormat = 0;
};
