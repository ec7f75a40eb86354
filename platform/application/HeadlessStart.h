#pragma once

// Before the application object exists: Qt without a display and without a
// platform chosen aborts ("could not connect to display"). A program that
// only draws pictures can run off-screen instead; one that needs a window
// should say so plainly.
namespace HeadlessStart {

// No display to open a window on (DISPLAY and WAYLAND_DISPLAY unset) and no
// platform chosen (QT_QPA_PLATFORM, -platform).
bool displayMissing(int argc, char **argv);

// The offscreen platform for this process.
void drawOffscreen();

} // namespace HeadlessStart
