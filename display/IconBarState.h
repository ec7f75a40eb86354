#pragma once

#include <QPixmap>
#include <QString>

#include <array>

// The icon bar's window over the program list, its selection and its slide.
// Per-slot arrays are indexed 1..5 (index 0 unused); arrows 1..2 likewise.
struct IconBarState
{
    int programCount = 5;
    int firstProgram = 0;
    int ringStart = 1;
    int selectedSlot = 1;
    int noSelection = 1;
    int iconBarActive = 1;
    int iconBarHidden = 0;
    int animationStep = 0;

    std::array<QString, 6> programNames;
    std::array<QString, 6> programExecs;
    std::array<QPixmap, 6> iconPixmaps;
    std::array<QPixmap, 3> arrowPixmaps;
};
