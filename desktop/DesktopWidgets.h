#pragma once

#include <array>

class QTimer;
class ZImage;
class ZLabel;
class ZScrollPanel;
class ZKbMainWidget;

// The desktop's child widgets, created and owned by the desktop and handed by
// reference to the parts that place or fill them. Numbered elements keep the
// numbering of their role: iconImages[1..5] (index 0 unused), arrowImages[0..1],
// sysInfoLabels[0..2] for lines 1..3, skinClockImages[0..7].
struct DesktopWidgets
{
    ZKbMainWidget *desktop = nullptr;
    ZScrollPanel *scrollPanel = nullptr;
    ZImage *wallpaperImage = nullptr;
    ZImage *albumArtImage = nullptr;
    std::array<ZImage *, 6> iconImages{};
    std::array<ZImage *, 2> arrowImages{};
    ZLabel *iconTextLabel = nullptr;
    ZLabel *timeLabel = nullptr;
    ZLabel *dateLabel = nullptr;
    ZLabel *notesLabel = nullptr;
    std::array<ZLabel *, 3> sysInfoLabels{};
    ZLabel *trackLabel = nullptr;
    std::array<ZImage *, 8> skinClockImages{};
    QTimer *clockTimer = nullptr;
    QTimer *iconTimer = nullptr;
};
