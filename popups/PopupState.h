#pragma once

#include "settings/Language.h"

#include <QString>
#include <functional>

// What the dial and alert-profile popups share and keep between their runs.
// The desktop owns one and hands it to each popup it makes.
struct PopupState
{
    // The number typed in the dial popup; each start replaces it.
    QString dialNumber;
    // The language the popups were last prepared with.
    Language popupLanguage;
};

// The desktop slots a popup calls back into.
struct PopupHooks
{
    // The popup closed: the desktop accepts digits and volume keys again.
    std::function<void()> cancelCall;
    // A service code was completed in the dial popup.
    std::function<void()> showImei;
    std::function<void()> showFlex;
};
