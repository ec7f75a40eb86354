// ZConfig against QSettings (IniFormat) for what the desktop does on every
// tick: open a store, read five keys, drop it.
//
//   bench_zconfig [--iterations N]            all cases, CPU time, ratios
//   bench_zconfig --prepare DIR               write the sample files into DIR
//   bench_zconfig --run DIR IMPL SIZE MODE N  one case on prepared files (for
//                                             callgrind; IMPL zconfig|qsettings,
//                                             SIZE 2k|50k, MODE unchanged|rewritten)
//
// "unchanged": the file has not changed since the last read (and not for a few
// seconds: a file written just before is compared byte for byte by ZConfig).
// "rewritten": another program rewrote the file before every read; the rewrite
// alternates the file size so that QSettings, which only looks at size and
// mtime, really reads it again. Rewrites happen outside the measured part.
#include "platform/store/ZConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Sample
{
    QString path;
    QString groups[5];
    QString keys[5];
    QString expected[5];
};

qint64 cpuNow()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

QByteArray uuid(int n)
{
    return QByteArray::number(0x1a2b3c4d + n * 7919, 16) + "-05c6-45aa-8938-"
        + QByteArray::number(0x63059d41a4e9LL + n, 16);
}

// A desktop settings file grown with registry-like groups up to the size.
QByteArray content(qsizetype size)
{
    QByteArray f = "[AM]\nWalltype = Wallclock\nWallclockSelected = 01\nWall = \n"
                   "Wallpath = /mmc/mmca1/Images\nWallinterval = 5\nAnimationImage = \n"
                   "Top = 5\nClock = Digital\nDate = Yes\nSysInfo = No\nNotes = Yes\n"
                   "IconText = Yes\nBarPosition = Up\nBarStyle = 1\nCenterKey = 0\nMenu = 1\n"
                   "Icons = 5\nClockPos = 40\n\n[PROGRAMS]\n";
    for (int i = 1; i <= 5; ++i) {
        f += "Program" + QByteArray::number(i) + " = Program " + QByteArray::number(i) + "\n";
        f += "Exec" + QByteArray::number(i) + " = {" + uuid(i) + "}\n";
        f += "Icon" + QByteArray::number(i) + " = /usr/SYSqtapp/icons/p" + QByteArray::number(i) + ".png\n";
    }
    f += "\n[BUTTONS]\n";
    for (int i = 1; i <= 8; ++i)
        f += "Exec" + QByteArray::number(i) + " = {" + uuid(100 + i) + "}\n";
    for (int n = 0; f.size() < size - 200; ++n) {
        f += "\n[" + uuid(1000 + n) + "]\nName = Application " + QByteArray::number(n)
            + "\nDirectory = ../../usr/SYSqtapp/app" + QByteArray::number(n)
            + "\nBigIcon = icons/big.png\nType = 2\nAction = -\n";
    }
    f += "\n[TAIL]\nStamp = 0\n";
    return f;
}

// The five keys read per round: early, middle, last group, a number, a missing key.
Sample sample(const QString &path, qsizetype size)
{
    Sample s;
    s.path = path;
    const QString tail = QStringLiteral("TAIL");
    const QString mid = size > 4000 ? QString::fromLatin1(uuid(1000 + 100)) : QStringLiteral("BUTTONS");
    const QString midKey = size > 4000 ? QStringLiteral("Name") : QStringLiteral("Exec3");
    const QString midValue = size > 4000 ? QStringLiteral("Application 100")
                                         : QString::fromLatin1("{" + uuid(103) + "}");
    const QString groups[5] = {"AM", "AM", mid, tail, "AM"};
    const QString keys[5] = {"Walltype", "Icons", midKey, "Stamp", "Missing"};
    const QString expected[5] = {"Wallclock", "5", midValue, "0", "dflt"};
    for (int i = 0; i < 5; ++i) {
        s.groups[i] = groups[i];
        s.keys[i] = keys[i];
        s.expected[i] = expected[i];
    }
    return s;
}

void fail(const char *what, const QString &got, const QString &want)
{
    std::fprintf(stderr, "wrong value from %s: '%s' instead of '%s'\n", what, qPrintable(got),
                 qPrintable(want));
    std::exit(1);
}

// One round of each; the bench_round_* wrappers are what callgrind collects,
// so the warm-up round calls the body directly.
__attribute__((noinline)) void zconfigRound(const Sample *s)
{
    ZConfig config(s->path);
    for (int i = 0; i < 5; ++i) {
        const QString v = config.readEntry(s->groups[i], s->keys[i], QStringLiteral("dflt"));
        if (v != s->expected[i])
            fail("ZConfig", v, s->expected[i]);
    }
}

__attribute__((noinline)) void qsettingsRound(const Sample *s)
{
    QSettings settings(s->path, QSettings::IniFormat);
    for (int i = 0; i < 5; ++i) {
        const QString v = settings.value(s->groups[i] + QLatin1Char('/') + s->keys[i],
                                         QStringLiteral("dflt")).toString();
        if (v != s->expected[i])
            fail("QSettings", v, s->expected[i]);
    }
}

extern "C" __attribute__((noinline)) void bench_round_zconfig(const Sample *s)
{
    zconfigRound(s);
}

extern "C" __attribute__((noinline)) void bench_round_qsettings(const Sample *s)
{
    qsettingsRound(s);
}

// What any reader of a changed file pays the kernel, with no parsing: stat,
// open, read, close. On this kind of virtual machine that alone is tens of
// microseconds right after a rewrite, the same for both stores.
__attribute__((noinline)) void bareRead(const Sample *s)
{
    static char buffer[128 * 1024];
    const QByteArray path = QFile::encodeName(s->path);
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        std::exit(1);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0 || ::read(fd, buffer, sizeof buffer) < 0)
        std::exit(1);
    ::close(fd);
}

// Another program's rewrite: a new Stamp value, and a size that differs from
// the previous version's.
void rewrite(Sample &s, const QByteArray &base, int round)
{
    const QByteArray stamp = QByteArray::number(round).rightJustified(8, '0');
    QByteArray bytes = base;
    bytes.chop(2); // "0\n"
    bytes += stamp + (round % 2 ? "\n\n" : "\n");
    QFile f(s.path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot rewrite %s\n", qPrintable(s.path));
        std::exit(1);
    }
    s.expected[3] = QString::fromLatin1(stamp);
}

using Round = void (*)(const Sample *);

// CPU nanoseconds per round.
double run(Round round, Sample s, const QByteArray &base, bool rewritten, int iterations)
{
    if (!rewritten) {
        // Both keep a parsed copy; measure the steady state.
        if (round == bench_round_zconfig)
            zconfigRound(&s);
        else if (round == bench_round_qsettings)
            qsettingsRound(&s);
        const qint64 start = cpuNow();
        for (int i = 0; i < iterations; ++i)
            round(&s);
        return double(cpuNow() - start) / iterations;
    }
    qint64 spent = 0;
    for (int i = 0; i < iterations; ++i) {
        rewrite(s, base, i + 1);
        const qint64 start = cpuNow();
        round(&s);
        spent += cpuNow() - start;
    }
    return double(spent) / iterations;
}

// ZConfig, QSettings and the bare read take turns, so a change in machine load
// hits all of them alike. CPU nanoseconds per round.
struct Times
{
    double zconfig = 0;
    double qsettings = 0;
    double floor = 0;
};

Times measure(const Sample &sample, const QByteArray &base, bool rewritten, int iterations)
{
    const Round rounds[3] = {bench_round_zconfig, bench_round_qsettings, bareRead};
    qint64 spent[3] = {0, 0, 0};
    Sample s = sample;
    if (!rewritten) {
        zconfigRound(&s);
        qsettingsRound(&s);
        const int block = 100;
        for (int done = 0; done < iterations; done += block) {
            for (int k = 0; k < 2; ++k) {
                const qint64 start = cpuNow();
                for (int i = 0; i < block; ++i)
                    rounds[k](&s);
                spent[k] += cpuNow() - start;
            }
        }
        const double n = double((iterations + block - 1) / block * block);
        return Times{spent[0] / n, spent[1] / n, 0};
    }
    for (int i = 0; i < iterations; ++i) {
        for (int k = 0; k < 3; ++k) {
            rewrite(s, base, 3 * i + k + 1);
            const qint64 start = cpuNow();
            rounds[k](&s);
            spent[k] += cpuNow() - start;
        }
    }
    return Times{double(spent[0]) / iterations, double(spent[1]) / iterations,
                 double(spent[2]) / iterations};
}

const qsizetype Sizes[2] = {2 * 1024, 50 * 1024};

QString fileName(const QString &dir, qsizetype size, bool rewritten)
{
    return dir + QStringLiteral("/%1-%2.cfg").arg(size / 1024).arg(rewritten ? "rewritten" : "unchanged");
}

void prepare(const QString &dir)
{
    for (qsizetype size : Sizes) {
        for (bool rewritten : {false, true}) {
            QFile f(fileName(dir, size, rewritten));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content(size)) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
                std::exit(1);
            }
        }
    }
}

int runOne(const QStringList &args)
{
    // DIR IMPL SIZE MODE N
    const QString dir = args.value(0);
    const Round round = args.value(1) == "qsettings" ? bench_round_qsettings : bench_round_zconfig;
    const qsizetype size = args.value(2) == "50k" ? Sizes[1] : Sizes[0];
    const bool rewritten = args.value(3) == "rewritten";
    const int iterations = qMax(1, args.value(4).toInt());
    const QString path = fileName(dir, size, rewritten);
    run(round, sample(path, size), content(size), rewritten, iterations);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == "--prepare") {
        prepare(args.value(1));
        return 0;
    }
    if (args.value(0) == "--run")
        return runOne(args.mid(1));

    int iterations = 20000;
    if (args.value(0) == "--iterations")
        iterations = qMax(10, args.value(1).toInt());

    QTemporaryDir dir;
    prepare(dir.path());
    // Let the files settle: a file written less than a few seconds ago cannot
    // be trusted by its stamp alone and is compared byte for byte.
    QThread::msleep(3200);

    std::printf("%-30s %12s %12s %10s %12s %14s\n", "case (CPU ns per round)", "ZConfig",
                "QSettings", "QS/ZC", "I/O floor", "QS/ZC > floor");
    for (bool rewritten : {false, true}) {
        for (qsizetype size : Sizes) {
            const QString path = fileName(dir.path(), size, rewritten);
            const QByteArray base = content(size);
            const int n = rewritten ? qMax(10, iterations / (size > 4096 ? 20 : 4)) : iterations;
            const Times t = measure(sample(path, size), base, rewritten, n);
            const QString name = QStringLiteral("(%1) %2, %3 KB x%4")
                                     .arg(rewritten ? "b" : "a", rewritten ? "rewritten" : "unchanged")
                                     .arg(size / 1024)
                                     .arg(n);
            std::printf("%-30s %12.0f %12.0f %10.2f", qPrintable(name), t.zconfig, t.qsettings,
                        t.qsettings / t.zconfig);
            // An unchanged file is not read at all by either store: no floor.
            if (rewritten) {
                std::printf(" %12.0f %14.2f\n", t.floor,
                            (t.qsettings - t.floor) / (t.zconfig - t.floor));
            } else {
                std::printf(" %12s %14s\n", "-", "-");
            }
        }
    }
    return 0;
}
