#pragma once

#include <QString>

class ArtSink;

// Pictures of the clock skins under screen/: "01" (flip-card digits, picture
// calendar and a small analogue dial), "02" (a binary clock) and "03" (a
// record sleeve for the album art, small lit digits, three lines of system
// information).
// folder: where the skin's pictures go, relative to the sink's root
// ("screen/01"); empty for the root itself.
namespace SkinArt {

void drawDigitSkin(ArtSink &sink, const QString &folder);
void drawBinarySkin(ArtSink &sink, const QString &folder);
void drawMusicSkin(ArtSink &sink, const QString &folder);

} // namespace SkinArt
