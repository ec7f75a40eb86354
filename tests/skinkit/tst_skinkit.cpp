#include "TestBus.h"

#include "platform/application/ZApplication.h"
#include "platform/files/PhoneRoot.h"
#include "platform/store/ZConfig.h"
#include "skinkit/SkinCheck.h"
#include "skinkit/SkinSheet.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Shipped = QStringLiteral(LUMORA_SOURCE_DIR "/data/screen/");
const QString Program = QStringLiteral(LUMORA_BINARY_DIR);

QStringList lines(const QList<SkinCheck::Finding> &findings)
{
    QStringList text;
    for (const SkinCheck::Finding &finding : findings)
        text << finding.line();
    return text;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// A copy of a shipped skin to break, and a phone root of the case's own.
class SkinCopy
{
public:
    explicit SkinCopy(const QString &skin)
    {
        PhoneRoot::setRoot(m_root.path());
        QVERIFY(copyFolder(Shipped + skin, dir()));
    }
    ~SkinCopy() { PhoneRoot::setRoot(QString()); }

    QString dir() const { return m_dir.path() + QStringLiteral("/skin"); }
    void set(const QString &group, const QString &key, const QString &value)
    {
        ZConfig(dir() + QStringLiteral("/settings.cfg")).writeEntry(group, key, value);
    }

private:
    QTemporaryDir m_root;
    QTemporaryDir m_dir;
};

} // namespace

class TestSkinKit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shippedSkinsPass_data();
    void shippedSkinsPass();
    void brokenSkinIsNamed_data();
    void brokenSkinIsNamed();
    void exitStatus();
    void sheetShowsTheDesktopAtEachMoment();
    void sheetArguments_data();
    void sheetArguments();
};

// The sheets are drawn by a desktop in this process, on the bus.
void TestSkinKit::initTestCase()
{
    TestBus::requirePrivate();
}

void TestSkinKit::shippedSkinsPass_data()
{
    QTest::addColumn<QString>("skin");
    for (const QString &skin : QDir(Shipped).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QTest::newRow(qPrintable(skin)) << skin;
}

void TestSkinKit::shippedSkinsPass()
{
    QFETCH(QString, skin);
    const QStringList found = lines(SkinCheck::check(Shipped + skin));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestSkinKit::brokenSkinIsNamed_data()
{
    // Each row breaks one thing in a copy of skin 01 (an empty key leaves the
    // settings alone) and expects exactly this line, or none.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing digit") << "hour/7.png" << "" << "" << ""
                                   << "hour/7.png: MIN, HOUR: missing picture";
    QTest::newRow("missing month folder")
        << "months" << "" << "" << "" << "months/: MONTH: missing folder of pictures";
    QTest::newRow("missing face") << "face.png" << "" << "" << ""
                                  << "face.png: ANALOG/Image: missing picture";
    QTest::newRow("missing hand") << "mhand.png" << "" << "" << ""
                                  << "mhand.png: SCREEN/Analog: missing picture";
    QTest::newRow("picture of a hidden clock") << "hour/7.png" << "SCREEN" << "DigitalClock"
                                               << "No" << "";
    QTest::newRow("missing wallpaper") << "" << "SCREEN" << "Wallpaper" << "sky.png"
                                       << "sky.png: SCREEN/Wallpaper: missing picture";
    QTest::newRow("own base asked for") << "" << "SCREEN" << "OwnBase" << "Yes"
                                        << "base.png: SCREEN/OwnBase: missing picture";
    QTest::newRow("interval zero")
        << "" << "SCREEN" << "Interval" << "0"
        << "settings.cfg: SCREEN/Interval: 0 is below 100 milliseconds; the desktop ticks every "
           "5000 instead";
    QTest::newRow("interval just too short")
        << "" << "SCREEN" << "Interval" << "99"
        << "settings.cfg: SCREEN/Interval: 99 is below 100 milliseconds; the desktop ticks every "
           "5000 instead";
    QTest::newRow("shortest interval") << "" << "SCREEN" << "Interval" << "100" << "";
    QTest::newRow("interval not a number")
        << "" << "SCREEN" << "Interval" << "fast"
        << "settings.cfg: SCREEN/Interval: \"fast\" is not a whole number";
    QTest::newRow("off the right edge")
        << "" << "HOUR" << "Left" << "240"
        << "settings.cfg: HOUR/Left: 240 is off the 240 x 320 screen; write 321 to hide the element";
    QTest::newRow("above the top")
        << "" << "ICONS" << "Arrow1top" << "-1"
        << "settings.cfg: ICONS/Arrow1top: -1 is off the 240 x 320 screen; write 321 to hide the element";
    QTest::newRow("hidden with 321") << "" << "MONTH" << "Top" << "321" << "";
    QTest::newRow("last pixel row") << "" << "SEC" << "Top" << "319" << "";
    QTest::newRow("text too large")
        << "" << "ICONTEXT" << "TextSize" << "17"
        << "settings.cfg: ICONTEXT/TextSize: 17 is above 16, the largest text the desktop uses";
    QTest::newRow("largest text") << "" << "ICONTEXT" << "TextSize" << "16" << "";
    QTest::newRow("misspelt key") << "" << "SCREEN" << "Calender" << "Yes"
                                  << "settings.cfg: SCREEN/Calender: unknown key";
    QTest::newRow("unknown group") << "" << "CLOCK" << "Left" << "1"
                                   << "settings.cfg: CLOCK: unknown group";
    QTest::newRow("flag in lower case")
        << "" << "SCREEN" << "Secs" << "yes"
        << "settings.cfg: SCREEN/Secs: \"yes\" is not a flag: write exactly \"Yes\" or \"No\"";
    QTest::newRow("bar position")
        << "" << "SCREEN" << "Icons" << "Middle"
        << "settings.cfg: SCREEN/Icons: \"Middle\" is not a bar position: write one of Top, "
           "Bottom, Up, Down, Left, Right";
}

void TestSkinKit::brokenSkinIsNamed()
{
    QFETCH(QString, removed);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    SkinCopy skin(QStringLiteral("01"));
    if (!removed.isEmpty()) {
        const QString path = skin.dir() + QLatin1Char('/') + removed;
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    }
    if (!key.isEmpty())
        skin.set(group, key, value);
    const QStringList found = lines(SkinCheck::check(skin.dir()));
    const QStringList want = expected.isEmpty() ? QStringList() : QStringList{expected};
    QCOMPARE(found, want);
}

void TestSkinKit::exitStatus()
{
    SkinCopy skin(QStringLiteral("01"));
    const auto run = [](const QString &dir, QByteArray *out) {
        QProcess tool;
        tool.start(Program + QStringLiteral("/lumora-skin"), {QStringLiteral("check"), dir});
        if (!tool.waitForFinished(60000))
            return -1;
        *out = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    QByteArray out;
    QCOMPARE(run(skin.dir(), &out), 0);
    QCOMPARE(out, QByteArray());

    // Both faults of a broken copy, one line each.
    QVERIFY(QFile::remove(skin.dir() + QStringLiteral("/days/3.png")));
    skin.set(QStringLiteral("SCREEN"), QStringLiteral("Interval"), QStringLiteral("-5"));
    QCOMPARE(run(skin.dir(), &out), 1);
    QCOMPARE(out, QByteArray("settings.cfg: SCREEN/Interval: -5 is below 100 milliseconds; the "
                             "desktop ticks every 5000 instead\ndays/3.png: DAYOFWEEK: missing "
                             "picture\n"));

    QCOMPARE(run(skin.dir() + QStringLiteral("/nothing"), &out), 2);
}

void TestSkinKit::sheetShowsTheDesktopAtEachMoment()
{
    QTemporaryDir root;
    PhoneRoot::setRoot(root.path());
    QTemporaryDir out;
    const QString skin = Shipped + QStringLiteral("01");
    SkinSheet::Options options;
    options.skinDir = skin;
    options.output = out.filePath(QStringLiteral("sheet.png"));
    QString error;
    options.moments = *SkinSheet::parseMoments(QStringLiteral("00:00, 09:05, 12:30, 23:59"), &error);
    QVERIFY2(SkinSheet::write(options, Program, *static_cast<ZApplication *>(qApp), &error),
             qPrintable(error));
    // The sheet's own phone is gone again; ours is untouched.
    QCOMPARE(PhoneRoot::root(), root.path());
    QVERIFY(QDir(root.path()).isEmpty());

    const QImage sheet(options.output);
    QVERIFY(!sheet.isNull());
    const QRgb background = sheet.pixel(0, 0);
    // The frames: the first row below the title that is not all background,
    // and along it, the runs of the phone's width.
    int frameTop = -1;
    for (int y = 0; y < sheet.height() && frameTop < 0; ++y) {
        for (int x = sheet.width() / 2; x < sheet.width() && frameTop < 0; ++x)
            frameTop = sheet.pixel(x, y) != background ? y : -1;
    }
    QVERIFY(frameTop > 0);
    QList<int> frameLefts;
    for (int x = 0, run = 0; x < sheet.width(); ++x) {
        run = sheet.pixel(x, frameTop + 2) != background ? run + 1 : 0;
        if (run == 240)
            frameLefts << x - 239;
    }
    QCOMPARE(frameLefts.size(), 4);

    // Each frame shows the digit pictures of its moment where the skin puts
    // them: the hour's units digit at HOUR/Left + HOUR/Space.
    const ZConfig settings(skin + QStringLiteral("/settings.cfg"), false);
    const int left = settings.readNumEntry(QStringLiteral("HOUR"), QStringLiteral("Left"));
    const int top = settings.readNumEntry(QStringLiteral("HOUR"), QStringLiteral("Top"));
    const int space = settings.readNumEntry(QStringLiteral("HOUR"), QStringLiteral("Space"));
    const char *units[] = {"0", "9", "2", "3"};
    int frameHeight = 0;
    while (sheet.pixel(frameLefts[0], frameTop + frameHeight) != background)
        ++frameHeight;
    QVERIFY(frameHeight >= 320);
    for (int frame = 0; frame < 4; ++frame) {
        const QImage digit(skin + QStringLiteral("/hour/%1.png").arg(QLatin1String(units[frame])));
        const QPoint origin(frameLefts[frame] + left + space, frameTop + top);
        int compared = 0;
        for (int y = 0; y < digit.height(); ++y) {
            for (int x = 0; x < digit.width(); ++x) {
                const QRgb want = digit.pixel(x, y);
                if (qAlpha(want) != 255)
                    continue;
                QCOMPARE(QColor(sheet.pixel(origin + QPoint(x, y))), QColor(want));
                ++compared;
            }
        }
        QVERIFY(compared > 100);

        // A label under every frame.
        int ink = 0;
        for (int y = frameTop + frameHeight; y < frameTop + frameHeight + 30; ++y) {
            for (int x = frameLefts[frame]; x < frameLefts[frame] + 240; ++x)
                ink += qGray(sheet.pixel(x, y)) > 160;
        }
        QVERIFY2(ink > 50, qPrintable(QStringLiteral("frame %1 has no label").arg(frame)));
    }
    PhoneRoot::setRoot(QString());
}

void TestSkinKit::sheetArguments_data()
{
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("bars");
    QTest::addColumn<bool>("valid");
    QTest::newRow("times and dates") << "9:05, 2024-11-28 07:18:21, 2024-02-29T23:59" << "Up"
                                     << true;
    QTest::newRow("every bar") << "00:00" << "Top,Bottom,Up,Down,Left,Right" << true;
    QTest::newRow("no such hour") << "25:00" << "Up" << false;
    QTest::newRow("no such day") << "2024-02-30 10:00" << "Up" << false;
    QTest::newRow("nothing") << " , " << "Up" << false;
    QTest::newRow("bar in lower case") << "00:00" << "up" << false;
}

void TestSkinKit::sheetArguments()
{
    QFETCH(QString, times);
    QFETCH(QString, bars);
    QFETCH(bool, valid);
    QString error;
    const bool parsed = SkinSheet::parseMoments(times, &error) && SkinSheet::parseBars(bars, &error);
    QCOMPARE(parsed, valid);
    QCOMPARE(error.isEmpty(), valid);
}

int main(int argc, char **argv)
{
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    TestSkinKit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_skinkit.moc"
