/*
 * Turns the simulator's command line into the fields of a SimOptions and writes the help text.
 * parse() and helpText() each build the same Parser, so the help describes the very options that
 * are looked up. parse() checks the fields one after another and returns at the first mistake, so
 * after a false return some fields are already set and the rest still hold their old values.
 * drawsOnly() uses no parser at all and only compares the raw argument strings.
 */
#include "sim/SimOptions.h"

#include "sim/SimRoot.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Shows this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Shows the version.")};
    QCommandLineOption root{QStringLiteral("root"),
                            QStringLiteral("Use DIR as the phone's file system, as it is."),
                            QStringLiteral("DIR")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("After start-up and the keys, save the screen as a PNG and quit."),
        QStringLiteral("FILE")};
    QCommandLineOption keys{
        QStringLiteral("keys"),
        QStringLiteral("Press these keys after start-up: comma-separated key names (below, "
                       "or the X server's: Escape, Prior, KP_Enter ...) or hex phone codes; "
                       "NAME:long holds a key, NAME:N presses it N times."),
        QStringLiteral("SEQ")};
    QCommandLineOption clock{QStringLiteral("clock"),
                             QStringLiteral("Start the phone's clock at this moment."),
                             QStringLiteral("YYYY-MM-DD HH:MM:SS")};
    QCommandLineOption stillClock{
        QStringLiteral("still-clock"),
        QStringLiteral("Keep the phone's clock at the --clock moment, so that a picture "
                       "taken twice is the same.")};
    QCommandLineOption dump{
        QStringLiteral("dump"),
        QStringLiteral("Before quitting, print every element of the screen as a JSON line; "
                       "headless, without --screenshot or --quit-after, once the keys are done.")};
    QCommandLineOption quitAfter{
        QStringLiteral("quit-after"),
        QStringLiteral("Quit MS milliseconds after start-up and the keys."),
        QStringLiteral("MS")};
    // The help takes the number from the constant that also initialises keyIntervalMs, so it reads
    // "default 100" and follows a change of that constant.
    QCommandLineOption keyInterval{
        QStringLiteral("key-interval"),
        QStringLiteral("Milliseconds between key events (default %1).")
            .arg(SimOptions::DefaultKeyIntervalMs),
        QStringLiteral("MS")};

    QCommandLineOption scale{
        QStringLiteral("scale"),
        QStringLiteral("In the window, draw each phone pixel as N x N (1 to %1; default: the "
                       "largest that fits the screen; Ctrl + and Ctrl - change it while running).")
            .arg(SimOptions::MaxScale),
        QStringLiteral("N")};
    QCommandLineOption noPanel{QStringLiteral("no-panel"),
                               QStringLiteral("A window with the phone's screen only, no side panel.")};

    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Runs the Lumora desktop on a simulated phone. Without --root it "
                           "runs on a fresh copy of the demo phone of its own in "
                           "${XDG_RUNTIME_DIR:-/tmp}/lumora-sim-$UID/phone-<pid>, removed when "
                           "it quits."));
        // The parser knows an option only through this list. One that is left out is rejected as
        // unknown by parse() and does not appear in the help, so a new option needs both a member
        // above and an entry here.
        parser.addOptions({help, version, root, screenshot, keys, clock, stillClock, dump,
                           quitAfter, keyInterval, scale, noPanel});
    }
};

} // namespace

QString SimOptions::helpText()
{
    Parser p;
    // Without an application object the parser knows no program name.
    QString text = p.parser.helpText();
    text.replace(QLatin1String("<executable_name>"), QLatin1String("lumora-sim"));
    return text;
}

bool SimOptions::drawsOnly(int argc, char **argv)
{
    // Starts at 1 to skip the program name. --screenshot takes a value in two spellings:
    // "--screenshot a.png" is found by the equality test, "--screenshot=a.png" by the prefix.
    // --dump takes no value, so one test is enough.
    for (int i = 1; i < argc; ++i) {
        const QLatin1String arg(argv[i]);
        if (arg == QLatin1String("--dump") || arg == QLatin1String("--screenshot")
            || arg.startsWith(QLatin1String("--screenshot=")))
            return true;
    }
    return false;
}

bool SimOptions::parse(const QStringList &arguments, QString *error)
{
    Parser p;
    QCommandLineParser &parser = p.parser;
    // Unlike process(), parse() neither prints nor ends the program on a mistake, which leaves the
    // reporting to the caller through *error.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Help wins over the checks below, so "--help --scale 9" succeeds with the other fields
    // untouched. An unknown option still fails, as the parser has already refused it above.
    help = parser.isSet(p.help);
    if (help)
        return true;
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"")
                     .arg(parser.positionalArguments().first());
        return false;
    }
    // value() gives an empty string for an option that was not passed, which is what the field
    // means by "no folder given". The isSet() test keeps that case apart from a folder that was
    // named but does not exist.
    root = parser.value(p.root);
    if (parser.isSet(p.root) && !QFileInfo(root).isDir()) {
        *error = QStringLiteral("--root: no folder %1").arg(root);
        return false;
    }
    screenshot = parser.value(p.screenshot);
    if (parser.isSet(p.screenshot) && screenshot.isEmpty()) {
        *error = QStringLiteral("--screenshot needs a file name");
        return false;
    }
    keys = parser.value(p.keys);
    // Without --clock the field stays as it was, invalid in a new SimOptions. An impossible moment
    // such as "2024-02-30 10:00:00" also parses to an invalid QDateTime and is refused here.
    if (parser.isSet(p.clock)) {
        clock = QDateTime::fromString(parser.value(p.clock),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!clock.isValid()) {
            *error = QStringLiteral("--clock wants \"YYYY-MM-DD HH:MM:SS\", not \"%1\"")
                         .arg(parser.value(p.clock));
            return false;
        }
    }
    // Must come after the clock has been read: its validity is what shows that --clock was given.
    stillClock = parser.isSet(p.stillClock);
    if (stillClock && !clock.isValid()) {
        *error = QStringLiteral("--still-clock needs --clock");
        return false;
    }
    dump = parser.isSet(p.dump);
    panel = !parser.isSet(p.noPanel);
    if (parser.isSet(p.scale)) {
        bool ok = false;
        scale = parser.value(p.scale).toInt(&ok);
        // toInt() clears ok on text such as "2x". 0 is refused too: it is the field's default for
        // the largest scale that fits, which is had by leaving the option out.
        if (!ok || scale < 1 || scale > MaxScale) {
            *error = QStringLiteral("--scale wants a whole number from 1 to %1, not \"%2\"")
                         .arg(MaxScale)
                         .arg(parser.value(p.scale));
            return false;
        }
    }
    // Reads an optional count of milliseconds. An absent option counts as success and leaves *out
    // at its default, so quitAfterMs stays -1. 0 is accepted; a negative number, or one too big
    // for an int such as 3000000000, is a mistake, so the -1 can't be typed in.
    const auto milliseconds = [&](const QCommandLineOption &option, int *out) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < 0) {
            *error = QStringLiteral("--%1 wants milliseconds, not \"%2\"")
                         .arg(option.names().first(), parser.value(option));
            return false;
        }
        *out = value;
        return true;
    };
    // && stops at the first failure, so a wrong --quit-after is the one reported and
    // --key-interval is then not read.
    return milliseconds(p.quitAfter, &quitAfterMs) && milliseconds(p.keyInterval, &keyIntervalMs);
}
