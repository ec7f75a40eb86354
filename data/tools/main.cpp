// lumora-artgen: draws every picture that ships in data/ and in the demo
// phone. Usage: lumora-artgen [--preview FILE] [OUTPUT_DIR]
// OUTPUT_DIR defaults to the source tree's data/ folder.

#include "ArtSink.h"
#include "DesktopArt.h"
#include "IconArt.h"
#include "MusicArt.h"
#include "PictureArt.h"
#include "Preview.h"
#include "SkinArt.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

// Runs the drawing functions one after another against a single ArtSink, whose lists of written
// and failed files supply the summary and, with the preview's outcome, the exit status. The
// contact sheet comes last because it is given just the sink's root folder and an output name, so
// the pictures have to be there first.
int main(int argc, char **argv)
{
    // Drawing text needs a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the variable must be set
    // before it. A value the caller gave is kept; an unset or empty one becomes "offscreen".
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws Lumora's pictures."));
    parser.addHelpOption();
    const QCommandLineOption previewOption(QStringLiteral("preview"),
                                           QStringLiteral("Also write a contact sheet to <file>."),
                                           QStringLiteral("file"));
    parser.addOption(previewOption);
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("Output folder (default: the source data/ folder)."));
    // Ends the program itself on --help or an unknown option, before anything is drawn.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    ArtSink sink(args.isEmpty() ? QStringLiteral(LUMORA_DATA_DIR) : args.first());

    const QString phone = QStringLiteral("demo-phone");
    const QString theme = phone + QLatin1String("/usr/theme/Ocean");

    DesktopArt::drawDesktop(sink);
    SkinArt::drawDigitSkin(sink, QStringLiteral("screen/01"));
    SkinArt::drawBinarySkin(sink, QStringLiteral("screen/02"));
    SkinArt::drawMusicSkin(sink, QStringLiteral("screen/03"));
    DesktopArt::drawTheme(sink, theme);
    IconArt::drawThemeIcons(sink, theme);
    IconArt::drawAppIcons(sink, theme);
    const QString sunset = phone + QLatin1String("/usr/theme/Sunset");
    DesktopArt::drawSunsetTheme(sink, sunset);
    IconArt::drawThemeIcons(sink, sunset);
    IconArt::drawAppIcons(sink, sunset);
    IconArt::drawInstalledIcons(sink, phone);
    DesktopArt::drawWallChanger(sink, phone + QLatin1String("/mmc/mmca1/Images"));
    MusicArt::drawAlbums(sink, phone + QLatin1String("/mmc/mmca1/Music"));
    PictureArt::drawPictures(sink, phone + QLatin1String("/mmc/mmca1/Pictures"));

    QTextStream out(stdout);
    out << "Wrote " << sink.written().size() << " files under " << sink.root() << "\n";
    for (const QString &failed : sink.failed())
        out << "FAILED: " << failed << "\n";

    // Stays true when no preview was asked for, so the exit status then depends on the drawing
    // alone.
    bool previewOk = true;
    if (parser.isSet(previewOption)) {
        previewOk = Preview::compose(sink.root(), parser.value(previewOption));
        out << (previewOk ? "Preview: " : "FAILED preview: ") << parser.value(previewOption) << "\n";
    }
    // Groups as (no failures && previewOk) ? 0 : 1, so one failed picture gives 1 even when the
    // preview was written.
    return sink.failed().isEmpty() && previewOk ? 0 : 1;
}
