#pragma once

#include <functional>

// Ctrl+C, a kill or a closed terminal (SIGINT, SIGTERM, SIGHUP) ends the
// application's event loop with exitCode, as closing its window would, so
// what the program cleans up after its loop still happens. The handler only
// writes a byte to a pipe; the event loop does the rest. Call once, with the
// application made.
void quitOnSignals(int exitCode);

// Runs before a signal ends the run, while every window is still as it was
// (a dump sees the popup that is open); empty: nothing.
void setBeforeQuitOnSignal(std::function<void()> before);
