#pragma once

class ArtSink;

// Pictures of the clock skins under screen/: "01" (flip-card digits, picture
// calendar and a small analogue dial) and "02" (a binary clock).
namespace SkinArt {

void drawDigitSkin(ArtSink &sink, const char *dir);
void drawBinarySkin(ArtSink &sink, const char *dir);

} // namespace SkinArt
