#pragma once

#include "skinkit/SkinCheck.h"

#include <QList>

class ScreenX;

// The texts a skin shows, each at its longest, measured in the desktop's own
// labels as the skin's layout placed and styled them: the time in both hour
// formats, the date in its three formats, the system information at its
// widest figures and a note filling its lines. Reports every one that its
// box or the screen's edge would cut.
namespace SkinTextFit {

// desktop: built on the skin's stage (SkinStage), whose phone is in use; its
// texts and the phone's memory report are changed on the way.
QList<SkinCheck::Finding> check(ScreenX &desktop);

} // namespace SkinTextFit
