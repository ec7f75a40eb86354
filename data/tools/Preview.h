#pragma once

#include <QString>

// A contact sheet of what was drawn, laid out roughly as the desktop shows
// it, to look at the art without running the phone.
namespace Preview {

bool compose(const QString &dataDir, const QString &outFile);

} // namespace Preview
