/*
 * Tests the skin check, the sheet of drawn desktops and the lumora-skin program against the
 * shipped skins and damaged copies of them. Most cases are tables: a row names a change, the case
 * applies it to a temporary copy, and check() returns the findings as lines to compare with the
 * expected text or pattern. The cases on exit codes, new skins and the preview start the built
 * program as a process of its own and judge it by its exit code, its output and the files it
 * leaves. The checks and the sheet run inside this process and use the ZApplication that main()
 * creates before the tests. The phone root is state shared by the whole process, so a case that
 * sets it also takes it away again.
 */
#include "TestBus.h"

#include "platform/application/ZApplication.h"
#include "platform/files/PhoneRoot.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZLabel.h"
#include "skinkit/SkinCheck.h"
#include "skinkit/SkinKeys.h"
#include "skinkit/SkinSheet.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Ends in a slash, so a skin's name can be appended directly; Program has none, and its users add
// "/lumora-skin" with the slash.
const QString Shipped = QStringLiteral(LUMORA_SOURCE_DIR "/data/screen/");
const QString Program = QStringLiteral(LUMORA_BINARY_DIR);

// The check's lines for a skin, measured with the built program's files.
QStringList check(const QString &skinDir)
{
    // The lines keep the order in which the check reports its findings, and the cases compare them
    // by position. The cast holds because main() makes the application object a ZApplication.
    QStringList text;
    for (const SkinCheck::Finding &finding :
         SkinCheck::check(skinDir, Program, *static_cast<ZApplication *>(qApp)))
        text << finding.line();
    return text;
}

// Copies a folder with its subfolders and stops at the first entry that fails, leaving what was
// copied so far. QFile::copy() does not overwrite, so the target must not hold files of the same
// names. Hidden entries are not listed by the filter and are left out.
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
    // The phone root is moved to an empty temporary folder before the skin is copied or checked,
    // so a case does not depend on files kept under some other root.
    explicit SkinCopy(const QString &skin)
    {
        PhoneRoot::setRoot(m_root.path());
        QVERIFY(copyFolder(Shipped + skin, dir()));
    }
    // The body runs before the members are destroyed, so the root stops pointing at m_root's
    // folder before that folder is deleted.
    ~SkinCopy() { PhoneRoot::setRoot(QString()); }

    // A subfolder that does not exist until copyFolder() creates it, so the copy starts out with
    // nothing but the shipped files.
    QString dir() const { return m_dir.path() + QStringLiteral("/skin"); }
    // Changes one key of the copy and leaves the rest as shipped. Callers rely on the value being
    // in the file when this returns, because the next step may be another process reading it, as
    // in exitStatus().
    void set(const QString &group, const QString &key, const QString &value)
    {
        ZConfig(dir() + QStringLiteral("/settings.cfg")).writeEntry(group, key, value);
    }

private:
    // Kept apart from m_dir, so that whatever is stored under the phone root does not turn up
    // among the skin's files.
    QTemporaryDir m_root;
    QTemporaryDir m_dir;
};

} // namespace

// QTest runs the private slots in the order declared, after initTestCase(). Where a slot has a
// twin ending in _data, the twin fills a table first and the slot then runs once for each row, so
// the two must agree on column names and types.
class TestSkinKit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shippedSkinsPass_data();
    void shippedSkinsPass();
    void brokenSkinIsNamed_data();
    void brokenSkinIsNamed();
    void wallpaperReadAsShown_data();
    void wallpaperReadAsShown();
    void refusedPictureSaysWhy_data();
    void refusedPictureSaysWhy();
    void picturesTheScreenCuts_data();
    void picturesTheScreenCuts();
    void exitStatus();
    void textsThatDoNotFit_data();
    void textsThatDoNotFit();
    void newSkinPasses();
    void previewRedrawsOnChange();
    void sheetShowsTheDesktopAtEachMoment();
    void sheetArguments_data();
    void sheetArguments();
};

// The sheets are drawn by a desktop in this process, on the bus.
void TestSkinKit::initTestCase()
{
    TestBus::requirePrivate();
}

// The rows come from the folder listing, so a skin added to the shipped folder is tested without a
// change here. It also means that each folder in that place has to be a complete skin.
void TestSkinKit::shippedSkinsPass_data()
{
    QTest::addColumn<QString>("skin");
    for (const QString &skin : QDir(Shipped).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QTest::newRow(qPrintable(skin)) << skin;
}

void TestSkinKit::shippedSkinsPass()
{
    QFETCH(QString, skin);
    const QStringList found = check(Shipped + skin);
    // The findings themselves are the failure message, so a failing skin shows at once what is
    // wrong with it.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// `removed` is a path inside the skin, a file or a whole folder, and removes nothing when empty.
// `expected` holds the lines joined by newlines, in the order the check reports them.
void TestSkinKit::brokenSkinIsNamed_data()
{
    // Each row breaks one thing in a copy of skin 01 (an empty key leaves the
    // settings alone) and expects exactly these lines, or none.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // The minute and the hour are drawn from the same digit pictures, so one missing file gives
    // one line that names both groups.
    QTest::newRow("missing digit") << "hour/7.png" << "" << "" << ""
                                   << "hour/7.png: MIN, HOUR: missing picture";
    QTest::newRow("missing month folder")
        << "months" << "" << "" << "" << "months/: MONTH: missing folder of pictures";
    QTest::newRow("missing face") << "face.png" << "" << "" << ""
                                  << "face.png: ANALOG/Image: missing picture";
    QTest::newRow("missing hand") << "mhand.png" << "" << "" << ""
                                  << "mhand.png: SCREEN/Analog: missing picture";
    // The same file is missing as in the first row, but with the digital clock switched off no
    // shown element needs it, so nothing is reported.
    QTest::newRow("picture of a hidden clock") << "hour/7.png" << "SCREEN" << "DigitalClock"
                                               << "No" << "";
    QTest::newRow("missing wallpaper") << "" << "SCREEN" << "Wallpaper" << "sky.png"
                                       << "sky.png: SCREEN/Wallpaper: missing picture";
    QTest::newRow("own base asked for") << "" << "SCREEN" << "OwnBase" << "Yes"
                                        << "base.png: SCREEN/OwnBase: missing picture";
    // The three rows 0, 99 and 100 fix the limit from both sides: 99 is still refused and 100 is
    // the first interval accepted.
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
    // The screen's columns are 0 to 239, so 240 is the first value out of range. The check reports
    // the value once and then each digit it moves off: the tens digit covers x 240 to 279, and the
    // units digit starts 44 px further on, at 284.
    QTest::newRow("off the right edge")
        << "" << "HOUR" << "Left" << "240"
        << "settings.cfg: HOUR/Left: 240 is off the 240 x 320 screen; write 321 to hide the element\n"
           "settings.cfg: HOUR/Left = 240: hour tens digit: 40 of its 40 px wide past the screen's "
           "right edge (x 240 to 279)\n"
           "settings.cfg: HOUR/Left = 240: hour units digit: 40 of its 40 px wide past the screen's "
           "right edge (x 284 to 323)";
    // The icons' top is counted from below the 20 px status bar: -1 puts the arrow at y 19, so its
    // 7 rows are 19 to 25 and one of them lies under the bar.
    QTest::newRow("above the top")
        << "" << "ICONS" << "Arrow1top" << "-1"
        << "settings.cfg: ICONS/Arrow1top: -1 is off the 240 x 320 screen; write 321 to hide the element\n"
           "settings.cfg: ICONS/Arrow1top = -1: arrow 1: 1 of its 7 px high under the status bar "
           "(y 19 to 25)";
    // 321 is the value that hides an element, so it is not reported although it lies outside the
    // screen.
    QTest::newRow("hidden with 321") << "" << "MONTH" << "Top" << "321" << "";
    // Rows run from 0 to 319, so 319 is the highest position still in range.
    QTest::newRow("last pixel row") << "" << "SEC" << "Top" << "319" << "";
    QTest::newRow("text too large")
        << "" << "ICONTEXT" << "TextSize" << "17"
        << "settings.cfg: ICONTEXT/TextSize: 17 is above 16, the largest text the desktop uses";
    // Pairs with the row before: 16 is accepted and 17 is the first size reported.
    QTest::newRow("largest text") << "" << "ICONTEXT" << "TextSize" << "16" << "";
    QTest::newRow("misspelt key") << "" << "SCREEN" << "Calender" << "Yes"
                                  << "settings.cfg: SCREEN/Calender: unknown key";
    QTest::newRow("unknown group") << "" << "CLOCK" << "Left" << "1"
                                   << "settings.cfg: CLOCK: unknown group";
    // Flags are compared with their case, so "yes" counts as neither on nor off and is reported.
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
        // Folders and files need different calls. The result is verified so that a picture no
        // longer present in skin 01 fails here, and not later as a puzzling difference in the
        // lines.
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    }
    if (!key.isEmpty())
        skin.set(group, key, value);
    const QStringList found = check(skin.dir());
    // Splitting an empty string gives a list with one empty string, which would not equal an empty
    // list of findings. The empty case is therefore made an empty list by hand.
    const QStringList want = expected.isEmpty() ? QStringList() : expected.split(QLatin1Char('\n'));
    QCOMPARE(found, want);
}

void TestSkinKit::wallpaperReadAsShown_data()
{
    QTest::addColumn<QSize>("size"); // empty: not a picture
    QTest::addColumn<QString>("expected");
    // Decoded whole, 3000 x 2500 would be larger than the picture cache.
    QTest::newRow("photo") << QSize(3000, 2500) << "";
    QTest::newRow("not a picture") << QSize()
                                   << "sky.jpg: SCREEN/Wallpaper: unreadable picture: .+";
}

// The skin's wallpaper is read as the desktop reads it, only as far as it
// falls on the screen.
void TestSkinKit::wallpaperReadAsShown()
{
    QFETCH(QSize, size);
    QFETCH(QString, expected);
    SkinCopy skin(QStringLiteral("01"));
    const QString path = skin.dir() + QStringLiteral("/sky.jpg");
    // A default QSize is -1 by -1 and counts as empty, which selects the branch that writes plain
    // text under a picture's name. The file closes at the end of its block, so the text is on disk
    // before the check reads it.
    if (size.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a picture") > 0);
    } else {
        // At 4 bytes a pixel, 3000 x 2500 is 30,000,000 bytes, about 29,297 KB. That is above the
        // 24,576 KB named in refusedPictureSaysWhy_data(), so the row passes only if the picture
        // is not held at its full size.
        QImage photo(size, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QVERIFY(photo.save(path));
    }
    skin.set(QStringLiteral("SCREEN"), QStringLiteral("Wallpaper"), QStringLiteral("sky.jpg"));
    const QStringList found = check(skin.dir());
    // The count is compared first, and a difference leaves the function, so found[0] below exists
    // whenever it is read.
    QCOMPARE(found.size(), expected.isEmpty() ? 0 : 1);
    // The anchors make the pattern cover the whole line, so extra words before or after it fail as
    // well.
    if (!expected.isEmpty())
        QVERIFY2(QRegularExpression(QLatin1Char('^') + expected + QLatin1Char('$')).match(found[0]).hasMatch(),
                 qPrintable(found[0]));
}

// The CRC of a PNG chunk: its type and data.
quint32 pngCrc(const QByteArray &bytes)
{
    // This is the CRC-32 that PNG uses, worked bit by bit from the low end: it starts with all
    // bits set and is inverted at the end. The speed of a table is not needed, as the data passed
    // in is compressed and small.
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        // Where char is signed, a byte of 0x80 or more would widen to a negative number and flip
        // the upper 24 bits too; the cast keeps the change to the low byte.
        crc ^= quint8(c);
        // The bracket `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so
        // the polynomial is mixed in just for the bits shifted out as 1, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid black PNG of the size, one bit a pixel, so that a very large one
// costs little to make.
QByteArray blackPng(int width, int height)
{
    // PNG stores its numbers with the highest byte first. For 20000, which is 0x4e20, the shifts
    // 24, 16, 8 and 0 give the bytes 00 00 4e 20.
    const auto big = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char(v >> (24 - 8 * i));
        return b;
    };
    // The length in front counts the data alone, while the CRC covers the type and the data. An
    // empty chunk such as IEND therefore has length 0 and still carries a CRC of its four type
    // letters.
    const auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray body = QByteArray(type) + data;
        return big(quint32(data.size())) + body + big(pngCrc(body));
    };
    const QByteArray header = big(quint32(width)) + big(quint32(height))
                              + QByteArray::fromHex("0100000000"); // 1-bit grey
    // Each row is one filter byte followed by its pixels, 8 to a byte and rounded up. A width of
    // 40 gives 1 + 5 = 6 bytes, so 62 rows take 372. For 20000 x 20000 it is 2501 bytes a row,
    // about 50 MB of zeros that compress to very little. The zeros mean no filter and black
    // pixels.
    const QByteArray rows(qsizetype(height) * (1 + (width + 7) / 8), 0);
    const QByteArray zlib = qCompress(rows).mid(4); // without Qt's length
    // The order matters: the signature, then IHDR as the first chunk, and IEND as the last.
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header) + chunk("IDAT", zlib)
           + chunk("IEND", QByteArray());
}

// The rows reach the limits one at a time. 20000 x 20000 exceeds the pixel count. The padded file
// is a small picture followed by zeros up to 67,108,865 bytes, one above the limit. 4096 x 4096
// passes both, but at 4 bytes a pixel it decodes to 65,536 KB.
void TestSkinKit::refusedPictureSaysWhy_data()
{
    QTest::addColumn<QByteArray>("content"); // of hour/7.png
    QTest::addColumn<QString>("expected");   // a pattern
    QTest::newRow("larger than a picture may be")
        << blackPng(20000, 20000)
        << "hour/7.png: MIN, HOUR: unreadable picture: PNG of 20000 x 20000 px is too large: "
           "400000000 pixels, above the 67108864 \\(8192 x 8192\\) a picture may have";
    QTest::newRow("a larger file than a picture may be")
        << blackPng(40, 62).leftJustified(64 * 1024 * 1024 + 1, '\0')
        << "hour/7.png: MIN, HOUR: unreadable picture: file of 67108865 bytes is too large: above "
           "the 67108864 \\(64 MiB\\) a picture file may have";
    QTest::newRow("larger than all the pictures kept")
        << blackPng(4096, 4096)
        << "hour/7.png: MIN, HOUR: unreadable picture: 4096 x 4096 px decoded takes 65536 KB, "
           "above the 24576 KB kept for all pictures";
    // 40 x 62 is the size of the digits in skin 01, as the cut rows of
    // picturesTheScreenCuts_data() show, so the replacement fits in their place and nothing is
    // reported.
    QTest::newRow("a digit of its own") << blackPng(40, 62) << "";
    QTest::newRow("cut short") << blackPng(40, 62).left(60)
                               << "hour/7.png: MIN, HOUR: unreadable picture: \\S.*";
    QTest::newRow("not a picture") << QByteArray("seven")
                                   << "hour/7.png: MIN, HOUR: unreadable picture: \\S.*";
}

// The check says why the desktop refuses a picture, in the decoder's words
// or with the size and the limit.
void TestSkinKit::refusedPictureSaysWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    SkinCopy skin(QStringLiteral("01"));
    QFile file(skin.dir() + QStringLiteral("/hour/7.png"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    // Closing writes out what is still buffered; otherwise the check could read a shorter file
    // than the row describes.
    file.close();
    const QStringList found = check(skin.dir());
    QCOMPARE(found.size(), expected.isEmpty() ? 0 : 1);
    if (!expected.isEmpty())
        QVERIFY2(QRegularExpression(QLatin1Char('^') + expected + QLatin1Char('$')).match(found[0]).hasMatch(),
                 qPrintable(found[0]));
}

void TestSkinKit::picturesTheScreenCuts_data()
{
    // Each row changes a copy of a shipped skin and expects exactly these
    // lines, patterns where a count depends on the pictures' ink.
    QTest::addColumn<QString>("skin");
    // A change is written as GROUP/Key=value and split by the test; several in one row are applied
    // in order, before a single check.
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expected");

    // The soft-key bar starts at y 290 and the screen ends after 319. The digit covers 290 to 351,
    // so 30 rows are under the bar and 32 are off the screen, which makes all 62.
    QTest::newRow("hour under the soft keys")
        << "01" << QStringList{"HOUR/Top=290"}
        << QStringList{"settings.cfg: HOUR/Top = 290: hour tens digit: 62 of its 62 px high under "
                       "the soft-key bar and off the screen \\(y 290 to 351\\)",
                       "settings.cfg: HOUR/Top = 290: hour units digit: 62 of its 62 px high under "
                       "the soft-key bar and off the screen \\(y 290 to 351\\)"};
    // This group's top is counted from the screen's own top edge, unlike the icons': 0 means y 0,
    // and 20 of the 22 rows fall under the bar at y 0 to 19.
    QTest::newRow("day of the week under the status bar")
        << "01" << QStringList{"DAYOFWEEK/Top=0"}
        << QStringList{"settings.cfg: DAYOFWEEK/Top = 0: day of the week: 20 of its 22 px high "
                       "under the status bar \\(y 0 to 21\\)"};
    // The units digit starts 44 px after the tens digit, at 224, and reaches 263, which is 24
    // columns past the last one, 239. The tens digit at 180 to 219 is whole and not reported.
    QTest::newRow("minute units digit cut")
        << "01" << QStringList{"MIN/Left=180"}
        << QStringList{"settings.cfg: MIN/Left = 180: minute units digit: 24 of its 40 px wide past "
                       "the screen's right edge \\(x 224 to 263\\)"};
    // The tens digit covers 200 to 239 and just fits, so only the units digit is named.
    QTest::newRow("minute units digit wholly off")
        << "01" << QStringList{"MIN/Left=200"}
        << QStringList{"settings.cfg: MIN/Left = 200: minute units digit: 40 of its 40 px wide past "
                       "the screen's right edge \\(x 244 to 283\\)"};
    // 239 is a position in range, so there is no line about the value itself, as there is for 240
    // in brokenSkinIsNamed_data(). Just the cut pictures are reported.
    QTest::newRow("minute at the last column")
        << "01" << QStringList{"MIN/Left=239"}
        << QStringList{"settings.cfg: MIN/Left = 239: minute tens digit: 39 of its 40 px wide past "
                       "the screen's right edge \\(x 239 to 278\\)",
                       "settings.cfg: MIN/Left = 239: minute units digit: 40 of its 40 px wide past "
                       "the screen's right edge \\(x 283 to 322\\)"};
    // The hands are 64 px wide and sit 8 px inside the 80 px dial, so they start at 208 and lose
    // 32 columns where the dial loses 40.
    QTest::newRow("dial half off")
        << "01" << QStringList{"ANALOG/Left=200"}
        << QStringList{"settings.cfg: ANALOG/Left = 200: dial: 40 of its 80 px wide past the "
                       "screen's right edge \\(x 200 to 279\\)",
                       "settings.cfg: ANALOG/Left = 200: clock hands: 32 of its 64 px wide past the "
                       "screen's right edge \\(x 208 to 271\\)"};
    // The dial's top is counted from below the status bar: 200 becomes y 220. The dial then ends
    // at 299, 10 rows into the bar that starts at 290, and the hands end at 291, 2 rows into it.
    QTest::newRow("dial under the soft keys")
        << "01" << QStringList{"ANALOG/Top=200"}
        << QStringList{"settings.cfg: ANALOG/Top = 200: dial: 10 of its 80 px high under the "
                       "soft-key bar \\(y 220 to 299\\)",
                       "settings.cfg: ANALOG/Top = 200: clock hands: 2 of its 64 px high under the "
                       "soft-key bar \\(y 228 to 291\\)"};
    QTest::newRow("selected icon of no size")
        << "01" << QStringList{"ICONS/IconOn=0"}
        << QStringList{"settings.cfg: ICONS/IconOn: 0 is not a size: the desktop shows the icon at "
                       "its picture's own size instead"};
    // The selected icon is larger and starts 5 px left of the set position, at 203. It ends at
    // 242, 3 columns past the edge, while the unselected icon still fits and is not reported.
    QTest::newRow("selected icon past the edge")
        << "01" << QStringList{"ICONS/Left5=208"}
        << QStringList{"settings.cfg: ICONS/Left5 = 208: selected icon 5: 3 of its 40 px wide past "
                       "the screen's right edge \\(x 203 to 242\\)"};
    // Icon 2 is drawn after icon 1, so both lines name icon 1 as the covered one: once with icon 2
    // selected and once with icon 1 selected.
    QTest::newRow("large selected icon over its neighbours")
        << "01" << QStringList{"ICONS/IconOn=50", "ICONS/Left2=60"}
        << QStringList{"settings.cfg: ICONS/Left1 = 23: icon 1: \\d+ px under the selected icon 2 drawn over it",
                       "settings.cfg: ICONS/Left1 = 23: selected icon 1: \\d+ px under the icon 2 drawn over it"};
    // The hour's units digit starts at 22 + 44 = 66 and ends at 105, so a minute that starts at 90
    // covers its last 16 columns. The pixel count is left open because it depends on which of
    // those pixels are drawn.
    QTest::newRow("minute drawn over the hour")
        << "01" << QStringList{"MIN/Left=90"}
        << QStringList{"settings.cfg: HOUR/Left = 22: hour units digit: \\d+ px under the minute "
                       "tens digit drawn over it"};
    QTest::newRow("hidden with 321") << "01" << QStringList{"MIN/Top=321"} << QStringList();
}

void TestSkinKit::picturesTheScreenCuts()
{
    QFETCH(QString, skin);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    SkinCopy copy(skin);
    for (const QString &change : changes) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\w+)/(\\w+)=(.*)$")).match(change);
        // Catches a row whose change is not in the expected form, which would otherwise write
        // empty names into the settings.
        QVERIFY(m.hasMatch());
        copy.set(m.captured(1), m.captured(2), m.captured(3));
    }
    const QStringList found = check(copy.dir());
    // The sizes are compared with QVERIFY2 so that a difference prints the lines found; it also
    // keeps found[i] within the list in the loop.
    QVERIFY2(found.size() == expected.size(), qPrintable(found.join(QLatin1Char('\n'))));
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(QRegularExpression(QLatin1Char('^') + expected[i] + QLatin1Char('$')).match(found[i]).hasMatch(),
                 qPrintable(found[i]));
}

void TestSkinKit::exitStatus()
{
    SkinCopy skin(QStringLiteral("01"));
    // Returns the exit code, or -1 when the program did not start, ran longer than a minute or
    // crashed. The callers expect 0, 1 or 2, so -1 fails in each of them. `out` is left as it was
    // when the wait fails.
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
    // The settings are reported before the pictures, although the picture was removed first. Each
    // line ends in a newline, and the output is compared byte for byte.
    QCOMPARE(out, QByteArray("settings.cfg: SCREEN/Interval: -5 is below 100 milliseconds; the "
                             "desktop ticks every 5000 instead\ndays/3.png: DAYOFWEEK: missing "
                             "picture\n"));

    // A folder that does not exist gives 2, which keeps a check that could not be made apart from
    // 1, a check that found problems.
    QCOMPARE(run(skin.dir() + QStringLiteral("/nothing"), &out), 2);
}

void TestSkinKit::textsThatDoNotFit_data()
{
    // Each row changes a copy of a shipped skin and expects these lines, each
    // a pattern whose (\d+) is the width or height the text needs; `size`
    // is the text's pixel size, to measure that need with a label of our own
    // (0: not measured), `outline` whether the text has one.
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("outline");

    // From x 180 to the screen's edge at 240 there are 60 px, the number the line must give.
    QTest::newRow("date at the screen's edge")
        << "03" << QStringList{"TEXTDATE/Left=180"}
        << QStringList{R"(settings.cfg: TEXTDATE/Left: "\d\d/\d\d/2024" runs off the screen: needs (\d+) px, 60 on the screen)"}
        << 13 << false;
    // The too large size is reported, and the text is still measured at the 22 px asked for, not
    // at the largest size of 16.
    QTest::newRow("date too large for its box")
        << "03" << QStringList{"TEXTDATE/TextSize=22"}
        << QStringList{R"(settings.cfg: TEXTDATE/TextSize: 22 is above 16, the largest text the desktop uses)",
                       R"(settings.cfg: TEXTDATE/TextSize: "\d\d/\d\d/2024" needs (\d+) px, box 100)"}
        << 22 << false;
    // The box is 100 px wide and runs from 230 to 330. A right-aligned text ends at 330, and the
    // date needs less than 90 px, so it starts beyond 240 and none of it shows.
    QTest::newRow("right-aligned date in a box off the edge")
        << "03" << QStringList{"TEXTDATE/Left=230", "TEXTDATE/Align=Right"}
        << QStringList{R"(settings.cfg: TEXTDATE/Left: "\d\d/\d\d/2024" runs off the screen: needs (\d+) px, 0 on the screen)"}
        << 13 << false;
    QTest::newRow("time at its widest, outlined")
        << "03" << QStringList{"SCREEN/ShowTime=Yes", "TEXTTIME/Left=200", "TEXTTIME/Top=100",
                               "TEXTTIME/Color2=0", "TEXTTIME/TextSize=16"}
        << QStringList{R"(settings.cfg: TEXTTIME/Left: "12:\d\dpm" runs off the screen: needs (\d+) px, 40 on the screen)"}
        << 16 << true;
    // The top is counted from below the status bar, so 260 is y 280, and 10 rows remain above the
    // soft keys at 290. The number captured is a height, which the test does not measure, hence
    // size 0.
    QTest::newRow("time below the soft keys' top")
        << "03" << QStringList{"SCREEN/ShowTime=Yes", "TEXTTIME/Left=20", "TEXTTIME/Top=260",
                               "TEXTTIME/TextSize=16"}
        << QStringList{R"(settings.cfg: TEXTTIME/Top: "12:\d\dpm" runs off the screen: needs (\d+) px high, 10 on the screen)"}
        << 0 << false;
    QTest::newRow("memory lines too large")
        << "03" << QStringList{"SYSINFO/TextSize=14"}
        << QStringList{R"(settings.cfg: SYSINFO/TextSize: "Mem: 1023.99 Mb" needs (\d+) px, box 120)",
                       R"(settings.cfg: SYSINFO/TextSize: "Swap: 1023.99 Mb" needs (\d+) px, box 120)"}
        << 14 << false;
    QTest::newRow("system information on one line")
        << "03" << QStringList{"SYSINFO/SingleLine=Yes"}
        << QStringList{R"(settings.cfg: SYSINFO/TextSize: "CPU: 9999 MHz - Mem: 1023.99 Mb \+ 1023.99 Mb" needs (\d+) px, box 215)"}
        << 12 << false;
    // The pattern's `\\n` stands for a backslash and an n: the check writes the line break inside
    // the quoted text that way, to keep each finding on one line.
    QTest::newRow("two note lines in a one-line box")
        << "03" << QStringList{"SCREEN/Notes=Yes", "NOTES/Left=10", "NOTES/Top=130", "NOTES/Lines=2",
                               "NOTES/Height=20"}
        << QStringList{R"(settings.cfg: NOTES/Height: ".+\\n.+" needs (\d+) px high, box 20)"}
        << 0 << false;
    // The counterpart of the row before: the same two lines in a box of 40 px instead of 20 give
    // no finding.
    QTest::newRow("notes that fit") << "03" << QStringList{"SCREEN/Notes=Yes", "NOTES/Left=10",
                                                           "NOTES/Top=130", "NOTES/Lines=2",
                                                           "NOTES/Height=40"}
                                    << QStringList() << 0 << false;
    QTest::newRow("date text at x 200")
        << "03" << QStringList{"TEXTDATE/Left=200"}
        << QStringList{R"(settings.cfg: TEXTDATE/Left: "\d\d/\d\d/2024" runs off the screen: needs (\d+) px, 40 on the screen)"}
        << 13 << false;
    QTest::newRow("icon text at the edge")
        << "01" << QStringList{"ICONTEXT/Left=200", "ICONTEXT/Align=Left"}
        << QStringList{R"(settings.cfg: ICONTEXT/Left: ".+" runs off the screen: needs (\d+) px, 40 on the screen)"}
        << 14 << true;
    // Icon 2 at 150 also lies on icon 4 at 146.
    QTest::newRow("track beside icons near the edge")
        << "01" << QStringList{"ICONS/Left2=150"}
        << QStringList{R"(settings.cfg: ICONS/Left2 = 150: icon 2: \d+ px under the icon 4 drawn over it)",
                       R"(settings.cfg: ICONS/Left2 = 150: icon 2: \d+ px under the selected icon 4 drawn over it)",
                       R"(settings.cfg: ICONS/Left2 = 150: selected icon 2: \d+ px under the icon 4 drawn over it)",
                       R"(settings.cfg: ICONS/Left2: ".+\.\.\." runs off the screen: needs (\d+) px, 80 on the screen)"}
        << 0 << false;
}

void TestSkinKit::textsThatDoNotFit()
{
    QFETCH(QString, skin);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    QFETCH(int, size);
    QFETCH(bool, outline);
    SkinCopy copy(skin);
    for (const QString &change : changes) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\w+)/(\\w+)=(.*)$")).match(change);
        QVERIFY(m.hasMatch());
        copy.set(m.captured(1), m.captured(2), m.captured(3));
    }
    const QStringList found = check(copy.dir());
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1Char('^') + expected[i] + QLatin1Char('$')).match(found[i]);
        QVERIFY2(m.hasMatch(), qPrintable(found[i]));
        // A row can mix lines with and without a measured width. The date at size 22 has a first
        // line without a captured number, and that line is done once its pattern has matched.
        if (size == 0 || m.lastCapturedIndex() < 1)
            continue;
        // The width a label of the element's font needs for the text quoted.
        const QString text = found[i].section(QLatin1Char('"'), 1, 1);
        // Section 1 between the quotes is the text exactly as the check measured it, so the case
        // need not know which date or time was the widest. The label must then give the same width
        // to the pixel.
        ZLabel label(text);
        label.setFontPixelSize(size);
        label.setOutline(outline, Qt::black, Qt::white);
        QCOMPARE(m.captured(1).toInt(), label.sizeHint().width());
    }
}

void TestSkinKit::newSkinPasses()
{
    QTemporaryDir work;
    // The folder itself is not created here, so the first run of `new` has to make it.
    const QString dir = work.filePath(QStringLiteral("mine"));
    const auto run = [](const QStringList &args) {
        QProcess tool;
        tool.start(Program + QStringLiteral("/lumora-skin"), args);
        if (!tool.waitForFinished(60000))
            return -1;
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    QCOMPARE(run({QStringLiteral("new"), dir}), 0);
    QCOMPARE(run({QStringLiteral("check"), dir}), 0);

    // Every key the desktop reads is there.
    const ZConfig settings(dir + QStringLiteral("/settings.cfg"), false);
    // A rule added to SkinKeys without a value in the settings of a new skin fails here, and so
    // does a key that is present but empty.
    for (const SkinKeys::Rule &rule : SkinKeys::all())
        QVERIFY2(!settings.readEntry(rule.group, rule.key).isEmpty(),
                 qPrintable(rule.group + QLatin1Char('/') + rule.key));

    // A folder with something in it is left alone.
    const QByteArray before = [&] {
        QFile file(dir + QStringLiteral("/settings.cfg"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The picture is removed as a trap: the folder is still not empty, so the second `new` must
    // refuse with 1, and a run that wrote its files anyway would bring the picture back.
    QVERIFY(QFile::remove(dir + QStringLiteral("/wallpaper.png")));
    QCOMPARE(run({QStringLiteral("new"), dir}), 1);
    QVERIFY(!QFile::exists(dir + QStringLiteral("/wallpaper.png")));
    QFile after(dir + QStringLiteral("/settings.cfg"));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

// The preview draws again after a saved change, and prints the check's problems.
void TestSkinKit::previewRedrawsOnChange()
{
    SkinCopy skin(QStringLiteral("01"));
    QTemporaryDir out;
    const QString shot = out.filePath(QStringLiteral("preview.png"));
    QProcess preview;
    // The screenshot lines and the check's lines are waited for in one stream, so both channels
    // have to arrive together.
    preview.setProcessChannelMode(QProcess::MergedChannels);
    preview.start(Program + QStringLiteral("/lumora-skin"),
                  {QStringLiteral("preview"), skin.dir(), QStringLiteral("--time"),
                   QStringLiteral("2024-03-05 09:05"), QStringLiteral("--screenshot"), shot});
    // Collects what has been read so far, so that a failed wait can show the whole conversation.
    QString said;
    // Reads what the preview says until a line matches; false after a minute.
    const auto waitFor = [&](const QString &pattern) {
        const QRegularExpression wanted(pattern);
        // Lines are used up as they are read, so the next call goes on after the line that
        // matched, and the order of the calls has to follow the program's output. Each round
        // counts as 100 ms even if output arrives sooner, so a minute is the longest wait.
        for (int waited = 0; waited < 60000; waited += 100) {
            while (preview.canReadLine()) {
                const QString line = QString::fromLocal8Bit(preview.readLine());
                said += line;
                if (wanted.match(line).hasMatch())
                    return true;
            }
            preview.waitForReadyRead(100);
        }
        return false;
    };
    QVERIFY2(waitFor(QStringLiteral("^Screenshot: ")), qPrintable(said));
    QVERIFY2(waitFor(QStringLiteral("^Check: no problems found")), qPrintable(said));
    // A wallpaper pixel far from the clock.
    const QPoint spot(200, 250);
    // Shows that the spot is not strongly red beforehand, which makes the red found later a real
    // change.
    QVERIFY(qRed(QImage(shot).pixel(spot)) < 200);

    // A new wallpaper, all red, and a fault for the check.
    QImage red(240, 320, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(skin.dir() + QStringLiteral("/red.png")));
    skin.set(QStringLiteral("SCREEN"), QStringLiteral("Wallpaper"), QStringLiteral("red.png"));
    // Written after the wallpaper, so the line about this fault can come only from a pass that had
    // both changes before it. The screenshot is announced ahead of the check's lines, as the first
    // two waits expect, so it can be read then.
    skin.set(QStringLiteral("SCREEN"), QStringLiteral("Interval"), QStringLiteral("0"));
    QVERIFY2(waitFor(QStringLiteral("SCREEN/Interval: 0 is below 100 milliseconds")), qPrintable(said));
    const QColor now = QImage(shot).pixelColor(spot);
    QVERIFY2(now.red() > 200 && now.green() < 60 && now.blue() < 60, qPrintable(said));

    // The same picture painted over in place.
    QImage blue(240, 320, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The settings stay untouched here, so the preview has to notice the change of the picture
    // file itself and must not show the old picture again.
    QVERIFY(blue.save(skin.dir() + QStringLiteral("/red.png")));
    // A drawing of the step before may still be on its way.
    bool blueShown = false;
    // Goes through the announced screenshots until one is blue, and gives up when a minute passes
    // without a new one.
    while (!blueShown && waitFor(QStringLiteral("^Screenshot: "))) {
        const QColor later = QImage(shot).pixelColor(spot);
        blueShown = later.blue() > 200 && later.red() < 60 && later.green() < 60;
    }
    QVERIFY2(blueShown, qPrintable(said));

    // On Unix this sends SIGTERM, and the program must answer it by ending normally with 0; being
    // killed by the signal would count as a crash.
    preview.terminate();
    QVERIFY(preview.waitForFinished(10000));
    QCOMPARE(preview.exitStatus(), QProcess::NormalExit);
    QCOMPARE(preview.exitCode(), 0);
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
    // Looked at before anything else could write there: the sheet's desktop must keep its files
    // under its own root and put the former root back.
    QVERIFY(QDir(root.path()).isEmpty());

    const QImage sheet(options.output);
    QVERIFY(!sheet.isNull());
    const QRgb background = sheet.pixel(0, 0);
    // The frames: the first row below the title that is not all background,
    // and along it, the runs of the phone's width.
    int frameTop = -1;
    // Just the right half is searched, so a title that stays in the left half is not taken for a
    // frame.
    for (int y = 0; y < sheet.height() && frameTop < 0; ++y) {
        for (int x = sheet.width() / 2; x < sheet.width() && frameTop < 0; ++x)
            frameTop = sheet.pixel(x, y) != background ? y : -1;
    }
    QVERIFY(frameTop > 0);
    QList<int> frameLefts;
    // `run` counts pixels in a row that differ from the background. It reaches 240 once in a
    // frame, at its last column: a frame starting at 20 gets there at 259, and 259 - 239 gives 20.
    // Shorter runs are ignored, so the frames need background between them.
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
    // The last digits of the hours 00, 09, 12 and 23, in the order of the moments asked for.
    const char *units[] = {"0", "9", "2", "3"};
    int frameHeight = 0;
    // Goes down the first frame's left column to the background below it; the height then serves
    // for the four frames.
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
                // Pixels that are not fully opaque are mixed with the wallpaper and have no fixed
                // colour to compare. The opaque ones must match exactly, so the sheet has to show
                // the screen unscaled.
                if (qAlpha(want) != 255)
                    continue;
                QCOMPARE(QColor(sheet.pixel(origin + QPoint(x, y))), QColor(want));
                ++compared;
            }
        }
        // Keeps a digit that is missing or almost wholly transparent from passing with next to
        // nothing compared.
        QVERIFY(compared > 100);

        // A label under every frame.
        int ink = 0;
        // Counts light pixels in the 30 rows under the frame; the label is told from the
        // background by being lighter than grey 160.
        for (int y = frameTop + frameHeight; y < frameTop + frameHeight + 30; ++y) {
            for (int x = frameLefts[frame]; x < frameLefts[frame] + 240; ++x)
                ink += qGray(sheet.pixel(x, y)) > 160;
        }
        QVERIFY2(ink > 50, qPrintable(QStringLiteral("frame %1 has no label").arg(frame)));
    }
    PhoneRoot::setRoot(QString());
}

// Each refused row has one bad argument beside a good one, so the refusal can be put down to it. A
// one-digit hour, seconds, and a space or a T before the time are accepted; 29 February 2024
// exists and the 30th does not; commas with nothing between them do not make a moment.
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
    // When the times are refused the bars are not parsed, so the message from the first failure
    // stays in `error`.
    const bool parsed = SkinSheet::parseMoments(times, &error) && SkinSheet::parseBars(bars, &error);
    QCOMPARE(parsed, valid);
    // A message must be there exactly when something was refused, so accepted arguments must leave
    // it empty.
    QCOMPARE(error.isEmpty(), valid);
}

// Written out in place of QTest's own main macros because the check and the sheet take a
// ZApplication, which has to exist before the first case runs and outlive the last.
int main(int argc, char **argv)
{
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    TestSkinKit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_skinkit.moc"
