#pragma once

// The music remote: whether the icon bar shows it, and which player runs
// (0 none, 1 the phone's media player, 2 Rockbox).
struct NowPlayingState
{
    int nowPlayingOn = 0;
    int activePlayer = 0;
};
