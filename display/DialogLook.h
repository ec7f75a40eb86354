#pragma once

#include "platform/widgets/ThemeLook.h"

#include <QString>

class PhoneServices;

// The one source of the look of dialogs, the main menu, lists and popups: the
// theme's own dialog picture where it has one, else its wallpaper blurred and
// dimmed, else a plain background; the list, highlight and title colours of
// the theme's list file, each made to read on that background (a colour the
// theme leaves out becomes white or black, whichever reads). Where no text
// colour reads on every band of the picture, the picture is dimmed further.
//
// The desktop applies it at start-up and when the theme changes, each dialog
// when it opens; the tick never does.
namespace DialogLook {

// Rows of this height are what a text must read on.
constexpr int RowHeight = 26;

// The look of the theme folder currentSkin with the theme wallpaper (phone
// paths; empty: none).
ThemeLook build(const QString &currentSkin, const QString &wallpaper);

// Installs the look of the theme in force and redraws the shown windows.
// Built again only when the theme, its wallpaper or one of their files changed
// since the look last installed here.
void apply(const QString &currentSkin, PhoneServices &phone);

} // namespace DialogLook
