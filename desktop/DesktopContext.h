#pragma once

#include "settings/Language.h"

#include <QString>

class Clock;
class PhoneServices;
class RES_ICON_Reader;

// What every part of the desktop is handed: where the program's own files are,
// the current language and theme, and the phone's services, clock and icons.
struct DesktopContext
{
    QString appDir;
    Language language;
    // The current theme's folder as the phone names it (a phone path).
    QString currentSkin;

    PhoneServices &phone;
    const Clock &clock;
    RES_ICON_Reader &iconReader;
};
