/*
 * Prints each line at once, then hands it to the echo or, while there is none, keeps it in a
 * shared list that drops its oldest line beyond MaxKept.
 */
#include "sim/Console.h"

#include <cstdio>

namespace {

struct State
{
    Console::Echo echo;
    QStringList kept;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void Console::setEcho(Echo echo)
{
    State &s = state();
    s.echo = std::move(echo);
    if (!s.echo)
        return;
    // Emptied before the replay, so the loop walks a list that no echo can change.
    const QStringList kept = std::exchange(s.kept, {});
    for (const QString &line : kept)
        s.echo(line);
}

void consoleLine(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    State &s = state();
    if (s.echo) {
        s.echo(line);
        return;
    }
    s.kept.append(line);
    if (s.kept.size() > Console::MaxKept)
        s.kept.removeFirst();
}
