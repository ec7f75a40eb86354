/*
 * Checks what the desktop shows: clock, date and notes texts, system information lines, the timed
 * change of wallpaper, clock hands, skin clocks and the composed wallpaper. A typical case builds
 * a DisplayFixture, writes settings and pictures under its folders, runs one display part as a
 * clock tick or a reload would, and then reads label texts, widget positions or background pixels.
 * The parts meet through the fixture's layout, clock and wallpaper state, and through hooks that
 * the cases replace with counters or recorders. Tests of skipped work compare pixmap cache keys
 * and need input files that are not freshly written.
 */
#include "DisplayFixture.h"
#include "GifWriter.h"
#include "SettledFiles.h"
#include "TestPictures.h"

#include "display/ClockHands.h"
#include "display/ClockText.h"
#include "display/SkinClock.h"
#include "display/SystemInfoLines.h"
#include "display/WallChanger.h"
#include "display/Wallpaper.h"
#include "platform/files/PictureFile.h"

#include <QMovie>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_Display : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Clock, date and notes texts.
    void timeText_data();
    void timeText();
    void dateText_data();
    void dateText();
    void showClockUsesSystemFormats_data();
    void showClockUsesSystemFormats();
    void notesRotation_data();
    void notesRotation();
    void showClockWatchesThemeAndWallpaper();
    void wallChangerInterval();
    void wallChangerLongInterval_data();
    void wallChangerLongInterval();

    // System information.
    void formatSize_data();
    void formatSize();
    void meminfoValue_data();
    void meminfoValue();
    void systemInfoLines_data();
    void systemInfoLines();
    void systemInfoSkipsFifos();

    // Wall changer.
    void wallChangerSteps_data();
    void wallChangerSteps();
    void wallChangerLeavesWallAlone_data();
    void wallChangerLeavesWallAlone();

    // Hands and skin clocks.
    void handAngles_data();
    void handAngles();
    void handsCentredOnFace();
    void handsNotRedrawnWhenNothingMoved();
    void digitSkinAt0905();
    void skinEditsSeenWithinTheMinute();
    void calendarOn3May();
    void binarySkinWithoutSeconds();
    void binarySkinInterval_data();
    void binarySkinInterval();

    // Wallpaper.
    void baseOnlyWhileBarShown();
    void facePositionBarDown_data();
    void facePositionBarDown();
    void wallChangerModePicture();
    void animationShownAndHidden();
    void refusedWallpaperShowsTheTheme_data();
    void refusedWallpaperShowsTheTheme();
    void largeAnimationPlays_data();
    void largeAnimationPlays();
    void skinWithoutLayers();
    void layersInPlaceOverSmallWallpaper_data();
    void layersInPlaceOverSmallWallpaper();
    void recomposesOnlyOnChange();
    void picturesReadWhateverTheirName_data();
    void picturesReadWhateverTheirName();

private:
    // Pictures written once, before the case: a file changed in the last few
    // seconds never counts as unchanged, so the skip paths need older ones
    // (see SettledFiles).
    QTemporaryDir m_old;
    QString oldPicture(const QString &name) const { return m_old.filePath(name); }
    // Puts a symbolic link to an old picture at the given place, so that it is read there while
    // its age stays that of the target. Whatever is there goes first, because QFile::link does not
    // replace an existing file.
    static void link(const QString &target, const QString &at)
    {
        QDir().mkpath(QFileInfo(at).absolutePath());
        QFile::remove(at);
        // A failing QVERIFY returns from this helper alone: the case is marked as failed but runs
        // on.
        QVERIFY(QFile::link(target, at));
    }
};

// Runs once before the other slots, so these files are older than anything a case writes itself.
// The wallpaper has 370 rows, more than the 320 of the screen.
void tst_Display::initTestCase()
{
    TestFiles::writePicture(oldPicture("hhand.png"), {5, 41}, Qt::transparent, Qt::red);
    TestFiles::writePicture(oldPicture("mhand.png"), {5, 61}, Qt::transparent, Qt::blue);
    TestFiles::writePicture(oldPicture("wp.png"), {240, 370}, Qt::blue);
    TestFiles::writePicture(oldPicture("face.png"), {40, 40}, Qt::green);
}

// ---- Clock texts ----------------------------------------------------------

void tst_Display::timeText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    // In the 12-hour form hour 0 turns into 12 and the hour has no leading zero: 0:05 gives
    // 12:05am and 13:07 gives 1:07pm. The 24-hour form keeps two digits. Seconds are dropped, not
    // rounded, so 7:04:59 stays 07:04.
    QTest::newRow("midnight+5 12h") << QTime(0, 5) << 0 << "12:05am";
    QTest::newRow("noon 12h") << QTime(12, 0) << 0 << "12:00pm";
    QTest::newRow("13:07 12h") << QTime(13, 7) << 0 << "1:07pm";
    QTest::newRow("9:30 12h") << QTime(9, 30) << 0 << "9:30am";
    QTest::newRow("23:59 12h") << QTime(23, 59) << 0 << "11:59pm";
    QTest::newRow("07:04:59 24h") << QTime(7, 4, 59) << 1 << "07:04";
    QTest::newRow("00:00 24h") << QTime(0, 0) << 1 << "00:00";
    // A value other than 0 and 1 must still give a time, here the 24-hour one.
    QTest::newRow("other format is 24h") << QTime(18, 30) << 5 << "18:30";
}

void tst_Display::timeText()
{
    QFETCH(QTime, time);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(ClockText::timeText(time, format), expected);
}

void tst_Display::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("m/d/y") << QDate(2008, 5, 9) << 0 << "05/09/2008";
    QTest::newRow("y/m/d") << QDate(2008, 5, 9) << 1 << "2008/05/09";
    QTest::newRow("d/m/y") << QDate(2008, 5, 9) << 2 << "09/05/2008";
    QTest::newRow("two-digit values") << QDate(2010, 11, 23) << 2 << "23/11/2010";
    // A format outside 0 to 2 is not refused: the month alone is shown, with its two digits.
    QTest::newRow("unknown format: month only") << QDate(2008, 5, 9) << 3 << "05";
    QTest::newRow("negative format: month only") << QDate(2008, 12, 9) << -1 << "12";
}

void tst_Display::dateText()
{
    QFETCH(QDate, date);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(ClockText::dateText(date, format), expected);
}

void tst_Display::showClockUsesSystemFormats_data()
{
    QTest::addColumn<QByteArray>("systemFile");
    QTest::addColumn<QString>("language"); // the language file's name
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    // An empty systemFile means that the file is not written at all, so this row covers a phone
    // without one.
    QTest::newRow("missing file: defaults") << QByteArray() << "en-us" << "1:07pm" << "05/09/2008";
    QTest::newRow("24h, d/m/y")
        << QByteArray("[SYS_SYSTEM_SET]\nTimeFormat = 1\nDateFormat = 2\n") << "en-us" << "13:07"
        << "09/05/2008";
    QTest::newRow("12h, y/m/d")
        << QByteArray("[SYS_SYSTEM_SET]\nTimeFormat = 0\nDateFormat = 1\n") << "en-us" << "1:07pm"
        << "2008/05/09";
    // DateFormat is left out here, so the language chooses the order; in the next row the file
    // gives one, and it wins over the language.
    QTest::newRow("Spanish writes the day first")
        << QByteArray("[SYS_SYSTEM_SET]\nTimeFormat = 1\n") << "es-es" << "13:07" << "09/05/2008";
    QTest::newRow("Spanish, month first chosen")
        << QByteArray("[SYS_SYSTEM_SET]\nDateFormat = 0\n") << "es-es" << "1:07pm" << "05/09/2008";
    QTest::newRow("a language no locale has") << QByteArray() << "xx" << "1:07pm" << "05/09/2008";
}

void tst_Display::showClockUsesSystemFormats()
{
    QFETCH(QByteArray, systemFile);
    QFETCH(QString, language);
    QFETCH(QString, time);
    QFETCH(QString, date);
    DisplayFixture f;
    if (!systemFile.isEmpty())
        f.writePhone(PhonePath::System, systemFile);
    // The row gives just the file name; the folder is the source tree's own, so the shipped
    // language files are what is tested.
    f.context.language = Language(QStringLiteral(LUMORA_SOURCE_DIR "/data/languages/") + language);
    ClockText text(f.context, f.widgets, f.layout, f.clockState, {});
    text.showClock();
    QCOMPARE(f.widgets.timeLabel->text(), time);
    QCOMPARE(f.widgets.dateLabel->text(), date);
}

void tst_Display::notesRotation_data()
{
    QTest::addColumn<QByteArray>("notepad");
    QTest::addColumn<QStringList>("shown"); // notes text after each tick
    QTest::addColumn<QByteArray>("later");  // the notepad after the first tick, if not null
    const QByteArray three = "[NOTES]\nCount = 3\nNote1flag = Yes\nNote1text = one\n"
                             "Note2flag = No\nNote2text = two\nNote3flag = Yes\nNote3text = three\n";
    // Note 2 is off, so the ticks go from 1 to 3 and then wrap round to 1.
    QTest::newRow("Yes/No/Yes") << three << QStringList{"one", "three", "one", "three"}
                                << QByteArray();
    QByteArray edited = three;
    edited.replace("Note2flag = No", "Note2flag = Yes");
    // The first tick shows note 1 from the old file. The second must read the new flags and stop
    // at note 2 instead of passing on to note 3.
    QTest::newRow("flag changed between ticks") << three << QStringList{"one", "two", "three"}
                                                << edited;
    QByteArray many = "[NOTES]\nCount = 60000\n";
    for (int n = 1; n < 60000; ++n)
        many += "Note" + QByteArray::number(n) + "flag = No\nNote" + QByteArray::number(n)
                + "text = t\n";
    many += "Note60000flag = Yes\nNote60000text = last\n";
    // The first tick has to pass 59,999 notes that are off, and the second has to come all the way
    // round to the same note.
    QTest::newRow("60,000 notes, the last shown")
        << many << QStringList{"last", "last"} << QByteArray();
    // A note without a flag counts as shown, and one without a text shows empty. Note 1 is off, so
    // the ticks give note 2 (b), note 3 (empty) and then, past note 4 which is off, notes 5 and 6
    // (both empty).
    QTest::newRow("Count far beyond the notes")
        << QByteArray("[NOTES]\nCount = 2000000000\nNote1flag = No\nNote2text = b\nNote4flag = No\n")
        << QStringList{"b", "", "", ""} << QByteArray();
    QTest::newRow("a flag named with a leading zero is another key")
        << QByteArray("[NOTES]\nCount = 2\nNote01flag = No\nNote1text = a\nNote2text = b\n")
        << QStringList{"a", "b", "a"} << QByteArray();
    // The group appears twice, and the later Yes replaces the earlier No of note 1. Note 2 stays
    // off, so note 1 follows itself.
    QTest::newRow("a flag given twice reads as the last")
        << QByteArray("[NOTES]\nCount = 2\nNote1flag = No\nNote1text = a\nNote2flag = No\n"
                      "[NOTES]\nNote1flag = Yes\n")
        << QStringList{"a", "a"} << QByteArray();
    QTest::newRow("flag missing means shown")
        << QByteArray("[NOTES]\nCount = 2\nNote1text = a\nNote2text = b\n")
        << QStringList{"a", "b", "a"} << QByteArray();
    // When there are notes but none may be shown, the label is emptied; in the next two rows there
    // is nothing to rotate and the label is left alone.
    QTest::newRow("all No")
        << QByteArray("[NOTES]\nCount = 2\nNote1flag = No\nNote1text = a\nNote2flag = No\n")
        << QStringList{"", ""} << QByteArray();
    QTest::newRow("Count 0 keeps the text") << QByteArray("[NOTES]\nCount = 0\n")
                                            << QStringList{"before", "before"} << QByteArray();
    QTest::newRow("no notepad keeps the text")
        << QByteArray() << QStringList{"before"} << QByteArray();
    QTest::newRow("negative Count empties")
        << QByteArray("[NOTES]\nCount = -1\nNote1text = a\n") << QStringList{""} << QByteArray();
}

// One showClock() call is one tick. The fixture's clock is not moved between them, so the notes
// advance by calls and not by time.
void tst_Display::notesRotation()
{
    QFETCH(QByteArray, notepad);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, later);
    DisplayFixture f;
    if (!notepad.isEmpty())
        f.writePhone(PhonePath::Notepad, notepad);
    f.layout.notesFlag = Flag::Yes;
    // A marker text: it tells a label left untouched from one that was emptied.
    f.widgets.notesLabel->setText(QStringLiteral("before"));
    ClockText text(f.context, f.widgets, f.layout, f.clockState, {});
    QStringList seen;
    for (int i = 0; i < shown.size(); ++i) {
        // The rewrite falls between the first and the second tick; a null array means that the
        // notepad stays as it is.
        if (i == 1 && !later.isNull())
            f.writePhone(PhonePath::Notepad, later);
        text.showClock();
        seen << f.widgets.notesLabel->text();
    }
    QCOMPARE(seen, shown);
}

// The hooks just write down their names, so the order of the calls is compared as well as which of
// them were made.
void tst_Display::showClockWatchesThemeAndWallpaper()
{
    DisplayFixture f;
    QStringList calls;
    ClockText::Hooks hooks;
    hooks.recargarMenu = [&] { calls << "RecargarMenu"; };
    hooks.recargar = [&] { calls << "Recargar"; };
    hooks.analogClock = [&] { calls << "AnalogClock"; };
    hooks.checkAvion = [&] { calls << "CheckAvion"; };
    hooks.checkBT = [&] { calls << "CheckBT"; };
    ClockText text(f.context, f.widgets, f.layout, f.clockState, hooks);

    // Phone and layout name the same wallpaper, and the fixture's theme file names the current
    // folder, so the first tick finds nothing new and runs just the two checks.
    SimulatedPhone::setState(SimulatedPhone::State::ThemeWallpaper, "/usr/theme/T/wp.png");
    f.layout.themeWallpaper = "/usr/theme/T/wp.png";
    text.showClock();
    QCOMPARE(calls, (QStringList{"CheckAvion", "CheckBT"}));

    // New theme folder and new theme wallpaper, analogue clock on.
    calls.clear();
    f.writePhone(PhonePath::Theme, "[THEME_GROUP_LOG]\nCurrentSkin = /usr/theme/U\n");
    SimulatedPhone::setState(SimulatedPhone::State::ThemeWallpaper, "/usr/theme/U/wp.png");
    f.layout.analogClockOn = 1;
    text.showClock();
    // No settings file was written, so the mode counts as Default and the new wallpaper brings
    // Recargar. The hands come after it, since putting the background back would wipe them out.
    QCOMPARE(calls,
             (QStringList{"RecargarMenu", "Recargar", "AnalogClock", "CheckAvion", "CheckBT"}));

    // Outside "Default" mode a new theme wallpaper needs no redraw.
    calls.clear();
    // The recording hooks take nothing over, so the test enters the new folder itself; that leaves
    // the wallpaper as the one thing that could ask for a redraw.
    f.context.currentSkin = "/usr/theme/U";
    f.layout.analogClockOn = 0;
    f.setSettings("Walltype = Animate\n");
    text.showClock();
    QCOMPARE(calls, (QStringList{"CheckAvion", "CheckBT"}));
}

void tst_Display::wallChangerInterval()
{
    const QDateTime start(QDate(2008, 5, 9), QTime(10, 0));
    DisplayFixture f(start);
    f.setSettings("Walltype = Wallchanger\nWallinterval = 1\n");
    // The first interval is counted from this moment.
    f.clockState.start(start);
    int steps = 0;
    ClockText::Hooks hooks;
    hooks.walltimertick = [&] { ++steps; };
    ClockText text(f.context, f.widgets, f.layout, f.clockState, hooks);

    // Pairs of seconds since the start and steps expected so far. The interval of 60 s starts anew
    // at the tick that stepped, not at whole minutes: after the step at 125, 180 is too early (55
    // s) and 185 is due (60 s).
    const QList<QPair<int, int>> ticks{{59, 0}, {60, 1}, {115, 1}, {125, 2}, {180, 2}, {185, 3}};
    for (const auto &[secs, expected] : ticks) {
        f.clock.set(start.addSecs(secs));
        text.showClock();
        QCOMPARE(f.layout.wallChangerOn, 1);
        QVERIFY2(steps == expected, qPrintable(QStringLiteral("at %1 s").arg(secs)));
    }

    // Another mode switches the changer off.
    f.setSettings("Walltype = Default\nWallinterval = 1\n");
    // This is 415 seconds after the last step, far more than the interval, so a changer that was
    // still running would step here.
    f.clock.set(start.addSecs(600));
    text.showClock();
    QCOMPARE(f.layout.wallChangerOn, 0);
    QCOMPARE(steps, 3);
}

// Intervals whose seconds do not fit an int: the changer waits the whole of them.
void tst_Display::wallChangerLongInterval_data()
{
    QTest::addColumn<int>("minutes");
    // 35791394 x 60 is 2147483640, seven below the largest 32-bit int, and one minute more gives
    // 2147483700. The largest value times 60 would wrap to -60 in 32 bits, and a negative interval
    // would make a step due at once.
    QTest::newRow("seconds just fit") << 35791394;
    QTest::newRow("seconds just past an int") << 35791395;
    QTest::newRow("largest") << 2147483647;
}

void tst_Display::wallChangerLongInterval()
{
    QFETCH(int, minutes);
    const QDateTime start(QDate(2008, 5, 9), QTime(10, 0));
    DisplayFixture f(start);
    f.setSettings(QStringLiteral("Walltype = Wallchanger\nWallinterval = %1\n").arg(minutes).toUtf8());
    f.clockState.start(start);
    int steps = 0;
    ClockText::Hooks hooks;
    hooks.walltimertick = [&] { ++steps; };
    ClockText text(f.context, f.widgets, f.layout, f.clockState, hooks);
    // Widened before the multiplication, so that the test's own product does not overflow.
    const qint64 interval = qint64(minutes) * 60;
    // An interval cut short would show as an early step, so the probes are the first tick, a day
    // later and the last second before the step is due.
    for (const qint64 secs : {qint64(5), qint64(86400), interval - 1}) {
        f.clock.set(start.addSecs(secs));
        text.showClock();
        QVERIFY2(steps == 0, qPrintable(QStringLiteral("at %1 s").arg(secs)));
    }
    f.clock.set(start.addSecs(interval));
    text.showClock();
    QCOMPARE(steps, 1);
}

// ---- System information ---------------------------------------------------

void tst_Display::formatSize_data()
{
    QTest::addColumn<QString>("kilobytes");
    QTest::addColumn<QString>("expected");
    // The unit follows the number of kilobytes: Kb below 1024, Mb below 1048576 and Gb from there
    // on. The value is divided to match and shown with at most two decimals and no trailing zeros,
    // so 1572864 / 1048576 gives 1.5.
    QTest::newRow("1024") << "1024" << "1 Mb";
    QTest::newRow("1500") << "1500" << "1.46 Mb";
    // 100000 / 1024 is 97.65625, and the digits past the second decimal are cut, not rounded to
    // 97.66. The 9-digit row shows the same: 117.7376 becomes 117.73.
    QTest::newRow("100000") << "100000" << "97.65 Mb";
    // 1048575 / 1024 is 1023.999, which shows as 1024, yet the unit stays Mb because it goes by
    // the kilobytes and not by the text shown.
    QTest::newRow("1048575 rounds up") << "1048575" << "1024 Mb";
    QTest::newRow("1048576") << "1048576" << "1 Gb";
    QTest::newRow("1572864") << "1572864" << "1.5 Gb";
    QTest::newRow("under 1024") << "1023" << "1023 Kb";
    QTest::newRow("zero") << "0" << "0 Kb";
    QTest::newRow("not a number") << "12ab" << "0 Kb";
    QTest::newRow("9 digits") << "123456789" << "117.73 Gb";
}

void tst_Display::formatSize()
{
    QFETCH(QString, kilobytes);
    QFETCH(QString, expected);
    QCOMPARE(SystemInfoLines::formatSize(kilobytes), expected);
}

void tst_Display::meminfoValue_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("expected");
    // The number is found whether spaces or a tab stand before it and with or without a unit after
    // it, and long numbers are not cut at a column width. Text in its place, or an empty line,
    // gives 0.
    QTest::newRow("usual") << QByteArray("MemFree:           12340 kB\n") << qint64(12340);
    QTest::newRow("8 digits") << QByteArray("MemFree:        12345678 kB") << qint64(12345678);
    QTest::newRow("9 digits read whole") << QByteArray("MemFree:       123456789 kB") << qint64(123456789);
    QTest::newRow("tab separated") << QByteArray("Buffers:\t  4096 kB") << qint64(4096);
    QTest::newRow("no unit") << QByteArray("HugePages_Total:       7") << qint64(7);
    QTest::newRow("no number") << QByteArray("MemFree: lots kB") << qint64(0);
    QTest::newRow("empty") << QByteArray("") << qint64(0);
}

void tst_Display::meminfoValue()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, expected);
    QCOMPARE(SystemInfoLines::meminfoValue(line), expected);
}

void tst_Display::systemInfoLines_data()
{
    QTest::addColumn<bool>("meminfo");
    QTest::addColumn<QString>("showText");
    QTest::addColumn<QString>("singleLine");
    QTest::addColumn<int>("swapKb");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("captions") << true << "Yes" << "No" << 1048576
                              << QStringList{"CPU: 399 MHz", "Mem: 1.46 Mb", "Swap: 1 Gb"};
    QTest::newRow("bare values") << true << "No" << "No" << 1048576
                                 << QStringList{"399 MHz", "1.46 Mb", "1 Gb"};
    // The first label takes all three values and has captions even though showText is No. The
    // other two labels are still filled, and those do follow showText.
    QTest::newRow("single line keeps its captions")
        << true << "No" << "Yes" << 1048576
        << QStringList{"CPU: 399 MHz - Mem: 1.46 Mb + 1 Gb", "1.46 Mb", "1 Gb"};
    QTest::newRow("9-digit swap read whole")
        << true << "Yes" << "No" << 123456789
        << QStringList{"CPU: 399 MHz", "Mem: 1.46 Mb", "Swap: 117.73 Gb"};
    QTest::newRow("meminfo missing") << false << "Yes" << "No" << 0
                                     << QStringList{"CPU: 399 MHz", "Mem: 0 Kb", "Swap: 0 Kb"};
}

void tst_Display::systemInfoLines()
{
    QFETCH(bool, meminfo);
    QFETCH(QString, showText);
    QFETCH(QString, singleLine);
    QFETCH(int, swapKb);
    QFETCH(QStringList, lines);
    DisplayFixture f;
    // Only the first line may reach the label.
    f.writePhone("/sys/mpm/op", "399 MHz\nsecond line\n");
    if (meminfo) {
        // Only lines 2, 4 and 13 count, whatever their names.
        QByteArray report;
        for (int n = 1; n <= 15; ++n) {
            // The filler 77777 would spoil the expected sums if a wrong line were read.
            const int value = n == 2 ? 1000 : n == 4 ? 500 : n == 13 ? swapKb : 77777;
            report += QStringLiteral("Line%1:   %2 kB\n").arg(n).arg(value).toLatin1();
        }
        f.writePhone("/proc/meminfo", report);
    }
    f.layout.sysInfoShowText = showText;
    f.layout.sysInfoSingleLine = singleLine;
    SystemInfoLines(f.widgets, f.layout).refresh();
    QStringList shown;
    for (ZLabel *label : f.widgets.sysInfoLabels)
        shown << label->text();
    QCOMPARE(shown, lines);
}

// FIFOs in place of the kernel's files (no writer, or one that never writes)
// must not stop the tick: they read as missing.
void tst_Display::systemInfoSkipsFifos()
{
    DisplayFixture f;
    for (const QString &phonePath : {QStringLiteral("/proc/meminfo"), QStringLiteral("/sys/mpm/op")}) {
        const QString path = PhoneRoot::path(phonePath);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // Opening a FIFO for reading normally blocks until somebody opens it for writing. Nobody
        // does so for meminfo, so a plain open would hang the refresh there.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // The second one has a writer, so a blocking read would wait for data.
    const int writer = ::open(
        QFile::encodeName(PhoneRoot::path(QStringLiteral("/sys/mpm/op"))).constData(), O_RDWR);
    // On Linux O_RDWR opens a FIFO at once, as the process then holds both ends; O_WRONLY would
    // have made the test itself wait for a reader.
    QVERIFY(writer >= 0);
    f.layout.sysInfoShowText = QStringLiteral("Yes");
    f.layout.sysInfoSingleLine = QStringLiteral("No");
    SystemInfoLines(f.widgets, f.layout).refresh();
    QStringList shown;
    for (ZLabel *label : f.widgets.sysInfoLabels)
        shown << label->text();
    ::close(writer);
    // Compared after the close, because a failing QCOMPARE returns from the method and would leave
    // the descriptor open.
    QCOMPARE(shown, (QStringList{"CPU: ", "Mem: 0 Kb", "Swap: 0 Kb"}));
}

// ---- Wall changer ---------------------------------------------------------

void tst_Display::wallChangerSteps_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("steps"); // AM/Wall after each step
    const QString dir = "/mmc/mmca1/Images/";
    // b.JPG counts as a picture despite its capitals, and A.png comes before it. After the last
    // picture the changer goes back to the first.
    QTest::newRow("case-blind order, c.txt skipped")
        << QStringList{"b.JPG", "A.png", "c.txt"} << QString()
        << QStringList{dir + "A.png", dir + "b.JPG", dir + "A.png"};
    // The slash makes sub.png a folder, which is passed over in spite of its suffix. The hidden
    // picture sorts before A.bmp, so the step from A.bmp wraps round to it.
    QTest::newRow("hidden pictures take part")
        << QStringList{".secret.gif", "A.bmp", "sub.png/"} << dir + "A.bmp"
        << QStringList{dir + ".secret.gif", dir + "A.bmp"};
    QTest::newRow("deleted current starts at the first")
        << QStringList{"x.png", "y.png"} << dir + "gone.png"
        << QStringList{dir + "x.png", dir + "y.png"};
    QTest::newRow("current compared with case")
        << QStringList{"x.png", "y.png"} << dir + "Y.png" << QStringList{dir + "x.png"};
    // The stored wall must read back as written, line break included.
    QTest::newRow("a name with a line break")
        << QStringList{"a.png", "b.png", "c\n.png", "d.png", "e.png"} << QString()
        << QStringList{dir + "a.png", dir + "b.png", dir + "c\n.png", dir + "d.png",
                       dir + "e.png", dir + "a.png"};
    // A folder without pictures still makes a full step: the wall is cleared and both hooks are
    // called.
    QTest::newRow("no pictures empties the wall")
        << QStringList{"notes.txt", "noext"} << dir + "x.png" << QStringList{QString()};
}

void tst_Display::wallChangerSteps()
{
    QFETCH(QStringList, files);
    QFETCH(QString, current);
    QFETCH(QStringList, steps);
    DisplayFixture f;
    // A trailing slash in a row asks for a folder. The files hold a single letter and no picture
    // data, so the changer has to choose by name.
    for (const QString &name : files) {
        if (name.endsWith('/'))
            QDir().mkpath(PhoneRoot::path("/mmc/mmca1/Images/" + name));
        else
            f.writePhone("/mmc/mmca1/Images/" + name, "x");
    }
    // The changer gets the layout but not this value, so finding 44 in barTop at the end shows
    // that it read the settings back into the layout.
    f.setSettings(("Wall = " + current + "\nTop = 44\n").toUtf8());
    f.layout.analogClockOn = 1;
    int reloads = 0;
    int hands = 0;
    WallChanger changer(f.layout, {[&] { ++reloads; }, [&] { ++hands; }});
    QStringList seen;
    // A step finds its place from the Wall that the step before has stored. A name that did not
    // read back whole would match no file, and the changer would start over at a.png instead of
    // going on to d.png.
    for (int i = 0; i < steps.size(); ++i) {
        changer.step();
        seen << f.setting("Wall");
    }
    QCOMPARE(seen, steps);
    // With the analogue clock on, a step has to bring one reload and one drawing of the hands.
    QCOMPARE(reloads, int(steps.size()));
    QCOMPARE(hands, int(steps.size()));
    QCOMPARE(f.layout.barTop, 44);
}

void tst_Display::wallChangerLeavesWallAlone_data()
{
    QTest::addColumn<QByteArray>("wallpath");
    // A folder that is switched off or cannot be listed is not the same as one without pictures,
    // which clears the wall: here the stored wall stays and nothing is reloaded.
    QTest::newRow("switched off") << QByteArray("No");
    QTest::newRow("missing folder") << QByteArray("/mmc/nowhere");
    QTest::newRow("a file, not a folder") << QByteArray("/mmc/mmca1/Images/A.png");
}

void tst_Display::wallChangerLeavesWallAlone()
{
    QFETCH(QByteArray, wallpath);
    DisplayFixture f;
    // This picture lies in the folder used when no Wallpath is given, so a changer that ignored
    // the setting would find it and overwrite Wall.
    f.writePhone("/mmc/mmca1/Images/A.png", "x");
    f.setSettings("Wallpath = " + wallpath + "\nWall = /keep.png\n");
    int reloads = 0;
    WallChanger changer(f.layout, {[&] { ++reloads; }, {}});
    changer.step();
    QCOMPARE(f.setting("Wall"), QStringLiteral("/keep.png"));
    QCOMPARE(reloads, 0);
}

// ---- Hands and skin clocks ------------------------------------------------

void tst_Display::handAngles_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    // The hour hand turns 30 degrees an hour and half a degree a minute, cut to a whole number:
    // 21:47 gives 9 x 30 + 47 / 2 = 270 + 23 = 293. The minute hand turns 6 degrees a minute: 47 x
    // 6 = 282.
    QTest::newRow("21:47") << QTime(21, 47) << 293 << 282;
    // Hour 12 is not reduced to 0, so the angle passes the full circle: 360 + 15 = 375, which
    // points the same way as 15.
    QTest::newRow("12:30") << QTime(12, 30) << 375 << 180;
    QTest::newRow("00:00") << QTime(0, 0) << 0 << 0;
    QTest::newRow("03:00") << QTime(3, 0) << 90 << 0;
    QTest::newRow("13:59") << QTime(13, 59) << 59 << 354;
}

void tst_Display::handAngles()
{
    QFETCH(QTime, time);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QCOMPARE(ClockHands::hourAngle(time), hour);
    QCOMPARE(ClockHands::minuteAngle(time), minute);
}

// Hands are narrow bars whose top half is coloured: the coloured end points
// where the hand points.
void tst_Display::handsCentredOnFace()
{
    DisplayFixture f(QDateTime(QDate(2008, 5, 9), QTime(15, 0)));
    f.setSettings("Walltype = Default\n");
    // Turned about their middles, hands of 41 and 61 pixels reach about 20 and 30 pixels from the
    // centre. The probes below, 12 and 25 pixels out, therefore fall on the coloured halves and
    // clear of the other hand.
    TestFiles::writePicture(f.appDir() + "hhand.png", {5, 41}, Qt::transparent, Qt::red);
    TestFiles::writePicture(f.appDir() + "mhand.png", {5, 61}, Qt::transparent, Qt::blue);
    QPixmap wall(240, 320);
    wall.fill(Qt::white);
    // ClockHands takes the clean wallpaper and the place of the face from this state. It is filled
    // by hand here, so the case needs no Wallpaper object.
    f.wallpaper.wallPixmap = wall;
    f.wallpaper.analogFaceRect = QRect(100, 150, 60, 60); // centre (130, 180)
    ClockHands(f.context, f.widgets, f.wallpaper).paint();

    // 15:00: hour hand to the right, minute hand up.
    QCOMPARE(f.backgroundAt(130 + 12, 180), QColor(Qt::red));
    // The tail of a hand is transparent and lets the wallpaper through; a hand turned the wrong
    // way round would colour this pixel.
    QCOMPARE(f.backgroundAt(130 - 12, 180), QColor(Qt::white));
    QCOMPARE(f.backgroundAt(130, 180 - 25), QColor(Qt::blue));
    QCOMPARE(f.backgroundAt(130, 180 + 25), QColor(Qt::white));
    // The clean wallpaper is left as it was.
    QCOMPARE(f.wallpaper.wallPixmap.toImage().pixelColor(130 + 12, 180), QColor(Qt::white));
}

void tst_Display::handsNotRedrawnWhenNothingMoved()
{
    DisplayFixture f(QDateTime(QDate(2008, 5, 9), QTime(15, 0, 5)));
    link(oldPicture("hhand.png"), f.appDir() + "hhand.png");
    link(oldPicture("mhand.png"), f.appDir() + "mhand.png");
    const SettledFiles settled;
    QPixmap wall(240, 320);
    wall.fill(Qt::white);
    f.wallpaper.wallPixmap = wall;
    f.wallpaper.analogFaceRect = QRect(100, 150, 60, 60);
    ClockHands hands(f.context, f.widgets, f.wallpaper);
    hands.paint();
    // A pixmap gets another cache key when its contents change, so finding the same key later
    // means that nothing was drawn or installed in between.
    const qint64 first = f.desktop.getScreenFSBA().cacheKey();

    // Fifty seconds on but still in the same minute, so both angles are what they were.
    f.clock.set(QDateTime(QDate(2008, 5, 9), QTime(15, 0, 55)));
    hands.paint();
    QCOMPARE(f.desktop.getScreenFSBA().cacheKey(), first);

    // The clean wallpaper put back (as Recargar does) needs the hands again.
    f.desktop.setScreenFSBA(f.wallpaper.wallPixmap);
    hands.paint();
    QCOMPARE(f.backgroundAt(130, 180 - 25), QColor(Qt::blue));

    // A new minute moves the minute hand.
    f.clock.set(QDateTime(QDate(2008, 5, 9), QTime(15, 15)));
    hands.paint();
    // At 15:15 the hour hand stands at 3 x 30 + 7 = 97 degrees and points almost the same way, but
    // it ends about 20 pixels out, so blue at 25 can come from the minute hand alone.
    QCOMPARE(f.backgroundAt(130 + 25, 180), QColor(Qt::blue));
    // White again, because the hands go on a copy of the clean wallpaper and not on top of the
    // ones drawn before.
    QCOMPARE(f.backgroundAt(130, 180 - 25), QColor(Qt::white));
}

namespace {

// Copies a skin from the source tree into the fixture's program folder, subfolders included, so
// that a case may edit it. What follows the skin's own folder in a path is kept: hour/9.png of
// skin 01 ends up as screen/01/hour/9.png. QFile::copy does not overwrite, so a skin can be copied
// once per fixture.
void copyShippedSkin(const DisplayFixture &f, const QString &name)
{
    const QString from = QStringLiteral(LUMORA_SOURCE_DIR "/data/screen/") + name;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString to = f.appDir() + "/screen/" + name + file.mid(from.size());
        QDir().mkpath(QFileInfo(to).absolutePath());
        QVERIFY(QFile::copy(file, to));
    }
}

// Converts to the same format as pictureAt(), because images of different formats do not compare
// equal even where their pixels look the same.
QImage imageOf(ZImage *image)
{
    return image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A path that cannot be read gives a null image, which would equal another null image.
QImage pictureAt(const QString &path)
{
    QImage image(path);
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void tst_Display::digitSkinAt0905()
{
    DisplayFixture f(QDateTime(QDate(2008, 5, 9), QTime(9, 5)));
    copyShippedSkin(f, "01");
    f.setSettings("Walltype = Wallclock\nWallclockSelected = 01\n");
    // Moved away from 5000 so that the check below shows that a digit skin sets the usual beat
    // again.
    f.timer.setInterval(1000);
    SkinClock skin(f.context, f.widgets, f.clockState);
    skin.readWallClock();

    const QString hour = f.appDir() + "/screen/01/hour/";
    const QStringList expected{"0", "9", "0", "5"};
    for (int n = 0; n < 4; ++n)
        QCOMPARE(imageOf(f.widgets.skinClockImages[n]), pictureAt(hour + expected[n] + ".png"));
    // Two null images would have passed the comparisons above, so this also proves that pictures
    // were really loaded.
    QVERIFY(imageOf(f.widgets.skinClockImages[1]) != imageOf(f.widgets.skinClockImages[0]));
    // HOUR at (22, 100) with Space 44, MIN at (134, 100); skin y counts from the screen top.
    QCOMPARE(f.widgets.skinClockImages[0]->pos(), QPoint(22, 80));
    // The second digit stands one Space further right, 22 + 44 = 66, and the fourth likewise at
    // 134 + 44 = 178. The y of 80 is the skin's 100 less the header of 20.
    QCOMPARE(f.widgets.skinClockImages[1]->pos(), QPoint(66, 80));
    QCOMPARE(f.widgets.skinClockImages[2]->pos(), QPoint(134, 80));
    QCOMPARE(f.widgets.skinClockImages[3]->pos(), QPoint(178, 80));
    QCOMPARE(f.timer.interval(), 5000);
    QCOMPARE(f.clockState.redraw, Flag::No);

    // The next minute loads the minute digits; the hour images keep theirs.
    const qint64 hourKey = f.widgets.skinClockImages[0]->pixmap().cacheKey();
    f.clock.set(QDateTime(QDate(2008, 5, 9), QTime(9, 6)));
    skin.readWallClock();
    QCOMPARE(imageOf(f.widgets.skinClockImages[3]), pictureAt(hour + "6.png"));
    // The hour did not change, so its first digit must still hold the very same pixmap, not an
    // equal one loaded again.
    QCOMPARE(f.widgets.skinClockImages[0]->pixmap().cacheKey(), hourKey);
}

// The tick keeps what it worked out from the skin while nothing changed; an
// edit of the skin, or another skin chosen, shows at the next tick all the same.
void tst_Display::skinEditsSeenWithinTheMinute()
{
    DisplayFixture f(QDateTime(QDate(2008, 5, 9), QTime(9, 5)));
    copyShippedSkin(f, "01");
    copyShippedSkin(f, "02");
    f.setSettings("Walltype = Wallclock\nWallclockSelected = 01\n");
    SkinClock skin(f.context, f.widgets, f.clockState);
    skin.readWallClock();
    // A second read at the same time lets the clock use what it kept from the first, before the
    // skin is edited underneath it.
    skin.readWallClock();
    QCOMPARE(f.widgets.skinClockImages[0]->pos(), QPoint(22, 80));

    ZConfig(f.appDir() + "/screen/01/settings.cfg").writeEntry("HOUR", "Left", 30);
    skin.readWallClock();
    QCOMPARE(f.widgets.skinClockImages[0]->pos(), QPoint(30, 80));
    // The second digit has to follow the new Left as well: 30 + 44 = 74.
    QCOMPARE(f.widgets.skinClockImages[1]->pos(), QPoint(74, 80));

    // As the screen options do when they change the skin.
    ZConfig(Settings::settingsPath()).writeEntry("AM", "WallclockSelected", "02");
    f.clockState.redraw = Flag::Yes;
    skin.readWallClock();
    // Skin 02 is binary: hour 9 from its own pictures at its HOUR place.
    QCOMPARE(imageOf(f.widgets.skinClockImages[0]),
             pictureAt(f.appDir() + "/screen/02/hour/9.png"));
    QCOMPARE(f.widgets.skinClockImages[0]->pos(), QPoint(44, 88 - f.desktop.headerSize()));
    // A binary skin shows the hour and the minute as one picture apiece, so the fourth digit left
    // over from skin 01 has to leave the screen.
    QCOMPARE(f.widgets.skinClockImages[3]->pos(), QPoint(Position::Hidden, Position::Hidden));
}

void tst_Display::calendarOn3May()
{
    DisplayFixture f(QDateTime(QDate(2008, 5, 3), QTime(21, 47)));
    copyShippedSkin(f, "01");
    f.setSettings("Walltype = Wallclock\nWallclockSelected = 01\n");
    SkinClock(f.context, f.widgets, f.clockState).readWallClock();
    const QString skin = f.appDir() + "/screen/01/";
    // 3 May 2008 was a Saturday (6).
    QCOMPARE(imageOf(f.widgets.skinClockImages[4]), pictureAt(skin + "days/6.png"));
    // The day of the month is written with two pictures, so 3 becomes 0 and 3, while the weekday
    // before it and the month after it take one picture each.
    QCOMPARE(imageOf(f.widgets.skinClockImages[5]), pictureAt(skin + "day/0.png"));
    QCOMPARE(imageOf(f.widgets.skinClockImages[6]), pictureAt(skin + "day/3.png"));
    QCOMPARE(imageOf(f.widgets.skinClockImages[7]), pictureAt(skin + "months/5.png"));
    QCOMPARE(f.widgets.skinClockImages[5]->pos(), QPoint(106, 152));
    QCOMPARE(f.widgets.skinClockImages[6]->pos(), QPoint(120, 152));
}

void tst_Display::binarySkinWithoutSeconds()
{
    DisplayFixture f(QDateTime(QDate(2008, 5, 3), QTime(21, 47, 30)));
    const QString skin = f.appDir() + "/screen/bin/";
    // The Top values count from the top of the screen, so 40 and 80 become 20 and 60 inside the
    // panel, which starts below the header.
    f.writeApp("/screen/bin/settings.cfg",
               "[SCREEN]\nBinary = Yes\nSecs = No\nInterval = 750\n"
               "[HOUR]\nLeft = 10\nTop = 40\n[MIN]\nLeft = 10\nTop = 80\n");
    TestFiles::writePicture(skin + "hour/21.png", {8, 8}, Qt::red);
    TestFiles::writePicture(skin + "min/47.png", {8, 8}, Qt::green);
    // There is a picture for the 30 seconds of this time, so the third image staying empty is due
    // to Secs = No and not to a missing file.
    TestFiles::writePicture(skin + "min/30.png", {8, 8}, Qt::blue);
    f.setSettings("Walltype = Wallclock\nWallclockSelected = bin\n");
    // The widget set already parks the images at (321, 321). Two of them are moved into view
    // first, so that finding them there again shows that the clock itself put them away.
    f.panel->moveChild(f.widgets.skinClockImages[2], 5, 5);
    f.panel->moveChild(f.widgets.skinClockImages[6], 5, 5);
    f.timer.start();

    SkinClock clock(f.context, f.widgets, f.clockState);
    clock.readWallClock();
    QCOMPARE(f.timer.interval(), 750);
    // The timer was running before, and a new interval must not leave it stopped.
    QVERIFY(f.timer.isActive());
    QCOMPARE(clock.interval(), 750);
    QCOMPARE(imageOf(f.widgets.skinClockImages[0]), pictureAt(skin + "hour/21.png"));
    QCOMPARE(imageOf(f.widgets.skinClockImages[1]), pictureAt(skin + "min/47.png"));
    QCOMPARE(f.widgets.skinClockImages[0]->pos(), QPoint(10, 20));
    QCOMPARE(f.widgets.skinClockImages[1]->pos(), QPoint(10, 60));
    for (int n = 2; n < 8; ++n)
        QCOMPARE(f.widgets.skinClockImages[n]->pos(), QPoint(321, 321));
    QVERIFY(f.widgets.skinClockImages[2]->pixmap().isNull());
    // The binary layout keeps asking for a full redraw.
    QCOMPARE(f.clockState.redraw, Flag::Yes);
}

// A binary skin's Interval below 100 ms would tick flat out or stop the
// clock: it counts as not given.
void tst_Display::binarySkinInterval_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("ticks");
    QTest::newRow("zero") << "0" << 5000;
    QTest::newRow("negative") << "-5" << 5000;
    // The bound itself is allowed: 99 is dropped in favour of the usual 5000, while 100 is taken
    // as it stands.
    QTest::newRow("just too short") << "99" << 5000;
    QTest::newRow("shortest") << "100" << 100;
    QTest::newRow("not given") << "" << 5000;
}

void tst_Display::binarySkinInterval()
{
    QFETCH(QString, interval);
    QFETCH(int, ticks);
    DisplayFixture f(QDateTime(QDate(2008, 5, 3), QTime(21, 47, 30)));
    QString skin = "[SCREEN]\nBinary = Yes\n";
    if (!interval.isEmpty())
        skin += "Interval = " + interval + "\n";
    f.writeApp("/screen/bin/settings.cfg", skin.toUtf8());
    f.setSettings("Walltype = Wallclock\nWallclockSelected = bin\n");
    // 1000 is none of the expected values, so either result shows that the clock set the interval.
    // The skin has no pictures here, which must not keep its interval from being used.
    f.timer.start(1000);
    SkinClock clock(f.context, f.widgets, f.clockState);
    clock.readWallClock();
    QCOMPARE(f.timer.interval(), ticks);
    QCOMPARE(clock.interval(), ticks);
    QVERIFY(f.timer.isActive());
}

// ---- Wallpaper ------------------------------------------------------------

namespace {

// Theme "T" with a blue wallpaper, a green 40 x 40 face and a notepad icon.
void makeTheme(DisplayFixture &f)
{
    // The folder is the one the fixture makes current. The phone state has to name the wallpaper
    // too, because the reload gets its path from there, through the leerDatos hook below.
    TestFiles::writePicture(PhoneRoot::path("/usr/theme/T/wp.png"), {240, 370}, Qt::blue);
    TestFiles::writePicture(PhoneRoot::path("/usr/theme/T/analog_clock_face.png"), {40, 40},
                                 Qt::green);
    TestFiles::writePicture(PhoneRoot::path("/usr/theme/T/notepad_std.png"), {10, 10},
                                 Qt::yellow);
    SimulatedPhone::setState(SimulatedPhone::State::ThemeWallpaper, "/usr/theme/T/wp.png");
}

// Stands in for what the desktop would do during a reload: leerDatos copies the theme's wallpaper
// path from the simulated phone into the layout, and readWallClock counts its calls if a counter
// is given. The hooks hold a reference to the fixture and the address of the counter, so both must
// outlive the Wallpaper.
Wallpaper::Hooks themeHooks(DisplayFixture &f, int *skinClockCalls = nullptr)
{
    Wallpaper::Hooks hooks;
    hooks.leerDatos = [&f] { f.layout.themeWallpaper = f.phone.themeValue(10); };
    hooks.readWallClock = [skinClockCalls] {
        if (skinClockCalls)
            ++*skinClockCalls;
    };
    return hooks;
}

} // namespace

void tst_Display::baseOnlyWhileBarShown()
{
    DisplayFixture f;
    makeTheme(f);
    TestFiles::writePicture(f.appDir() + "/base/up.png", {240, 50}, Qt::red);
    f.setSettings("Walltype = Default\n");
    f.layout.barPosition = Am::BarUp;
    f.layout.iconTop = {0, 10, 10, 10, 10, 10};
    Wallpaper wallpaper(f.context, f.widgets, f.layout, f.iconBar, f.wallpaper, themeHooks(f));

    wallpaper.reload();
    // Base from y = H + iconTop[1] - 10 = 20, 50 high.
    QCOMPARE(f.backgroundAt(100, 19), QColor(Qt::blue));
    QCOMPARE(f.backgroundAt(100, 20), QColor(Qt::red));
    QCOMPARE(f.backgroundAt(100, 69), QColor(Qt::red));
    QCOMPARE(f.backgroundAt(100, 70), QColor(Qt::blue));
    // No hands have been drawn, so the desktop holds the clean picture itself and not a changed
    // copy.
    QCOMPARE(f.desktop.getScreenFSBA().cacheKey(), f.wallpaper.wallPixmap.cacheKey());

    f.iconBar.iconBarHidden = 1;
    wallpaper.reload();
    // Row 40 lies in the strip that was red before; with the bar hidden the wallpaper shows there.
    QCOMPARE(f.backgroundAt(100, 40), QColor(Qt::blue));
}

void tst_Display::facePositionBarDown_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("y");
    // These values count from the top of the panel, and the header's 20 is added in the test.
    // Notes move the face down from 6 to 30, clear of the 20-pixel icon that starts at 6.
    QTest::newRow("without notes") << "No" << 6;
    QTest::newRow("with notes") << "Yes" << 30;
}

void tst_Display::facePositionBarDown()
{
    QFETCH(QString, notes);
    QFETCH(int, y);
    DisplayFixture f;
    makeTheme(f);
    f.setSettings("Walltype = Default\n");
    f.layout.barPosition = Am::BarDown;
    f.layout.iconTop = {0, 230, 230, 230, 230, 230};
    f.layout.analogClockOn = 1;
    f.layout.notesFlag = notes;
    Wallpaper(f.context, f.widgets, f.layout, f.iconBar, f.wallpaper, themeHooks(f)).reload();

    const int top = y + 20; // + H
    // The face ends 6 pixels from the right edge of the 240-pixel screen: 194 + 40 = 234, so 233
    // is its last column.
    QCOMPARE(f.wallpaper.analogFaceRect, QRect(194, top, 40, 40));
    QCOMPARE(f.backgroundAt(194, top), QColor(Qt::green));
    QCOMPARE(f.backgroundAt(233, top + 39), QColor(Qt::green));
    QCOMPARE(f.backgroundAt(193, top), QColor(Qt::blue));
    QCOMPARE(f.backgroundAt(214, top - 1), QColor(Qt::blue));
    // The notepad icon, scaled to 20 x 20, at (6, H + 6) when notes are on.
    QCOMPARE(f.backgroundAt(6 + 19, 26 + 19), notes == "Yes" ? QColor(Qt::yellow) : QColor(Qt::blue));
}

void tst_Display::wallChangerModePicture()
{
    DisplayFixture f;
    makeTheme(f);
    TestFiles::writePicture(PhoneRoot::path("/mmc/mmca1/Images/A.png"), {240, 370}, Qt::cyan);
    f.layout.barPosition = Am::BarUp;
    Wallpaper wallpaper(f.context, f.widgets, f.layout, f.iconBar, f.wallpaper, themeHooks(f));

    f.setSettings("Walltype = Wallchanger\nWall = \n");
    wallpaper.reload();
    QCOMPARE(f.backgroundAt(120, 200), QColor(Qt::blue));

    // The same Wallpaper object is used again, so the reload has to notice that the stored wall is
    // another one.
    f.setSettings("Walltype = Wallchanger\nWall = /mmc/mmca1/Images/A.png\n");
    wallpaper.reload();
    QCOMPARE(f.backgroundAt(120, 200), QColor(Qt::cyan));
}

void tst_Display::animationShownAndHidden()
{
    DisplayFixture f;
    makeTheme(f);
    // A still picture is enough here, as one frame already makes a movie.
    TestFiles::writePicture(PhoneRoot::path("/mmc/anim.png"), {16, 16}, Qt::magenta);
    f.layout.barPosition = Am::BarUp;
    Wallpaper wallpaper(f.context, f.widgets, f.layout, f.iconBar, f.wallpaper, themeHooks(f));

    f.setSettings("Walltype = Animate\nAnimationImage = /mmc/anim.png\n");
    wallpaper.reload();
    QVERIFY(wallpaper.movie());
    QCOMPARE(f.widgets.wallpaperImage->movie(), wallpaper.movie());
    // The image belongs to the panel, which starts below the 20-pixel header, so -20 puts it at
    // the top of the window.
    QCOMPARE(f.widgets.wallpaperImage->pos(), QPoint(0, -20));
    QVERIFY(!f.widgets.wallpaperImage->isHidden());
    QCOMPARE(f.widgets.timeLabel->pos(), QPoint(0, 0)); // nothing else moved

    f.setSettings("Walltype = Default\n");
    wallpaper.reload();
    // The image leaves the view by moving past the 240 x 320 screen, and it must also let go of
    // the movie.
    QCOMPARE(f.widgets.wallpaperImage->pos(), QPoint(321, 321));
    QVERIFY(!f.widgets.wallpaperImage->movie());
    QCOMPARE(f.backgroundAt(120, 200), QColor(Qt::blue));
}

void tst_Display::refusedWallpaperShowsTheTheme_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    // The limit is 8192 x 8192 = 67108864 pixels, and 20000 x 20000 = 400000000 is past it. The
    // parentheses are escaped because the text becomes part of a regular expression.
    QTest::newRow("PNG over the pixels a picture may have")
        << TestPictures::pngHeader(20000, 20000)
        << "PNG of 20000 x 20000 px is too large: 400000000 pixels, above the 67108864 \\(8192 x "
           "8192\\) a picture may have";
    // Whatever reason the decoder gives is accepted, as long as there is one.
    QTest::newRow("not a picture") << QByteArray("not a picture") << ".+";
}

// A wallpaper the desktop cannot show leaves the theme's, never a black
// screen, and the output says why.
void tst_Display::refusedWallpaperShowsTheTheme()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    DisplayFixture f;
    makeTheme(f);
    const QString path = PhoneRoot::path("/mmc/mmca1/Images/huge.png");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    // Closed before the reload, so that the buffered bytes have reached the file when it is read.
    file.close();
    f.layout.barPosition = Am::BarUp;
    Wallpaper wallpaper(f.context, f.widgets, f.layout, f.iconBar, f.wallpaper, themeHooks(f));

    f.setSettings("Walltype = Wallchanger\nWall = /mmc/mmca1/Images/huge.png\n");
    // An announced message that does not arrive fails the case, so this checks the warning and
    // does not merely keep it out of the log.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^lumora: the wallpaper .*/huge.png cannot be shown \\("
                                            + why + "\\); the theme's wallpaper is shown instead$"));
    wallpaper.reload();
    QCOMPARE(f.backgroundAt(120, 200), QColor(Qt::blue));
}

void tst_Display::largeAnimationPlays_data()
{
    QTest::addColumn<qint64>("bytes"); // the file padded to this length with a comment
    QTest::addColumn<bool>("plays");
    QTest::newRow("over 16 MiB") << qint64(17) * 1024 * 1024 << true;
    // The smallest length that is refused is one byte above the limit; as the padding comes in
    // whole blocks, the file may turn out slightly longer.
    QTest::newRow("over the bound of a picture file") << MaxPictureFileBytes + 1 << false;
}

// An animation is read frame by frame as it plays: a long one plays, one
// beyond the bound of any picture file is refused, and the output says why.
void tst_Display::largeAnimationPlays()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, plays);
    DisplayFixture f;
    makeTheme(f);
    QList<QImage> frames;
    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        QImage frame(32, 32, QImage::Format_RGB32);
        frame.fill(colour);
        frames.append(frame);
    }
    QByteArray gif = GifWriter::animation(frames, 2);
    // A comment after the colour table, in blocks of 255 bytes.
    const int flags = quint8(gif.at(10));
    QByteArray comment("\x21\xfe", 2);
    // A full block takes 256 bytes, a length byte and 255 of data; the other 3 bytes are the two
    // that open the comment and the zero that ends it. Rounding down and adding one reaches the
    // wanted length: 1000 bytes still missing give 1000 / 256 + 1 = 4 blocks, or 1024 bytes.
    const qint64 blocks = (bytes - gif.size() - 3) / 256 + 1;
    comment.reserve(blocks * 256 + 3);
    for (qint64 n = 0; n < blocks; ++n)
        comment.append(char(255)).append(QByteArray(255, 'x'));
    comment.append('\0');
    // The table has 2 << n colours of 3 bytes, so n = 1 means 4 colours, 12 bytes and position 13
    // + 12 = 25. Any earlier, the comment would be read as colours; without a table it goes right
    // after the 13 bytes.
    gif.insert(13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0), comment);
    QVERIFY(gif.size() >= bytes);
    const QString path = PhoneRoot::path("/mmc/long.gif");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size());
    file.close();
    // The file is written, so the large buffer need not stay in memory while the animation is
    // read.
    gif.clear();
    f.layout.barPosition = Am::BarUp;
    Wallpaper wallpaper(f.context, f.widgets, f.layout, f.iconBar, f.wallpaper, themeHooks(f));

    f.setSettings("Walltype = Animate\nAnimationImage = /mmc/long.gif\n");
    // The file is refused twice, first as an animation and then as a still wallpaper, and both
    // warnings must come. What is left is the theme's blue picture.
    if (!plays) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^lumora: the animation .*/long.gif cannot be shown "
                                                "\\(file of \\d+ bytes is too large.*\\)$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^lumora: the wallpaper .*/long.gif"));
    }
    wallpaper.reload();
    QVERIFY(wallpaper.movie());
    // The movie object is there in both rows; isValid() tells whether it can play.
    QCOMPARE(wallpaper.movie()->isValid(), plays);
    // Frames advance from the event loop, which QTRY_VERIFY keeps running while it waits. A number
    // above 0 shows that the reading went past the first frame.
    if (plays)
        QTRY_VERIFY(wallpaper.movie()->currentFrameNumber() > 0);
    else
        QCOMPARE(f.backgroundAt(120, 200), QColor(Qt::blue));
}

void tst_Display::skinWithoutLayers()
{
    DisplayFixture f;
    makeTheme(f);
    // SysInfo is Yes in the skin and No in the user's settings, and the skin has to win.
    f.writeApp("/screen/s/settings.cfg",
               "[SCREEN]\nWallpaper = top.png\nShowBase = No\nSysInfo = Yes\n");
    // The skin's picture covers the upper half; the theme's shows below.
    TestFiles::writePicture(f.appDir() + "/screen/s/top.png", {240, 100}, Qt::darkRed);
    f.setSettings("Walltype = Wallclock\nWallclockSelected = s\nSysInfo = No\n");
    f.layout.barPosition = Am::BarUp;
    int skinClock = 0;
    Wallpaper(f.context, f.widgets, f.layout, f.iconBar, f.wallpaper, themeHooks(f, &skinClock))
        .reload();
    QCOMPARE(skinClock, 1);
    QCOMPARE(f.layout.sysInfoFlag, Flag::Yes);
    // The skin's picture has 100 rows, so row 50 is inside it and row 150 is below it.
    QCOMPARE(f.backgroundAt(120, 50), QColor(Qt::darkRed));
    QCOMPARE(f.backgroundAt(120, 150), QColor(Qt::blue));
    QCOMPARE(f.desktop.getScreenFSBA().cacheKey(), f.wallpaper.wallPixmap.cacheKey());
}

void tst_Display::layersInPlaceOverSmallWallpaper_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("colour");
    // The probes in these rows lie below row 256, where the wallpaper file ends, so layers drawn
    // on a picture of that size would be missing there.
    QTest::newRow("notepad icon, bar Up") << Am::BarUp << QPoint(16, 272) << QColor(Qt::yellow);
    QTest::newRow("clock face, bar Up") << Am::BarUp << QPoint(214, 258) << QColor(Qt::green);
    // The base starts at 20 + 240 - 10 = 250, reckoned as in baseOnlyWhileBarShown(), and is 50
    // high, so row 295 is inside it.
    QTest::newRow("base under the bar, bar Down") << Am::BarDown << QPoint(120, 295)
                                                  << QColor(Qt::red);
    QTest::newRow("wallpaper, bottom right") << Am::BarUp << QPoint(236, 316) << QColor(Qt::blue);
}

// A wallpaper smaller than the screen covers it; the layers at fixed screen
// positions past its own size are not cut off.
void tst_Display::layersInPlaceOverSmallWallpaper()
{
    QFETCH(QString, bar);
    QFETCH(QPoint, probe);
    QFETCH(QColor, colour);
    DisplayFixture f;
    makeTheme(f);
    // Takes the place of the 240 x 370 picture that makeTheme() wrote.
    TestFiles::writePicture(PhoneRoot::path("/usr/theme/T/wp.png"), {256, 256}, Qt::blue);
    TestFiles::writePicture(f.appDir() + "/base/up.png", {240, 50}, Qt::red);
    TestFiles::writePicture(f.appDir() + "/base/down.png", {240, 50}, Qt::red);
    f.setSettings("Walltype = Default\n");
    f.layout.barPosition = bar;
    f.layout.iconTop = bar == Am::BarUp ? std::array<int, 6>{0, 10, 10, 10, 10, 10}
                                        : std::array<int, 6>{0, 240, 240, 240, 240, 240};
    f.layout.analogClockOn = 1;
    f.layout.notesFlag = Flag::Yes;
    Wallpaper(f.context, f.widgets, f.layout, f.iconBar, f.wallpaper, themeHooks(f)).reload();

    // Both the picture on the desktop and the clean one kept for the hands must have the size of
    // the screen, not that of the file.
    QCOMPARE(f.desktop.getScreenFSBA().size(), QSize(240, 320));
    QCOMPARE(f.wallpaper.wallPixmap.size(), QSize(240, 320));
    QCOMPARE(f.backgroundAt(probe.x(), probe.y()), colour);
}

void tst_Display::recomposesOnlyOnChange()
{
    DisplayFixture f;
    makeTheme(f);
    // The links replace the files that makeTheme() has just written, which are too new to count as
    // unchanged.
    link(oldPicture("wp.png"), PhoneRoot::path("/usr/theme/T/wp.png"));
    link(oldPicture("face.png"), PhoneRoot::path("/usr/theme/T/analog_clock_face.png"));
    f.setSettings("Walltype = Default\n");
    const SettledFiles settled;
    f.layout.barPosition = Am::BarDown;
    f.layout.analogClockOn = 1;
    Wallpaper wallpaper(f.context, f.widgets, f.layout, f.iconBar, f.wallpaper, themeHooks(f));
    wallpaper.reload();
    const qint64 first = f.wallpaper.wallPixmap.cacheKey();

    wallpaper.reload();
    QCOMPARE(f.wallpaper.wallPixmap.cacheKey(), first);

    // Hands drawn over it: the clean picture goes back, not recomposed.
    QPixmap withHands = f.wallpaper.wallPixmap.copy();
    // The copy gets a cache key of its own once it is changed or detached, as a picture with hands
    // has, so the reload can tell that the clean one is not on the desktop.
    f.desktop.setScreenFSBA(withHands);
    wallpaper.reload();
    QCOMPARE(f.desktop.getScreenFSBA().cacheKey(), first);

    // A theme wallpaper rewritten is drawn anew.
    QFile::remove(PhoneRoot::path("/usr/theme/T/wp.png"));
    // The link had to be removed first: writing through it would have changed the shared picture
    // in m_old.
    TestFiles::writePicture(PhoneRoot::path("/usr/theme/T/wp.png"), {240, 370}, Qt::gray);
    wallpaper.reload();
    QCOMPARE(f.backgroundAt(120, 200), QColor(Qt::gray));

    // So is a change of layout (notes push the face down).
    f.layout.notesFlag = Flag::Yes;
    wallpaper.reload();
    // The header's 20 plus the 30 that a face has with notes on; before the change it was 20 + 6 =
    // 26.
    QCOMPARE(f.wallpaper.analogFaceRect.y(), 50);
}

void tst_Display::picturesReadWhateverTheirName_data()
{
    QTest::addColumn<QByteArray>("format"); // as written; empty: not a picture
    QTest::addColumn<QString>("name");

    QTest::newRow("PNG named .png") << QByteArray("png") << "a.png";
    QTest::newRow("suffix in capitals") << QByteArray("png") << "a.PNG";
    // In this row and the next the suffix names another format than the one written, so the
    // decoder has to be found from the content.
    QTest::newRow("PNG named .jpg") << QByteArray("png") << "a.jpg";
    QTest::newRow("JPEG named .png") << QByteArray("jpg") << "a.png";
    QTest::newRow("no suffix") << QByteArray("png") << "a";
    QTest::newRow("suffix of no decoder") << QByteArray("png") << "a.cfg";
    QTest::newRow("text named .png") << QByteArray() << "a.png";
}

void tst_Display::picturesReadWhateverTheirName()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (format.isEmpty()) {
        TestFiles::writeFile(path, "not a picture\n");
    } else {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 200));
        // The format is passed explicitly, because save() would otherwise choose it from the
        // suffix and fail on names such as a.cfg.
        QVERIFY(image.save(path, format.constData()));
    }

    const QImage read = readPictureFile(path).toImage();
    if (format.isEmpty()) {
        // Text under a picture's name must give a null pixmap, and there is no size or colour left
        // to check.
        QVERIFY(read.isNull());
        return;
    }
    QCOMPARE(read.size(), QSize(30, 20));
    const QColor centre = read.pixelColor(15, 10);
    // JPEG does not keep colours exactly, so up to 7 off the written (0, 0, 200) is accepted in
    // each channel.
    QVERIFY2(qAbs(centre.blue() - 200) < 8 && centre.red() < 8 && centre.green() < 8,
             qPrintable(centre.name()));
}

// Provides main() and the application object that pixmaps need. The moc file is included after it
// because a Q_OBJECT class declared in a .cpp file needs its generated code in the same file.
QTEST_MAIN(tst_Display)
#include "tst_display.moc"
