#pragma once

// Ctrl+C, a kill or a closed terminal (SIGINT, SIGTERM, SIGHUP) ends the
// application's event loop with exitCode, as closing its window would, so
// what the program cleans up after its loop still happens. The handler only
// writes a byte to a pipe; the event loop does the rest. Call once, with the
// application made.
void quitOnSignals(int exitCode);
