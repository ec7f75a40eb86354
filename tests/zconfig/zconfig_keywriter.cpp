// Writes COUNT keys PREFIX0 .. PREFIX<COUNT-1> of group W into a settings file,
// each through a store of its own, as several programs saving at once would.
#include "platform/store/ZConfig.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE PREFIX COUNT\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        ZConfig config(path);
        config.writeEntry(QStringLiteral("W"), prefix + QString::number(i), i);
        if (!config.flush())
            return 1;
    }
    return 0;
}
