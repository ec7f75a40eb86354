#pragma once

#include "skinkit/SkinCheck.h"

#include <QList>
#include <QString>

class ScreenX;

// The pictures a skin places (clock digits or binary pictures, calendar,
// dial and hands, icons with each one selected in turn, arrows, album art),
// measured where the desktop put them against the part of the screen that
// shows them: inside 240 x 320, below the status bar, above the soft keys,
// and not under another picture drawn over them.
namespace SkinPlaceFit {

// desktop: built on the skin's stage (SkinStage) from the skin in skinDir;
// its icon selection is moved on the way.
QList<SkinCheck::Finding> check(ScreenX &desktop, const QString &skinDir);

} // namespace SkinPlaceFit
