#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// lumora-sim's command line.
struct SimOptions
{
    static constexpr int DefaultKeyIntervalMs = 100;
    static constexpr int MaxScale = 4;

    QString root;           // empty: a fresh copy of the demo phone
    QString screenshot;
    QString keys;
    QDateTime clock;        // invalid: the host's clock
    bool stillClock = false; // the clock stays at its start
    bool dump = false;
    int quitAfterMs = -1;   // -1: no timed quit
    int keyIntervalMs = DefaultKeyIntervalMs;
    bool help = false;
    // The window: each phone pixel as scale × scale (0: the largest that
    // fits the screen), the side panel beside it.
    int scale = 0;
    bool panel = true;

    // Parses the arguments (the program name first). False on a mistake,
    // which *error names. Needs no application object, so --help works
    // without a display.
    bool parse(const QStringList &arguments, QString *error);

    static QString helpText();
    // The run asks only for a picture or a dump (--screenshot, --dump), so it
    // needs no window. Read before the application object exists.
    static bool drawsOnly(int argc, char **argv);
};
