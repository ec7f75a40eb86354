// The four programs as a user meets them: --version and --help, their manual
// pages against --help, and a start without a display.
#include "ProgramRun.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString BinaryDir = QStringLiteral(LUMORA_BINARY_DIR);
const QString SourceDir = QStringLiteral(LUMORA_SOURCE_DIR);
// Each name here becomes a row in three of the tests, so a program added to the list also needs
// packaging/man/NAME.1 in the source tree and packaging/NAME.1.gz in the build tree.
const QStringList Programs = {QStringLiteral("lumora"), QStringLiteral("lumora-sim"),
                              QStringLiteral("lumoractl"), QStringLiteral("lumora-skin")};

using ProgramRun::Run;

Run runProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    return ProgramRun::run(BinaryDir + QLatin1Char('/') + program, arguments, env);
}

// Option names in a text: "-v", "--still-clock", not "comma-separated" or "Ctrl -".
QSet<QString> optionNames(const QString &text)
{
    // The lookbehind rejects a dash that follows a word character or another dash, so
    // "--still-clock" matches once, from its first dash. The match stops at the first character
    // outside [\w-]: "--screenshot=FILE" gives "--screenshot" and "-v," gives "-v".
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[A-Za-z][\\w-]*)"));
    QSet<QString> names;
    for (const QRegularExpressionMatch &match : option.globalMatch(text))
        names.insert(match.captured(1));
    return names;
}

// The commands --help lists: "  PROGRAM COMMAND ..." usage lines, and the
// lines of a "Commands:" block indented by two, "a | b" naming two.
QSet<QString> helpCommands(const QString &program, const QString &help)
{
    // Keeps options and upper-case placeholders that follow the program name on a usage line from
    // counting as commands.
    static const QRegularExpression commandWord(QStringLiteral("^[a-z][a-z-]*$"));
    QSet<QString> commands;
    bool inBlock = false;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            inBlock = false;
            continue;
        }
        // Leaving out the first letter lets both "Commands:" and a heading ending in "commands:"
        // open a block. A blank line closes it again.
        if (line.trimmed().endsWith(QLatin1String("ommands:"))) {
            inBlock = true;
            continue;
        }
        // The blank-line check above guarantees at least one word, which first() and takeFirst()
        // rely on.
        QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.first() == program && words.size() > 1 && commandWord.match(words[1]).hasMatch()) {
            commands.insert(words[1]);
        } else if (inBlock && line.startsWith(QLatin1String("  "))
                   && !line.startsWith(QLatin1String("   "))) {
            commands.insert(words.takeFirst());
            // For "  a | b NAME", takeFirst() has left "| b NAME": b is inserted, mid(2) leaves
            // "NAME" and the loop ends. Longer chains such as "a | b | c" are followed in the same
            // way. Lines indented by three or more blanks never get here, so wrapped descriptions
            // add nothing.
            while (words.size() >= 2 && words.first() == QLatin1String("|")) {
                commands.insert(words[1]);
                words = words.mid(2);
            }
        }
    }
    return commands;
}

// One tag line of a manual page (the line after .TP), read as roff shows it:
// its text, and the runs of it set in bold.
struct Tag
{
    // The options are searched for in the whole text, whatever their font; the commands are taken
    // from the bold runs alone, which leaves out arguments set in another font.
    QString text;
    QStringList bold;
};

QString plainRoff(QString text)
{
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    text.replace(QLatin1String("\\(dq"), QLatin1String("\""));
    text.replace(QLatin1String("\\(mu"), QLatin1String("x"));
    // This has to come last. Done first, "\e-" would become "\-" and then lose its backslash to
    // the first replacement.
    text.replace(QLatin1String("\\e"), QLatin1String("\\"));
    return text;
}

Tag readTag(const QString &line)
{
    // (text, font) pieces: a macro's arguments in its fonts (.BR: bold,
    // roman, bold ...), then the \fB \fI \fR changes inside them.
    QList<QPair<QString, QChar>> pieces;
    if (line.startsWith(QLatin1Char('.'))) {
        const QString macro = line.section(QLatin1Char(' '), 0, 0).mid(1);
        // An argument is either quoted, keeping its blanks, or a run of non-blanks. One of the two
        // captures is empty for each match, so joining them below gives the argument without its
        // quotes.
        static const QRegularExpression argument(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
        int i = 0;
        for (const QRegularExpressionMatch &match :
             argument.globalMatch(line.section(QLatin1Char(' '), 1))) {
            const QString text = match.captured(1) + match.captured(2);
            // A two-letter macro alternates by argument: in .BR --keys " LIST" the first is B and
            // the second R. A one-letter macro uses its single font throughout.
            const QChar font = macro.size() == 2 ? macro[i % 2] : macro[0];
            // One-font macros put blanks between their arguments.
            pieces.append({macro.size() == 1 && i > 0 ? QLatin1Char(' ') + text : text, font});
            ++i;
        }
    } else {
        pieces.append({line, QLatin1Char('R')});
    }
    Tag tag;
    static const QRegularExpression fontChange(QStringLiteral("\\\\f([BIRP])"));
    for (const auto &[text, startFont] : pieces) {
        QChar font = startFont;
        int from = 0;
        // Closes the run from "from" up to "to" in the current font. It reads font and from by
        // reference, so it must be called before either is moved on to the next run.
        const auto take = [&](int to) {
            const QString run = plainRoff(text.mid(from, to - from));
            tag.text += run;
            if (font == QLatin1Char('B') && !run.trimmed().isEmpty())
                tag.bold.append(run.trimmed());
        };
        for (const QRegularExpressionMatch &match : fontChange.globalMatch(text)) {
            take(match.capturedStart());
            // \fP goes back to the font the piece started with. In "\fBsheet\fP FILE" on a plain
            // line, "sheet" is taken as bold and " FILE" as roman.
            font = match.captured(1)[0] == QLatin1Char('P') ? startFont : match.captured(1)[0];
            from = match.capturedEnd();
        }
        // Takes what follows the last font change, or the whole piece if there was none.
        take(text.size());
    }
    return tag;
}

// The tags of each section (.SH) of a manual page.
QMap<QString, QList<Tag>> pageTags(const QString &path)
{
    QFile file(path);
    // An unreadable page gives an empty map, which manualPageMatchesHelp() reports as a missing
    // OPTIONS section.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QMap<QString, QList<Tag>> tags;
    QString section;
    bool tagNext = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(".SH "))) {
            section = line.mid(4).remove(QLatin1Char('"')).trimmed();
            // operator[] creates the entry, so a section without tags is still found by
            // contains().
            tags[section];
        } else if (line == QLatin1String(".TP")) {
            tagNext = true;
        } else if (tagNext) {
            tags[section].append(readTag(line));
            tagNext = false;
        }
    }
    return tags;
}

QString listed(QSet<QString> names)
{
    QStringList list(names.begin(), names.end());
    // A QSet has no fixed order; sorting keeps failure messages the same from run to run.
    list.sort();
    return list.join(QLatin1Char(' '));
}

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, because a platform inherited from the test's own environment would
    // make the choice that the program is meant to make by itself.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

} // namespace

// Qt Test runs each slot once for every row added by the slot of the same name ending in _data,
// and matches the two by name alone. Q_OBJECT in a .cpp file is why the .moc file is included at
// the end.
class TestPrograms : public QObject
{
    Q_OBJECT
private slots:
    void versionAndHelpFlags_data();
    void versionAndHelpFlags();
    void versionIsTheSameEverywhere_data();
    void versionIsTheSameEverywhere();
    void manualPageMatchesHelp_data();
    void manualPageMatchesHelp();
    void runWithoutDisplay_data();
    void runWithoutDisplay();

private:
    static QString expectedVersion();
};

QString TestPrograms::expectedVersion()
{
    // Read when the test runs, not compiled in; it is empty if the variable is unset.
    return qEnvironmentVariable("LUMORA_EXPECTED_VERSION");
}

void TestPrograms::versionAndHelpFlags_data()
{
    QTest::addColumn<QString>("program");
    for (const QString &program : Programs)
        QTest::newRow(qPrintable(program)) << program;
}

// -v is --version and -h is --help in every program, printed on standard
// output with status 0.
void TestPrograms::versionAndHelpFlags()
{
    QFETCH(QString, program);
    QVERIFY(!expectedVersion().isEmpty());
    const QString version = program + QLatin1Char(' ') + expectedVersion() + QLatin1Char('\n');
    for (const char *flag : {"-v", "--version"}) {
        const Run run = runProgram(program, {QString::fromLatin1(flag)});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, version);
    }
    const Run longHelp = runProgram(program, {QStringLiteral("--help")});
    QCOMPARE(longHelp.exitCode, 0);
    // Without this check, two empty outputs would pass as equal help texts below.
    QVERIFY(!longHelp.out.isEmpty());
    const Run shortHelp = runProgram(program, {QStringLiteral("-h")});
    QCOMPARE(shortHelp.exitCode, 0);
    QCOMPARE(shortHelp.out, longHelp.out);
}

void TestPrograms::versionIsTheSameEverywhere_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("firstLine");
    const QString version = expectedVersion();
    for (const QString &program : Programs) {
        // The title is in capitals with its dashes escaped for roff, so the page of lumora-sim
        // must start with .TH LUMORA\-SIM.
        QTest::newRow(qPrintable(program + QStringLiteral(".1")))
            << QStringLiteral("packaging/%1.1.gz").arg(program)
            << QStringLiteral(".TH %1 1 \"\" \"Lumora %2\" \"User Commands\"")
                   .arg(program.toUpper().replace(QLatin1String("-"), QLatin1String("\\-")), version);
    }
    // Only the top entry of the changelog is compared, including its distribution and urgency.
    QTest::newRow("changelog") << QStringLiteral("packaging/changelog.gz")
                               << QStringLiteral("lumora (%1) unstable; urgency=medium").arg(version);
}

// The manual pages and the changelog as built carry the programs' version.
void TestPrograms::versionIsTheSameEverywhere()
{
    QFETCH(QString, file);
    QFETCH(QString, firstLine);
    QProcess gunzip;
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), BinaryDir + QLatin1Char('/') + file});
    // False if gzip cannot be started or does not finish in time; a missing or damaged archive
    // shows up in the exit code instead.
    QVERIFY(gunzip.waitForFinished());
    QCOMPARE(gunzip.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(gunzip.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0),
             firstLine);
}

void TestPrograms::manualPageMatchesHelp_data()
{
    versionAndHelpFlags_data();
}

// Every option --help names is described under OPTIONS in the manual page,
// and the page describes no other; the same for the commands under COMMANDS.
void TestPrograms::manualPageMatchesHelp()
{
    QFETCH(QString, program);
    const Run help = runProgram(program, {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // This reads the page in the source tree, while versionIsTheSameEverywhere() reads the
    // compressed one that was built.
    const auto page = pageTags(SourceDir + QStringLiteral("/packaging/man/") + program + QStringLiteral(".1"));
    QVERIFY2(page.contains(QStringLiteral("OPTIONS")), "no OPTIONS section");

    QSet<QString> pageOptions;
    for (const Tag &tag : page.value(QStringLiteral("OPTIONS")))
        pageOptions += optionNames(tag.text);
    const QSet<QString> helpOptions = optionNames(help.out);
    // The sets must be equal, so an option mentioned anywhere in the help text, even in passing,
    // needs a tag of its own. The message lists the differences in both directions.
    QVERIFY2(pageOptions == helpOptions,
             qPrintable(QStringLiteral("only in --help: %1; only in the page: %2")
                            .arg(listed(helpOptions - pageOptions), listed(pageOptions - helpOptions))));

    static const QRegularExpression commandWord(QStringLiteral("^[a-z][a-z-]*$"));
    QSet<QString> pageCommands;
    // A page without a COMMANDS section gives an empty set, which is right for a program whose
    // help lists no commands.
    for (const Tag &tag : page.value(QStringLiteral("COMMANDS"))) {
        for (const QString &run : tag.bold) {
            // A bold run "a | b" is split into both names; the pattern then drops bold options and
            // the empty strings that splitting can leave.
            for (const QString &word : run.split(QRegularExpression(QStringLiteral("[\\s|]+"))))
                if (commandWord.match(word).hasMatch())
                    pageCommands.insert(word);
        }
    }
    const QSet<QString> commands = helpCommands(program, help.out);
    QVERIFY2(pageCommands == commands,
             qPrintable(QStringLiteral("only in --help: %1; only in the page: %2")
                            .arg(listed(commands - pageCommands), listed(pageCommands - commands))));
}

void TestPrograms::runWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("said");

    // The rows are built before the temporary directory exists, so <dir> stands for it until
    // runWithoutDisplay() fills it in.
    const QString shot = QStringLiteral("<dir>/shot.png");
    QTest::newRow("sim: screenshot") << "lumora-sim" << QStringList{"--screenshot", shot} << 0 << true
                                     << "Screenshot: ";
    QTest::newRow("sim: screenshot=") << "lumora-sim" << QStringList{"--screenshot=" + shot} << 0
                                      << true << "Screenshot: ";
    QTest::newRow("sim: keys and dump") << "lumora-sim" << QStringList{"--keys", "F9", "--dump"} << 0
                                        << false << "\"name\": \"softKeyBar\"";
    QTest::newRow("sim: a window") << "lumora-sim" << QStringList{} << 1 << false
                                   << "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    QTest::newRow("sim: a window for a while")
        << "lumora-sim" << QStringList{"--keys", "F9", "--quit-after", "100"} << 1 << false
        << "give --screenshot FILE or --dump";
    QTest::newRow("skin: preview window")
        << "lumora-skin" << QStringList{"preview", SourceDir + "/data/screen/01"} << 2 << false
        << "give --screenshot FILE";
    QTest::newRow("skin: sheet") << "lumora-skin"
                                 << QStringList{"sheet", SourceDir + "/data/screen/01", shot,
                                                "--times", "12:30", "--bar", "Top"}
                                 << 0 << true << "";
}

// Without a display (nor a platform chosen) a run that only draws pictures or
// dumps the screen draws off-screen by itself; one that wants a window says
// what to do, and nothing aborts.
void TestPrograms::runWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, picture);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Replaces inside each string, so "--screenshot=<dir>/shot.png" is covered as well as a
    // separate argument.
    arguments.replaceInStrings(QStringLiteral("<dir>"), dir.path());
    const Run run = runProgram(program, arguments, withoutDisplay());
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
    // Qt's own complaint about a platform plugin would mean the program tried to open a window
    // instead of deciding beforehand.
    QVERIFY2(!run.err.contains(QLatin1String("platform plugin")), qPrintable(run.err));
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    // Checked both ways: a run that should fail or only dump must not leave a picture behind.
    QCOMPARE(QFileInfo::exists(shot), picture);
    if (picture && program == QLatin1String("lumora-sim"))
        QCOMPARE(QImage(shot).size(), QSize(240, 320));
}

// The guiless main creates no GUI application, so the test itself also runs without a display.
QTEST_GUILESS_MAIN(TestPrograms)
#include "tst_programs.moc"
