// The look of the phone's screens, each compared with a stored picture.
// LUMORA_GOLDEN_UPDATE=1 (scripts/golden) stores what is drawn now instead:
// a change of look is then a reviewed change of those pictures.

#include "TextContrast.h"

#include "platform/store/ZConfig.h"
#include "platform/widgets/ThemeLook.h"
#include "sim/SimRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace {

// LUMORA_GOLDEN_SIMULATOR names another simulator to draw with, with the
// words that start it ("qemu-arm build-armhf/lumora-sim"): the ARM build's
// screens are held to the same pictures.
QStringList simulatorCommand()
{
    const QString other = qEnvironmentVariable("LUMORA_GOLDEN_SIMULATOR");
    if (!other.isEmpty())
        return QProcess::splitCommand(other);
    return {QStringLiteral(LUMORA_BINARY_DIR "/lumora-sim")};
}
const QString Pictures = QStringLiteral(LUMORA_SOURCE_DIR "/tests/golden/pictures");
const QString Failures = QStringLiteral(LUMORA_BINARY_DIR "/golden-failures");
const QString SettingsFile = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_lumora.cfg");
const QString Moment = QStringLiteral("2024-03-05 12:05:00");

// Same packages, same pixels: the slack only absorbs rounding drift in
// smoothing and glyph edges between library versions, a few levels on a
// few pixels. A colour that changes, or anything that moves by a pixel,
// changes far more than that.
constexpr int ChannelSlack = 8;
constexpr double SlackShare = 0.001;

bool updating()
{
    return qEnvironmentVariableIntValue("LUMORA_GOLDEN_UPDATE") == 1;
}

// One entry of a settings file of the phone.
struct Entry
{
    QString file;
    QString group;
    QString key;
    QString value;
};

struct Screen
{
    QString keys;
    QStringList settings; // "Key=Value" in the desktop's AM group
    QList<Entry> entries; // anything else on the phone
    QString language = QStringLiteral("en-us");
    QString theme = QStringLiteral("Ocean");
};

// The demo phone with the desktop's default settings, changed as the row says,
// its kernel figures fixed so that the system information does not move, and
// a baseband version for the phone information notice.
bool makePhone(const QString &root, const Screen &screen)
{
    QString error;
    if (!SimRoot::copyTree(QStringLiteral(LUMORA_SOURCE_DIR "/data/demo-phone"), root, &error)) {
        qWarning() << error;
        return false;
    }
    const QString settingsPath = root + SettingsFile;
    if (!QFile::copy(QStringLiteral(LUMORA_SOURCE_DIR "/data/ezxlumobackup.cfg"), settingsPath)
        || !QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    ZConfig settings(settingsPath);
    for (const QString &pair : screen.settings)
        settings.writeEntry(QStringLiteral("AM"), pair.section(QLatin1Char('='), 0, 0),
                            pair.section(QLatin1Char('='), 1));
    ZConfig system(root + QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_system.cfg"));
    system.writeEntry(QStringLiteral("SYS_SYSTEM_SET"), QStringLiteral("LanguageType"),
                      screen.language);
    const QString theme = QStringLiteral("/usr/theme/") + screen.theme;
    ZConfig themes(root + QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_theme.cfg"));
    themes.writeEntry(QStringLiteral("THEME_GROUP_LOG"), QStringLiteral("CurrentSkin"), theme);
    for (const Entry &e : screen.entries) {
        ZConfig file(root + e.file);
        file.writeEntry(e.group, e.key, e.value);
        if (!file.flush())
            return false;
    }
    QDir().mkpath(root + QStringLiteral("/.simulator"));
    ZConfig phone(root + QStringLiteral("/.simulator/phone.cfg"));
    phone.writeEntry(QStringLiteral("Phone"), QStringLiteral("ThemeWallpaper"),
                     theme + QStringLiteral("/wallpaper.png"));
    phone.writeEntry(QStringLiteral("Phone"), QStringLiteral("MemFree"), QStringLiteral("17000"));
    phone.writeEntry(QStringLiteral("Phone"), QStringLiteral("CpuSpeed"), QStringLiteral("399"));
    phone.writeEntry(QStringLiteral("Phone"), QStringLiteral("Baseband"),
                     QStringLiteral("LUMORA-DEMO_BP R2.1.0"));
    return settings.flush() && system.flush() && themes.flush() && phone.flush();
}

// Whether a drawn line says it lost something: "…" at its end (or its start,
// where the dial popup keeps the end of a number), or the "..." the phone
// itself gives the track's title.
bool showsCut(const QString &line)
{
    const QString ellipsis(QChar(0x2026));
    return line.endsWith(ellipsis) || line.startsWith(ellipsis)
           || line.endsWith(QLatin1String("..."));
}

// Labels (and soft keys) of the dump whose drawn text is wider than the part
// of their box on the screen, or cut without showing it.
QStringList cutLabels(const QString &out)
{
    const QRegularExpression breaks(QStringLiteral("[\n|]"));
    QStringList cut;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QJsonObject e = QJsonDocument::fromJson(line.toUtf8()).object();
        if (!e.contains(QStringLiteral("textWidth")) || !e.value(QStringLiteral("visible")).toBool())
            continue;
        const int x = e.value(QStringLiteral("x")).toInt();
        const int right = qMin(x + e.value(QStringLiteral("w")).toInt(), 240);
        const int room = right - qMax(x, 0);
        const QString text = e.value(QStringLiteral("text")).toString();
        const QString shown = e.value(QStringLiteral("shown")).toString();
        // Each line (or key) that lost something says so; wrapped lines show
        // all of the text or say where they stop.
        const QStringList drawn = shown.split(breaks);
        const QStringList whole = text.split(breaks);
        bool marked = true;
        if (drawn.size() == whole.size()) {
            for (qsizetype i = 0; i < drawn.size(); ++i)
                marked = marked && (drawn.at(i) == whole.at(i) || showsCut(drawn.at(i)));
        } else {
            marked = shown.simplified() == text.simplified() || showsCut(drawn.last());
        }
        if (e.value(QStringLiteral("textWidth")).toInt() > room || !marked)
            cut << line;
    }
    return cut;
}

// The dump's places are the content area's; the header lies above it.
constexpr int HeaderHeight = 20;

struct Shown
{
    QJsonObject entry;
    QRect rect; // on the screen
};

// Visible labels and soft keys with a text, in the dump's order, with what
// covers each: every element dumped after it (a popup, a dialog, an open menu
// over the desktop) where it overlaps.
QList<std::pair<Shown, QRegion>> textsOnScreen(const QString &out)
{
    QList<Shown> all;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QJsonObject e = QJsonDocument::fromJson(line.toUtf8()).object();
        if (!e.value(QStringLiteral("visible")).toBool())
            continue;
        const QRect rect(e.value(QStringLiteral("x")).toInt(),
                         e.value(QStringLiteral("y")).toInt() + HeaderHeight,
                         e.value(QStringLiteral("w")).toInt(), e.value(QStringLiteral("h")).toInt());
        all.append({e, rect});
    }
    QList<std::pair<Shown, QRegion>> texts;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QJsonObject &e = all.at(i).entry;
        const QString shown = e.value(QStringLiteral("shown")).toString();
        if (!e.contains(QStringLiteral("color")) || shown.simplified().remove(QLatin1Char('|')).isEmpty())
            continue;
        QRegion covered;
        for (qsizetype j = i + 1; j < all.size(); ++j)
            covered += all.at(j).rect;
        texts.append({all.at(i), covered});
    }
    return texts;
}

// Labels and soft keys whose text does not stand out enough from the pixels
// behind it on the drawn screen.
QStringList unreadableTexts(const QString &out, const QImage &screen)
{
    QStringList faults;
    for (const auto &[text, covered] : textsOnScreen(out)) {
        const QColor colour(text.entry.value(QStringLiteral("color")).toString());
        const QJsonArray at = text.entry.value(QStringLiteral("textRect")).toArray();
        const QRect glyphs = QRect(at.at(0).toInt(), at.at(1).toInt(), at.at(2).toInt(),
                                   at.at(3).toInt())
                                 .translated(text.rect.topLeft())
                             & text.rect;
        const TextContrast::Result r = TextContrast::measure(screen, glyphs, colour, covered);
        const bool partlyCovered = covered.intersects(glyphs);
        const QString what = QStringLiteral("%1 %2 \"%3\" in %4")
                                 .arg(text.entry.value(QStringLiteral("window")).toString(),
                                      text.entry.value(QStringLiteral("name")).toString(),
                                      text.entry.value(QStringLiteral("shown")).toString(),
                                      colour.name());
        if (r.glyphPixels == 0) {
            // A label partly under a popup may show only its empty part.
            if (!partlyCovered && !(glyphs & screen.rect()).isEmpty())
                faults << what + QStringLiteral(": no pixel of its colour in its box");
        } else if (r.ratio < TextContrast::Needed) {
            faults << what
                          + QStringLiteral(": %1:1 against %2 at (%3, %4)")
                                .arg(r.ratio, 0, 'f', 2)
                                .arg(r.worst.isValid() ? r.worst.name() : QStringLiteral("itself"))
                                .arg(r.at.x())
                                .arg(r.at.y());
        }
        if (qEnvironmentVariableIsSet("LUMORA_GOLDEN_CONTRAST") && r.glyphPixels > 0)
            qInfo().noquote() << what << r.ratio << r.worst.name() << r.at << glyphs;
    }
    return faults;
}

// Pixels whose colour differs by more than the slack in any channel.
int differingPixels(const QImage &a, const QImage &b, QImage *marks)
{
    *marks = a.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > ChannelSlack || qAbs(qGreen(p) - qGreen(q)) > ChannelSlack
                || qAbs(qBlue(p) - qBlue(q)) > ChannelSlack) {
                ++count;
                marks->setPixel(x, y, qRgb(255, 0, 255));
            }
        }
    }
    return count;
}

} // namespace

Q_DECLARE_METATYPE(Screen)

class TestGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textContrast_data();
    void textContrast();
    void screens_data();
    void screens();
};

void TestGolden::initTestCase()
{
    const QStringList command = simulatorCommand();
    QVERIFY2(!command.isEmpty() && QFileInfo(command.last()).isFile(),
             qPrintable(command.join(QLatin1Char(' '))));
    if (updating()) {
        QVERIFY2(!qEnvironmentVariableIsSet("LUMORA_GOLDEN_SIMULATOR"),
                 "the pictures are drawn by this build's own simulator");
        QVERIFY(QDir().mkpath(Pictures));
    }
}

namespace {

const QString Fixtures = QStringLiteral(LUMORA_SOURCE_DIR "/tests/golden/fixtures");

// A text drawn on a background that runs from one colour on the left to
// another on the right, returned with the box of the text.
QImage textOn(const QColor &left, const QColor &right, const QColor &ink, QRect *box)
{
    QImage image(120, 40, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient ground(0, 0, image.width(), 0);
    ground.setColorAt(0, left);
    ground.setColorAt(1, right);
    p.fillRect(image.rect(), ground);
    QFont font = p.font();
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(ink);
    *box = QRect(8, 10, 104, 20);
    p.drawText(*box, Qt::AlignCenter, QStringLiteral("Call Mum back"));
    return image;
}

} // namespace

// The measure on its own: readable texts pass at the ratio WCAG gives their
// colours; texts that do not read fail, whether the colour is the
// background's, too close to it, or the glyphs stand on a pale patch.
void TestGolden::textContrast_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("expected"); // 0: whatever it is

    const QColor night(0x0b, 0x1a, 0x33);
    const QColor sea(0x15, 0x66, 0x8b);
    QRect box;
    QImage image = textOn(night, night, Qt::white, &box);
    QTest::newRow("white on the night sky")
        << image << box << QColor(Qt::white) << true << ThemeLook::contrast(Qt::white, night);
    image = textOn(sea, sea, sea, &box);
    QTest::newRow("the colour of its background") << image << box << sea << false << 1.0;
    const QColor middle(0x10, 0x40, 0x5f);
    image = textOn(night, sea, middle, &box);
    QTest::newRow("the colour of the middle of its background")
        << image << box << middle << false << 0.0;
    const QColor grey(0x5a, 0x5a, 0x5a);
    image = textOn(QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20), grey, &box);
    QTest::newRow("grey on near black")
        << image << box << grey << false << ThemeLook::contrast(grey, QColor(0x20, 0x20, 0x20));

    // Screens as they were drawn: the number picker's unit in near-black, the
    // dial popup's grey number, the clock over the pale moon.
    QTest::newRow("number picker unit") << QImage(Fixtures + QStringLiteral("/number-unit.png"))
                                        << QRect(93, 22, 68, 18) << QColor(0x14, 0x14, 0x14)
                                        << false << 0.0;
    QTest::newRow("dial popup number") << QImage(Fixtures + QStringLiteral("/dial-number.png"))
                                       << QRect(7, 11, 226, 35) << QColor(0x93, 0x9f, 0xb1)
                                       << false << 0.0;
    QTest::newRow("clock across the moon")
        << QImage(Fixtures + QStringLiteral("/clock-on-moon.png")) << QRect(21, 14, 69, 20)
        << QColor(0xf5, 0xfa, 0xfc) << false << 0.0;
}

void TestGolden::textContrast()
{
    QFETCH(QImage, picture);
    QFETCH(QRect, box);
    QFETCH(QColor, colour);
    QFETCH(bool, readable);
    QFETCH(double, expected);
    QVERIFY(!picture.isNull());

    const TextContrast::Result r = TextContrast::measure(picture, box, colour);
    QVERIFY(r.glyphPixels > 0);
    QCOMPARE(r.ratio >= TextContrast::Needed, readable);
    if (expected > 0)
        QVERIFY2(qAbs(r.ratio - expected) < 0.05 * expected,
                 qPrintable(QStringLiteral("%1, not %2").arg(r.ratio).arg(expected)));

    // Covered where the text is, it is not looked at.
    QCOMPARE(TextContrast::measure(picture, box, colour, QRegion(box)).glyphPixels, 0);
}

void TestGolden::screens_data()
{
    QTest::addColumn<Screen>("screen");

    const QString settings = QStringLiteral("F9,Down:5,Return");
    const QString wall = settings + QStringLiteral(",Down,Return");
    const QStringList slideshow{QStringLiteral("Walltype=Wallchanger")};
    const auto row = [](const char *name, const QString &keys, const QStringList &settings = {}) {
        Screen s;
        s.keys = keys;
        s.settings = settings;
        QTest::newRow(name) << s;
        return s;
    };
    const auto in = [](const char *name, Screen s, const char *language, const char *theme) {
        s.language = QLatin1String(language);
        s.theme = QLatin1String(theme);
        QTest::newRow(name) << s;
    };

    // The desktop with its bar on each side, and each shipped clock skin.
    const Screen desktop = row("desktop", QString());
    row("bar-down", QString(), {QStringLiteral("BarPosition=Down")});
    row("bar-left", QString(), {QStringLiteral("BarPosition=Left")});
    row("bar-right", QString(), {QStringLiteral("BarPosition=Right")});
    row("system-info", QString(), {QStringLiteral("SysInfo=Yes")});
    for (const char *skin : {"01", "02", "03"}) {
        row(qPrintable(QStringLiteral("skin-%1").arg(QLatin1String(skin))), QString(),
            {QStringLiteral("Walltype=Wallclock"),
             QStringLiteral("WallclockSelected=%1").arg(QLatin1String(skin))});
    }

    // Texts too long for their places.
    const QString notepad = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_notepad.cfg");
    const Entry longNote{notepad, QStringLiteral("NOTES"), QStringLiteral("Note1text"),
                         QStringLiteral("Dentist Thu 10:30, bring the insurance card")};
    for (const char *side : {"Left", "Right"}) {
        Screen s;
        s.settings = {QStringLiteral("BarPosition=%1").arg(QLatin1String(side))};
        s.entries = {longNote};
        QTest::newRow(qPrintable(QStringLiteral("long-note-%1").arg(QString::fromLatin1(side).toLower())))
            << s;
    }
    {
        Screen s;
        s.keys = QStringLiteral("F10,Right:8,Left");
        s.entries = {{QStringLiteral("/ezxlocal/download/appwrite/am/UserRegistry"),
                      QStringLiteral("3c917b92-5e4f-4e9e-8c53-af815047f93a"), QStringLiteral("Name"),
                      QStringLiteral("Games and puzzles for the long journey home by train")}};
        QTest::newRow("long-menu-name") << s;
    }

    // The options menu, the main menu at its root and in the Games folder.
    const Screen options = row("options-menu", QStringLiteral("F9"));
    const Screen menu = row("main-menu", QStringLiteral("F10"));
    const Screen folder = row("main-menu-folder", QStringLiteral("F10,Right:8,Left,Return"));

    // Each settings dialog and one popup of each kind.
    const Screen desktopSettings = row("desktop-settings", settings);
    row("icon-bar-settings", settings + QStringLiteral(",Down:2,Return"));
    const Screen keys = row("key-shortcuts", settings + QStringLiteral(",Down:3,Return"));
    row("program-list", settings + QStringLiteral(",Down:3,Return,Return"));
    row("wallpaper", wall, slideshow);
    // Into the memory card's folders (the type popup first, as a person would).
    row("folder-browser",
        wall + QStringLiteral(",Return,Down,Return,Down,Return,Down:3,Return,Down,Return"));
    row("picture-browser",
        wall + QStringLiteral(",Return,F10,Down,Return,Down:3,Return,Down,Return,Down:4,Return"),
        {QStringLiteral("Walltype=Animate")});
    const Screen choice = row("choice-popup", settings + QStringLiteral(",Down:8,Return"));
    const Screen number = row("number-popup", wall + QStringLiteral(",Down:2,Return"), slideshow);
    row("dial-popup", QStringLiteral("0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9"));
    row("profile-popup", QStringLiteral("PgUp"));
    row("notice-popup", QStringLiteral("*,#,5,3,1,7,#"));
    const Screen question = row("question-popup", QStringLiteral("Backspace:long"));

    // The other theme, and the other language.
    using Named = QList<std::pair<const char *, Screen>>;
    for (const auto &[name, screen] : Named{{"desktop", desktop}, {"options-menu", options},
                                            {"main-menu", menu}, {"desktop-settings", desktopSettings},
                                            {"choice-popup", choice}, {"number-popup", number}}) {
        in(qPrintable(QStringLiteral("sunset-%1").arg(QLatin1String(name))), screen, "en-us",
           "Sunset");
    }
    for (const auto &[name, screen] :
         Named{{"desktop", desktop}, {"options-menu", options}, {"main-menu-folder", folder},
               {"desktop-settings", desktopSettings}, {"key-shortcuts", keys},
               {"choice-popup", choice}, {"question-popup", question}}) {
        in(qPrintable(QStringLiteral("spanish-%1").arg(QLatin1String(name))), screen, "es-es",
           "Ocean");
    }
}

// Each screen at the same still moment: no visible label is cut without
// showing it, and the picture is the stored one within the slack.
void TestGolden::screens()
{
    QFETCH(Screen, screen);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QStringLiteral("/phone");
    QVERIFY(makePhone(root, screen));
    const QString png = dir.path() + QStringLiteral("/screen.png");
    QStringList arguments = simulatorCommand();
    const QString program = arguments.takeFirst();
    arguments << QStringList{QStringLiteral("--root"), root, QStringLiteral("--clock"), Moment,
                          QStringLiteral("--still-clock"), QStringLiteral("--screenshot"), png,
                          QStringLiteral("--dump"),
                          // Slides and scrolls end before the picture.
                          QStringLiteral("--quit-after"), QStringLiteral("800")};
    if (!screen.keys.isEmpty())
        arguments << QStringLiteral("--keys") << screen.keys;

    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("LUMORA_PHONE_ROOT"));
    sim.setProcessEnvironment(env);
    sim.start(program, arguments);
    QVERIFY(sim.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(sim.readAllStandardOutput());
    QVERIFY2(sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(sim.readAllStandardError())));

    const QStringList cut = cutLabels(out);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));

    const QImage drawn(png);
    QVERIFY(!drawn.isNull());
    const QString stored = Pictures + QLatin1Char('/') + name + QStringLiteral(".png");
    if (updating())
        QVERIFY(drawn.save(stored, "PNG", 0));
    // Every text reads on what the screen shows behind it.
    const QStringList unreadable = unreadableTexts(out, drawn);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
    if (updating())
        return;
    const QImage expected(stored);
    QVERIFY2(!expected.isNull(),
             qPrintable(stored + QStringLiteral(" is missing: scripts/golden makes it")));
    QCOMPARE(drawn.size(), expected.size());
    QImage marks;
    const int differing = differingPixels(drawn, expected, &marks);
    const int allowed = int(SlackShare * drawn.width() * drawn.height());
    if (differing > allowed) {
        QDir().mkpath(Failures);
        drawn.save(Failures + QLatin1Char('/') + name + QStringLiteral(".png"));
        marks.save(Failures + QLatin1Char('/') + name + QStringLiteral("-differs.png"));
    }
    QVERIFY2(differing <= allowed,
             qPrintable(QStringLiteral("%1 pixels differ (at most %2); the picture and where it "
                                       "differs are in %3")
                            .arg(differing)
                            .arg(allowed)
                            .arg(Failures)));
}

QTEST_MAIN(TestGolden)
#include "tst_golden.moc"
