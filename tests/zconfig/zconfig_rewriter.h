#pragma once

#include <QString>

// Shared by the crash test and its victim: the file alternates between two
// complete versions, each key set to its "A" or its "B" value. The B values are
// longer, so a file cut short or mixed can never pass for either version.
namespace Rewriter {

constexpr int KeyCount = 120;

inline QString group() { return QStringLiteral("PROGRAMS"); }
inline QString key(int i) { return QStringLiteral("Exec%1").arg(i); }
inline QString value(bool b, int i)
{
    return b ? QStringLiteral("{b-%1-0123456789abcdef}").arg(i) : QStringLiteral("{a-%1}").arg(i);
}

} // namespace Rewriter
