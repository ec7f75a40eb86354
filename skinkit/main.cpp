// lumora-skin: a clock-skin author's kit.
//   lumora-skin check DIR
//   lumora-skin sheet DIR OUT.png [--times LIST] [--bar POSITIONS]
//   lumora-skin preview DIR [--time TIME] [--bar POSITION] [--screenshot FILE]
//   lumora-skin new DIR
#include "platform/application/ZApplication.h"
#include "platform/application/Installation.h"
#include "settings/SettingsKeys.h"
#include "skinkit/SkinCheck.h"
#include "skinkit/SkinNew.h"
#include "skinkit/SkinPreview.h"
#include "skinkit/SkinSheet.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// One text for two uses: --help prints it on stdout with status 0, usage() on stderr with status
// 2.
const char Usage[] =
    "Usage:\n"
    "  lumora-skin check DIR\n"
    "      Reads the clock skin in DIR as the desktop does and prints one line\n"
    "      per problem (file: key: problem), pictures and texts that the\n"
    "      screen or their box would cut included. Exit status 0 when there\n"
    "      is none.\n"
    "  lumora-skin sheet DIR OUT.png [--times LIST] [--bar POSITIONS]\n"
    "      Draws the skin with the desktop at several moments into one\n"
    "      labelled picture.\n"
    "      --times  comma-separated HH:MM[:SS] or \"YYYY-MM-DD HH:MM[:SS]\"\n"
    "               (default: 00:00, 09:05, 12:30, 23:59 and two other dates)\n"
    "      --bar    comma-separated icon-bar positions: Top, Bottom, Up, Down,\n"
    "               Left, Right (default: the skin's own)\n"
    "  lumora-skin preview DIR [--time TIME] [--bar POSITION] [--screenshot FILE]\n"
    "      Shows the skin with the desktop on the demo phone and draws it again\n"
    "      whenever a file in DIR changes, printing the check's problems each\n"
    "      time. Runs until the window is closed or Ctrl+C.\n"
    "      --time        where the clock starts, as one item of --times\n"
    "                    (default: the host's time)\n"
    "      --bar         one icon-bar position (default: the skin's own)\n"
    "      --screenshot  no window: writes FILE (PNG) after each drawing\n"
    "  lumora-skin new DIR\n"
    "      Writes a starting skin into the new folder DIR: settings.cfg with\n"
    "      every key explained, and its pictures.\n"
    "  lumora-skin -h | --help | -v | --version\n";

// Returns the status for a command line that cannot be used, so callers can write "return
// usage()". The commands keep 1 for work that was tried and failed, or a check that found
// problems.
int usage()
{
    std::fputs(Usage, stderr);
    return 2;
}

// Converts to the locale's 8-bit encoding, as fprintf() takes bytes.
void printLine(std::FILE *to, const QString &text)
{
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

// Findings go to stdout, one a line, and the closing summary to stderr, so a pipe gets the
// findings alone. Status 0 means no finding, 1 at least one, 2 a wrong argument.
int runCheck(const QStringList &args, ZApplication &app)
{
    if (args.size() != 1)
        return usage();
    // Tested here so that a mistyped path ends with 2 and not as a skin with problems.
    if (!QFileInfo(args.first()).isDir()) {
        printLine(stderr, QStringLiteral("lumora-skin: not a folder: ") + args.first());
        return 2;
    }
    const QList<SkinCheck::Finding> findings =
        SkinCheck::check(args.first(), Installation::dataFolder(AppFile::LanguagesFolder), app);
    for (const SkinCheck::Finding &finding : findings)
        printLine(stdout, finding.line());
    printLine(stderr, findings.isEmpty()
                          ? args.first() + QStringLiteral(": no problems found")
                          : QStringLiteral("%1: %2 problem(s)").arg(args.first()).arg(findings.size()));
    return findings.isEmpty() ? 0 : 1;
}

// Walks the arguments once: an option takes the next argument as its value and the rest is
// collected as positional, so options may stand before, between or after DIR and OUT.png. An
// option given twice keeps its last value.
int runSheet(const QStringList &args, ZApplication &app)
{
    SkinSheet::Options options;
    QStringList positional;
    QString error;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--times") || arg == QLatin1String("--bar")) {
            // "sheet DIR OUT.png --bar" ends here: the last argument has no value after it.
            if (i + 1 >= args.size())
                return usage();
            // Stepping i past the value keeps it out of the positional list; a value starting with
            // two dashes is still taken as a value.
            const QString value = args[++i];
            if (arg == QLatin1String("--times")) {
                const auto moments = SkinSheet::parseMoments(value, &error);
                if (!moments) {
                    printLine(stderr, QStringLiteral("lumora-skin: --times: ") + error);
                    return 2;
                }
                options.moments = *moments;
            } else {
                const auto bars = SkinSheet::parseBars(value, &error);
                if (!bars) {
                    printLine(stderr, QStringLiteral("lumora-skin: --bar: ") + error);
                    return 2;
                }
                options.bars = *bars;
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Two dashes mark an unknown option; an argument with one dash falls through to the
            // positional ones.
            return usage();
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 2)
        return usage();
    options.skinDir = positional[0];
    options.output = positional[1];
    const QString programDir = Installation::dataFolder(AppFile::LanguagesFolder);
    if (!SkinSheet::write(options, programDir, app, &error)) {
        printLine(stderr, QStringLiteral("lumora-skin: ") + error);
        return 1;
    }
    printLine(stderr, QStringLiteral("Sheet: ") + options.output);
    return 0;
}

// Works like runSheet(), with the same two list parsers, but takes a list of exactly one item. The
// exit status is the one SkinPreview::run() returns.
int runPreview(const QStringList &args, ZApplication &app)
{
    SkinPreview::Options options;
    QStringList positional;
    QString error;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--time") || arg == QLatin1String("--bar")
            || arg == QLatin1String("--screenshot")) {
            if (i + 1 >= args.size())
                return usage();
            const QString value = args[++i];
            if (arg == QLatin1String("--time")) {
                const auto moments = SkinSheet::parseMoments(value, &error);
                if (!moments || moments->size() != 1) {
                    // A list that parsed but has the wrong length comes without a parser message:
                    // "--time 09:05,12:30" gives two moments and so "give one time".
                    printLine(stderr, QStringLiteral("lumora-skin: --time: ")
                                          + (moments ? QStringLiteral("give one time") : error));
                    return 2;
                }
                options.moment = moments->first();
            } else if (arg == QLatin1String("--bar")) {
                const auto bars = SkinSheet::parseBars(value, &error);
                if (!bars || bars->size() != 1) {
                    printLine(stderr, QStringLiteral("lumora-skin: --bar: ")
                                          + (bars ? QStringLiteral("give one position") : error));
                    return 2;
                }
                options.bar = bars->first();
            } else {
                options.screenshot = value;
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 1)
        return usage();
    options.skinDir = positional[0];
    return SkinPreview::run(options, Installation::dataFolder(AppFile::LanguagesFolder), app);
}

// Needs no application object: SkinNew::write() gets the folder name and an error text to fill.
int runNew(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    QString error;
    if (!SkinNew::write(args.first(), &error)) {
        printLine(stderr, QStringLiteral("lumora-skin: ") + error);
        return 1;
    }
    printLine(stderr, QStringLiteral("New skin: ") + args.first());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Help and version are answered before the application object exists, so they work without a
    // display. Each must be the sole argument; "--help" with more after it reaches the command
    // lookup below and ends in usage().
    if (argc == 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && (qstrcmp(argv[1], "--version") == 0 || qstrcmp(argv[1], "-v") == 0)) {
        printLine(stdout, QStringLiteral("lumora-skin ") + Installation::version());
        return 0;
    }
    // Nothing is shown on a screen but the preview's window: the rest is drawn off-screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !SkinPreview::opensWindow(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform has to be settled before this line, as Qt loads it while the application is
    // constructed. A value already in the environment is kept.
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    // Qt takes the options it knows itself out of this list; mid(1) drops the program's name.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    // args now holds just the command's own arguments, which is what the run functions count.
    const QString command = args.takeFirst();
    if (command == QLatin1String("check"))
        return runCheck(args, app);
    if (command == QLatin1String("sheet"))
        return runSheet(args, app);
    if (command == QLatin1String("preview"))
        return runPreview(args, app);
    if (command == QLatin1String("new"))
        return runNew(args);
    return usage();
}
