// lumoractl: the shell's hand on the simulated phone.
#include "platform/application/Installation.h"
#include "platform/files/PhoneRoot.h"
#include "sim/Control.h"
#include "sim/SimRoot.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

// Works in three stages: pick the phone root and its bus address, create the Qt application, then
// pass the remaining words to Control::run, whose result becomes the exit status. Option parsing
// ends at the first word that is not one of its own options, so that word and those after it reach
// Control::run untouched. An empty root means that no phone was found. Exit status 2 stands for an
// empty --root value, and 1 for a phone that is needed but not there.
int main(int argc, char **argv)
{
    // The options come first, and the bus address must be in the environment
    // before anything opens the bus.
    QString root;
    bool rootGiven = false;
    int first = 1;
    while (first < argc) {
        const QString arg = QString::fromLocal8Bit(argv[first]);
        if (arg == QLatin1String("--root") && first + 1 < argc) {
            root = QString::fromLocal8Bit(argv[first + 1]);
            rootGiven = true;
            first += 2;
        } else if (arg.startsWith(QLatin1String("--root="))) {
            // Cuts off the seven characters of "--root=", so "--root=/tmp/p" leaves "/tmp/p".
            root = arg.mid(7);
            rootGiven = true;
            ++first;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(Control::usage().toLocal8Bit().constData(), stdout);
            return 0;
        } else if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            std::printf("lumoractl %s\n", qPrintable(Installation::version()));
            return 0;
        } else {
            break;
        }
    }
    // The phone root: --root, then $LUMORA_PHONE_ROOT, then the phone of the
    // simulator started last.
    if (!rootGiven && !qEnvironmentVariableIsEmpty("LUMORA_PHONE_ROOT")) {
        root = qEnvironmentVariable("LUMORA_PHONE_ROOT");
        rootGiven = true;
    }
    // value(0) gives an empty string when the list is empty, so this does not fail with no
    // simulator running.
    if (!rootGiven)
        root = SimRoot::runningRoots().value(0);
    if (rootGiven && root.isEmpty()) {
        std::fputs("lumoractl: --root needs a folder\n", stderr);
        return 2;
    }

    // The bus file is read as a file of that phone.
    PhoneRoot::setRoot(root);
    // A bus address inherited from the shell stands only when the root was found through
    // runningRoots. A root that was given replaces it, since the inherited bus may belong to
    // another phone.
    if (!root.isEmpty() && (rootGiven || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))) {
        const QByteArray address = SimRoot::readBusAddress(root);
        if (!address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumoractl"));

    QStringList arguments;
    for (int i = first; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Help and a call without words go through to Control::run even when there is no phone.
    const bool needsPhone = !arguments.isEmpty() && arguments.first() != QLatin1String("help");
    if (needsPhone && root.isEmpty()) {
        err << "lumoractl: no simulator is running in " << SimRoot::userFolder()
            << " (start lumora-sim first, or give --root)\n";
        return 1;
    }
    if (needsPhone && !QFileInfo(root).isDir()) {
        err << "lumoractl: no phone at " << root << " (start lumora-sim first, or give --root)\n";
        return 1;
    }
    return Control::run(arguments, out, err);
}
