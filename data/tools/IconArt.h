#pragma once

#include "Glyphs.h"

#include <QColor>
#include <QImage>
#include <QString>

class ArtSink;

// Icons: the theme's named icons, the application icons of the demo phone's
// registry, and the icons that installed applications bring in their folders.
namespace IconArt {

// A rounded application tile with a white glyph (and an optional emblem cut
// into the glyph, used to tell folders apart).
QImage appTile(int size, const QColor &colour, Glyph glyph, bool hasEmblem = false,
               Glyph emblem = Glyph::Star);

// A coloured disc with a white glyph: legible on light and dark backgrounds.
QImage roundIcon(int size, const QColor &colour, Glyph glyph, qreal glyphScale = 0.62);

// A glyph with a dark halo, for small pictures drawn straight on a wallpaper.
QImage haloGlyph(int size, Glyph glyph, const QColor &ink, const QColor &halo, qreal haloPx);

// Every icon name the desktop asks the theme for, into themeDir.
void drawThemeIcons(ArtSink &sink, const QString &themeDir);

// "<name>_small.png" (40 px) and "<name>_big.png" (80 px) of the registry's
// applications and folders, into themeDir.
void drawAppIcons(ArtSink &sink, const QString &themeDir);

// Icons installed with applications: Rockbox and the memory card's games.
void drawInstalledIcons(ArtSink &sink, const QString &phoneDir);

} // namespace IconArt
