#pragma once

#include <QDateTime>
#include <QString>

class ZApplication;

// The skin author's live view: the desktop on the demo phone with the skin as
// the wallpaper clock, drawn again whenever a file in the skin's folder
// changes (settings or a picture), with the check's problems printed each
// time. In a window, or headless with a screenshot after each change.
namespace SkinPreview {

struct Options
{
    QString skinDir;
    QDateTime moment;   // where the phone's clock starts; invalid: the host's time
    QString bar;        // SCREEN/Icons for the preview; empty: the skin's own
    QString screenshot; // PNG written after each drawing; empty: a window
};

// Whether the program's arguments ask for a preview in a window, and there
// is a display to open it on.
bool opensWindow(int argc, char **argv);

// Runs until the window is closed, Ctrl+C or a kill; the exit status.
// programDir: the folder of the desktop's languages and pictures.
int run(const Options &options, const QString &programDir, ZApplication &app);

} // namespace SkinPreview
