#pragma once

// Files that belong to the phone itself (written by its own settings programs);
// the platform reads the theme settings for its icons, the desktop for the rest.
namespace PhoneFiles {

// Theme settings: group THEME_GROUP_LOG, key CurrentSkin = the theme's folder.
inline constexpr char ThemeSettings[] = "/ezxlocal/download/appwrite/setup/ezx_theme.cfg";
inline constexpr char ThemeGroup[] = "THEME_GROUP_LOG";
inline constexpr char CurrentSkinKey[] = "CurrentSkin";

} // namespace PhoneFiles
