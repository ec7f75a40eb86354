// The other process of the QCop and ZMsg tests.
//   qcop_peer listen CHANNEL [ACK_CHANNEL]
//       prints "ready", then "<message> <hex data>" per message; answers each
//       with "ack" on ACK_CHANNEL when given; exits on the message "quit".
//   qcop_peer send CHANNEL MESSAGE HEX        sends one message and exits.
//   qcop_peer lock FILE                       holds flock(LOCK_EX) on FILE,
//       prints "locked", exits when its input closes (20 s at most).
//   qcop_peer alone CHANNEL                   checks QCop without a bus and
//       prints "bus=<0|1> before=<0|1> after=<0|1> delivered=<n>".

#include "platform/bus/QCopChannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDBusConnection>

namespace {

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int listen(const QByteArray &channel, const QByteArray &ackChannel)
{
    QCopChannel listener(channel);
    QObject::connect(&listener, &QCopChannel::received,
                     [ackChannel](const QByteArray &message, const QByteArray &data) {
                         say(message + ' ' + data.toHex());
                         if (message == "quit")
                             QCoreApplication::quit();
                         else if (!ackChannel.isEmpty())
                             QCopChannel::send(ackChannel, "ack", message);
                     });
    // Qt holds bus messages until the event loop runs and may let later ones
    // overtake those; so announce readiness only from inside the loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { say("ready"); },
                              Qt::QueuedConnection);
    return QCoreApplication::exec();
}

int send(const QByteArray &channel, const QByteArray &message, const QByteArray &hex)
{
    const bool ok = QCopChannel::send(channel, message, QByteArray::fromHex(hex));
    // A round trip to the bus, so the signal has left before we exit.
    QCopChannel::isRegistered(channel);
    say(ok ? "sent" : "failed");
    return ok ? 0 : 1;
}

int lock(const char *path)
{
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        say("failed");
        return 1;
    }
    say("locked");
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    char byte;
    while (::poll(&input, 1, 20000) > 0 && ::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    ::close(fd);
    return 0;
}

int alone(const QByteArray &channel)
{
    const bool bus = QDBusConnection::sessionBus().isConnected();
    const bool before = QCopChannel::isRegistered(channel);
    QCopChannel listener(channel);
    const bool after = QCopChannel::isRegistered(channel);
    int delivered = 0;
    QObject::connect(&listener, &QCopChannel::received,
                     [&delivered](const QByteArray &, const QByteArray &) { ++delivered; });
    QCopChannel::send(channel, "ping()", QByteArray("\x01", 1));
    QTimer::singleShot(300, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    say(QByteArray("bus=") + QByteArray::number(bus) + " before=" + QByteArray::number(before)
        + " after=" + QByteArray::number(after) + " delivered=" + QByteArray::number(delivered));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArrayList args = [&] {
        QByteArrayList list;
        for (int i = 1; i < argc; ++i)
            list.append(argv[i]);
        return list;
    }();
    if (args.size() >= 2 && args.at(0) == "listen")
        return listen(args.at(1), args.value(2));
    if (args.size() == 4 && args.at(0) == "send")
        return send(args.at(1), args.at(2), args.at(3));
    if (args.size() == 2 && args.at(0) == "lock")
        return lock(argv[2]);
    if (args.size() == 2 && args.at(0) == "alone")
        return alone(args.at(1));
    std::fputs("usage: qcop_peer listen|send|lock|alone ...\n", stderr);
    return 2;
}
