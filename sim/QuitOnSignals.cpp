/*
 * Turns a signal into an ordinary end of the event loop: the handler writes to a pipe, a notifier
 * wakes the loop, and there the stored callback runs before exit().
 */
#include "sim/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
std::function<void()> &beforeQuit()
{
    static std::function<void()> before;
    return before;
}
}

void setBeforeQuitOnSignal(std::function<void()> before)
{
    beforeQuit() = std::move(before);
}

void quitOnSignals(int exitCode)
{
    // Once the pipe exists, a further call changes nothing, not even the exit code. Non-blocking
    // ends let the draining read stop at an empty pipe and keep the handler from hanging on a full
    // one.
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [exitCode] {
        char byte;
        while (::read(signalPipe[0], &byte, 1) > 0) {
        }
        if (beforeQuit())
            beforeQuit()();
        QCoreApplication::exit(exitCode);
    });
    struct sigaction action = {};
    action.sa_handler = [](int) {
        // write() may change errno under the code the signal interrupted.
        const int saved = errno;
        [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], "q", 1);
        errno = saved;
    };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
