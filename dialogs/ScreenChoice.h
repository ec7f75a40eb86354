#pragma once

#include "settings/SettingsKeys.h"

#include <QList>
#include <QStringList>

class Language;
class ZConfig;

// One of the small single-choice popups of the screen options: a title, its
// rows, and the AM key of settingsPath whose value row i stands for.
struct ScreenChoice
{
    // How the stored value picks the row that starts checked.
    enum class Preselect {
        Exact,    // the row whose value equals the stored one, else none
        ShowHide, // "Yes" row 0, anything else row 1
        ZeroOrOne // "0" row 0, anything else row 1
    };

    TextSetting title;
    QList<TextSetting> rows;
    // Group AM; the fallback is the value read when the key is missing.
    TextSetting setting;
    // Written for row 0, 1, ...
    QStringList values;
    // Read and written as an integer rather than as text.
    bool numeric = false;
    Preselect preselect = Preselect::Exact;

    // The popups of the main list's rows 4..8 and of the sub-list's rows 1..4.
    static const ScreenChoice &menuStyle();
    static const ScreenChoice &systemInfo();
    static const ScreenChoice &notes();
    static const ScreenChoice &date();
    static const ScreenChoice &clock();
    static const ScreenChoice &barStyle();
    static const ScreenChoice &barPosition();
    static const ScreenChoice &iconText();
    static const ScreenChoice &centreKey();

    QString titleText(const Language &language) const;
    QStringList rowTexts(const Language &language) const;
    // The row to check when the popup opens, -1 for none.
    int preselectedRow(const ZConfig &settings) const;
    // Stores the value of the row; a row out of range writes nothing.
    void write(ZConfig &settings, int row) const;
};
