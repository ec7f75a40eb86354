#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One line on standard output, at once: the simulator's output is read live,
// often through a pipe. The window shows the same lines in its log pane: the
// lines before it opened are kept for it (the last MaxKept).
namespace Console {

constexpr int MaxKept = 1000;

using Echo = std::function<void(const QString &line)>;

// Gives every line from now on to echo too, after the kept ones; an empty
// echo ends that.
void setEcho(Echo echo);

} // namespace Console

void consoleLine(const QString &line);
