#pragma once

#include <QString>

// A starting clock skin: settings.cfg with every key the desktop reads, each
// explained in a comment, and pictures for all of them (flip-card digits, a
// picture calendar, an analogue dial and its hands, a wallpaper).
namespace SkinNew {

// Writes the skin into dir, which must not exist or be empty. False with
// *error set on failure.
bool write(const QString &dir, QString *error);

} // namespace SkinNew
