#pragma once

#include <QString>

#include <cstdio>

// One line on standard output, at once: the simulator's output is read live,
// often through a pipe.
inline void consoleLine(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
