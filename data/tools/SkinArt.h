#pragma once

class ArtSink;

// Pictures of the clock skins under screen/: "01" (flip-card digits, picture
// calendar and a small analogue dial), "02" (a binary clock) and "03" (a
// record sleeve for the album art, small lit digits, three lines of system
// information).
namespace SkinArt {

void drawDigitSkin(ArtSink &sink, const char *dir);
void drawBinarySkin(ArtSink &sink, const char *dir);
void drawMusicSkin(ArtSink &sink, const char *dir);

} // namespace SkinArt
