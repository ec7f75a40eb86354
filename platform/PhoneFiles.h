#pragma once

// Files that belong to the phone itself (written by its own settings programs).
namespace PhoneFiles {

// Theme settings: group THEME_GROUP_LOG, key CurrentSkin = the theme's folder.
inline constexpr char ThemeSettings[] = "/ezxlocal/download/appwrite/setup/ezx_theme.cfg";
inline constexpr char ThemeGroup[] = "THEME_GROUP_LOG";
inline constexpr char CurrentSkinKey[] = "CurrentSkin";

} // namespace PhoneFiles
