// What the display parts cost on the desktop's heartbeat, on a copy of the
// demo phone:
//
//   bench_display [--iterations N]     every case, CPU time per call
//   bench_display --prepare DIR        copy the demo phone and the program's data into DIR
//   bench_display --run DIR CASE N     one case, N calls inside bench_round (for callgrind)
//
// Cases:
//   tick-digital   SystemInfo + ShowClock, digital clock, date, notes, system info on
//   tick-skin      SystemInfo + ShowClock on clock skin "01" (digits, calendar, analogue hands)
//   tick-binary    the same on the binary skin "02" (reloads its pictures on every call)
//   recargar-same  Recargar with nothing changed
//   recargar       Recargar that must compose again (the icon bar slides in and out)
//   analogclock    AnalogClock with the minute hand moving on every call
// In the tick cases the clock stands still, so nothing visible changes
// except the rotating note; the memory report is a fixed copy.
#include "../../tests/display/DisplayWidgetSet.h"
#include "desktop/DesktopContext.h"
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/ClockHands.h"
#include "display/ClockState.h"
#include "display/ClockText.h"
#include "display/IconBarState.h"
#include "display/SkinClock.h"
#include "display/SystemInfoLines.h"
#include "display/WallChanger.h"
#include "display/Wallpaper.h"
#include "display/WallpaperState.h"
#include "platform/phone/Clock.h"
#include "platform/files/PhoneRoot.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZKbMainWidget.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZScrollPanel.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

const QStringList Cases{"tick-digital", "tick-skin", "tick-binary", "recargar-same", "recargar",
                        "analogclock"};

qint64 cpuNow()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(QFileInfo(file).canonicalFilePath(), target))
            return false;
    }
    return true;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QByteArray settingsFor(const QString &caseName);

// One demo phone per case (with a fixed memory report and the case's settings)
// and the program's data folder.
bool prepare(const QString &dir)
{
    const QString source = QStringLiteral(LUMORA_SOURCE_DIR "/data");
    for (const QString &c : Cases) {
        const QString phone = dir + "/phone-" + c;
        if (!copyTree(source + "/demo-phone", phone))
            return false;
        QFile::remove(phone + "/proc/meminfo");
        QByteArray meminfo;
        const char *names[] = {"MemTotal", "MemFree",   "Buffers",  "Cached",    "SwapCached",
                               "Active",   "Inactive",  "HighTotal", "HighFree", "LowTotal",
                               "LowFree",  "SwapTotal", "SwapFree", "Dirty",     "Writeback"};
        for (int n = 0; n < 15; ++n)
            meminfo += QByteArray(names[n]) + ":" + QByteArray(16 - qstrlen(names[n]), ' ')
                       + QByteArray::number(2000 + n * 7133) + " kB\n";
        writeFile(phone + "/proc/meminfo", meminfo);
        writeFile(phone + "/ezxlocal/download/appwrite/setup/ezx_lumora.cfg", settingsFor(c));
    }

    const QString app = dir + "/app";
    for (const QString &part : {QStringLiteral("screen"), QStringLiteral("base")})
        if (!copyTree(source + "/" + part, app + "/" + part))
            return false;
    for (const QString &file : {"null.png", "hhand.png", "mhand.png"})
        QFile::copy(source + "/" + file, app + "/" + file);
    return true;
}

QByteArray settingsFor(const QString &caseName)
{
    QByteArray am = "[AM]\nClock = Digital\nDate = Yes\nSysInfo = Yes\nNotes = Yes\n"
                    "BarPosition = Up\nWallinterval = 5\n";
    if (caseName == "tick-skin" || caseName == "analogclock")
        am += "Walltype = Wallclock\nWallclockSelected = 01\n";
    else if (caseName == "tick-binary")
        am += "Walltype = Wallclock\nWallclockSelected = 02\n";
    else
        am += "Walltype = Default\n";
    return am;
}

// The display parts wired as the desktop wires them.
struct Desk
{
    explicit Desk(const QString &dir, const QString &caseName)
        : clock(QDateTime(QDate(2008, 5, 9), QTime(21, 47, 10))),
          context{dir + "/app/", Language(), QString(), phone, clock, icons}
    {
        PhoneRoot::setRoot(dir + "/phone-" + caseName);
        context.currentSkin = Settings::currentSkin();


        const bool skin = caseName == "tick-skin" || caseName == "analogclock";
        layout.barPosition = Am::BarUp;
        layout.iconTop = {0, 10, 10, 10, 10, 10};
        layout.clockArea = 292 - 30 - 20 - 24;
        layout.notesFlag = skin ? Flag::No : Flag::Yes;
        layout.sysInfoFlag = Flag::Yes;
        layout.analogClockOn = skin ? 1 : 0;
        clockState.start(clock.now());

        wallpaper = std::make_unique<Wallpaper>(
            context, widgets, layout, iconBar, wallState,
            Wallpaper::Hooks{[this] { leerDatos(); }, [this] { skinClock->readWallClock(); }});
        skinClock = std::make_unique<SkinClock>(context, widgets, clockState);
        hands = std::make_unique<ClockHands>(context, widgets, wallState);
        changer = std::make_unique<WallChanger>(
            layout, WallChanger::Hooks{[this] { wallpaper->reload(); }, [this] { hands->paint(); }});
        ClockText::Hooks hooks;
        hooks.recargar = [this] { wallpaper->reload(); };
        hooks.analogClock = [this] { hands->paint(); };
        hooks.readWallClock = [this] { skinClock->readWallClock(); };
        hooks.walltimertick = [this] { changer->step(); };
        text = std::make_unique<ClockText>(context, widgets, layout, clockState, hooks);
        sysInfo = std::make_unique<SystemInfoLines>(widgets, layout);
    }

    // What LeerDatos does for the wallpaper: theme style and theme wallpaper.
    void leerDatos()
    {
        const Settings::ThemeStyle style = Settings::themeStyle(Settings::currentSkin());
        layout.textColour = style.textColour;
        layout.outlineColour = style.outlineColour;
        layout.textSize = style.textSize;
        layout.themeWallpaper = phone.themeValue(PhoneServices::ThemeWallpaper);
    }

    // Clocktick's share of the display parts.
    void tick()
    {
        if (Flag::isOn(layout.sysInfoFlag))
            sysInfo->refresh();
        text->showClock();
    }

    SimulatedPhone phone;
    SetClock clock;
    RES_ICON_Reader icons;
    DesktopContext context;
    DisplayWidgetSet set;
    ZKbMainWidget &desktop = set.desktop;
    ZScrollPanel *&panel = set.panel;
    QTimer &timer = set.timer;
    DesktopWidgets &widgets = set.widgets;
    LayoutState layout;
    IconBarState iconBar;
    ClockState clockState;
    WallpaperState wallState;
    std::unique_ptr<Wallpaper> wallpaper;
    std::unique_ptr<SkinClock> skinClock;
    std::unique_ptr<ClockHands> hands;
    std::unique_ptr<WallChanger> changer;
    std::unique_ptr<ClockText> text;
    std::unique_ptr<SystemInfoLines> sysInfo;
};

std::function<void(Desk &, int)> action(const QString &caseName)
{
    if (caseName.startsWith("tick"))
        return [](Desk &d, int) { d.tick(); };
    if (caseName == "recargar-same")
        return [](Desk &d, int) { d.wallpaper->reload(); };
    if (caseName == "recargar")
        return [](Desk &d, int i) {
            d.iconBar.iconBarHidden = i % 2;
            d.wallpaper->reload();
        };
    return [](Desk &d, int i) {
        d.clock.set(QDateTime(QDate(2008, 5, 9), QTime(21, i % 60, 10)));
        d.hands->paint();
    };
}

// Everything callgrind counts happens inside these (--toggle-collect).
Q_NEVER_INLINE void bench_round(Desk &desk, const std::function<void(Desk &, int)> &act, int n)
{
    for (int i = 0; i < n; ++i)
        act(desk, i);
}

// One case in a fresh desk, warmed up first (start-up has composed and drawn once).
qint64 runCase(const QString &dir, const QString &caseName, int n)
{
    Desk desk(dir, caseName);
    desk.wallpaper->reload();
    if (desk.layout.analogClockOn == 1)
        desk.hands->paint();
    const auto act = action(caseName);
    act(desk, 1);
    act(desk, 0);
    const qint64 start = cpuNow();
    bench_round(desk, act, n);
    return cpuNow() - start;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.size() == 3 && args.at(1) == "--prepare")
        return prepare(args.at(2)) ? 0 : 1;
    if (args.size() == 5 && args.at(1) == "--run") {
        runCase(args.at(2), args.at(3), args.at(4).toInt());
        return 0;
    }

    int n = 200;
    if (args.size() == 3 && args.at(1) == "--iterations")
        n = args.at(2).toInt();
    QTemporaryDir dir;
    if (!prepare(dir.path())) {
        std::fprintf(stderr, "could not copy the demo phone\n");
        return 1;
    }
    // Settings files written a moment ago are compared byte for byte; let them settle.
    QThread::msleep(3200);
    std::printf("%-16s %14s\n", "case", "CPU us/call");
    for (const QString &c : Cases) {
        const qint64 ns = runCase(dir.path(), c, n);
        std::printf("%-16s %14.1f\n", qPrintable(c), ns / 1000.0 / n);
    }
    return 0;
}
