#pragma once

#include "settings/SettingsKeys.h"

#include <QRect>
#include <QString>

#include <array>

// What the layout derives from the settings, kept until the next layout and
// read by the display parts. Per-slot arrays are indexed 1..5 (index 0 unused),
// as the slots are numbered everywhere else.
struct LayoutState
{
    using Slots = std::array<int, 6>;

    int textColour = 0;
    int outlineColour = 0;
    int textSize = 14;
    QString themeWallpaper;

    int digitalClockOn = 0;
    int dateOn = 0;
    int analogClockOn = 0;
    int wallChangerOn = 0;

    QString sysInfoFlag = Flag::No;
    QString notesFlag = Flag::No;
    QString iconTextFlag = Flag::Yes;

    QString barPosition;
    int barStyle = 0;
    int centreKeyMode = 0;

    Slots iconLeft{};
    Slots iconTop{};
    int barTop = 10;
    Slots iconSize{0, 30, 30, 30, 30, 30};
    int iconOnSize = 40;
    int iconFixed = 3;
    int clockArea = 0;

    QString sysInfoShowText = Flag::Yes;
    QString sysInfoSingleLine = Flag::No;

    int albumArtOn = 1;
    // left, top, height, width as the skin gives them.
    int albumArtLeft = Position::Hidden;
    int albumArtTop = Position::Hidden;
    int albumArtHeight = 30;
    int albumArtWidth = 30;

    int layoutDone = 0;
    // iconBarActive lives with the icon bar (IconBarState).

    // Where the notes label goes (x, y before the header offset).
    int notesX = 0;
    int notesY = 0;
};
