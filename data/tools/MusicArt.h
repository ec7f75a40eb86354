#pragma once

#include <QString>

class ArtSink;

// The demo phone's music card: two albums with their art and empty tracks.
namespace MusicArt {

void drawAlbums(ArtSink &sink, const QString &musicDir);

} // namespace MusicArt
