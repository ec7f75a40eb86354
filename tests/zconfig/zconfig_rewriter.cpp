// Rewrites a settings file through ZConfig, alternating between the B and the A
// version of every key, until it is killed. Prints "running" once it has begun.
#include "platform/store/ZConfig.h"
#include "zconfig_rewriter.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::printf("running\n");
    std::fflush(stdout);
    for (bool b = true;; b = !b) {
        ZConfig config(path);
        for (int i = 0; i < Rewriter::KeyCount; ++i)
            config.writeEntry(Rewriter::group(), Rewriter::key(i), Rewriter::value(b, i));
        if (!config.flush())
            return 1;
    }
}
