#pragma once

#include <QPixmap>
#include <QRect>

// The composed background without the clock hands, and where the analogue
// face was drawn on it (window coordinates), for the hands to centre on.
struct WallpaperState
{
    QPixmap wallPixmap;
    QRect analogFaceRect;
};
