// bench_startup minimal|label|desktop ROOT
// Prints "first_frame_us N private_kb M": microseconds from entering main to
// the end of the window's first paint, and the process's private memory (not shared
// libraries) a second later, when the window sits idle; "pictures_us P": to the
// frame with every picture of the start on screen (the output waits for it).
//
// bench_startup ticks ROOT [N]
// builds the desktop on a clock that stands still, lets it settle (files
// written at start-up stop being "recent" for the settings cache, the first
// frame and one tick are done), then runs N (100) clock ticks in which nothing
// visible changes, all inside quietTicks();
// count them with
//   valgrind --tool=callgrind --toggle-collect='quietTicks*' bench_startup ticks ROOT
// The settings of ROOT choose the clock (bench/report.sh prepares them).
#include "app/ScreenX.h"
#include "platform/phone/Clock.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureFile.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/application/ZApplication.h"
#include "sim/SimRoot.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

QElapsedTimer sinceMain;

// Notes when the first frame is complete: the first paint of any widget starts
// a pass that paints the whole window (text, pictures, fonts loaded on the
// way), and the event loop comes back only after it.
class FirstPaint : public QObject
{
public:
    qint64 micros = -1;
    qint64 pictureMicros = -1; // every picture of the start on screen

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_started) {
            m_started = true;
            QTimer::singleShot(0, this, [this] {
                micros = sinceMain.nsecsElapsed() / 1000;
                // A photo still decoding is composed by a queued call once
                // decoded, and painted in the pass after it.
                waitForPictures();
                QTimer::singleShot(0, this, [this] {
                    QTimer::singleShot(0, this,
                                       [this] { pictureMicros = sinceMain.nsecsElapsed() / 1000; });
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_started = false;
};

qint64 privateKb()
{
    QFile smaps(QStringLiteral("/proc/self/smaps_rollup"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    for (const QByteArray &line : smaps.readAll().split('\n'))
        if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            total += line.split(':').value(1).trimmed().split(' ').value(0).toLongLong();
    return total;
}

// Longer than the settings cache's "recent" window (3 s), so that the ticks
// see files as a phone sees them most of the time.
constexpr int SettleMs = 3500;

} // namespace

// Outside the namespace and never inlined: callgrind counts from its entry.
__attribute__((noinline)) void quietTicks(ScreenX &screen, int n)
{
    for (int i = 0; i < n; ++i)
        screen.Clocktick();
}

int main(int argc, char **argv)
{
    sinceMain.start();
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup minimal|label|desktop|ticks ROOT [TICKS]\n");
        return 2;
    }
    const bool ticks = qstrcmp(argv[1], "ticks") == 0;
    const bool desktop = ticks || qstrcmp(argv[1], "desktop") == 0;
    PhoneRoot::setRoot(QString::fromLocal8Bit(argv[2]));

    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);

    SimulatedPhone phone;
    SystemClock running;
    // A clock that stands still: every tick finds the same minute.
    SetClock still(QDateTime(QDate(2008, 5, 9), QTime(9, 41)));
    const Clock &clock = ticks ? static_cast<const Clock &>(still) : running;
    std::unique_ptr<QWidget> window;
    if (desktop) {
        window = std::make_unique<ScreenX>(QString::fromLocal8Bit(argv[0]), app, phone, clock);
    } else {
        // A bare window; "label" shows one line of text, which loads the fonts
        // as any window with text must.
        window = std::make_unique<QWidget>();
        window->resize(240, 370);
        if (qstrcmp(argv[1], "label") == 0)
            (new QLabel(QStringLiteral("12:05am"), window.get()))->move(130, 248);
        window->show();
    }

    if (ticks) {
        const int n = argc > 3 ? QByteArray(argv[3]).toInt() : 100;
        auto &screen = *static_cast<ScreenX *>(window.get());
        const auto run = [&] {
            // Only the counted ticks: the desktop's own timer must not add one
            // from inside a tick's event pass.
            screen.widgets().clockTimer->stop();
            // The first tick after start-up finishes what start-up left (the
            // menu's state items get their icons): not a quiet one.
            screen.Clocktick();
            quietTicks(screen, n);
            app.quit();
        };
        // The work that follows the first frame (the options menu's icons)
        // must be done before counting, however slowly the frame came (under
        // valgrind it may take longer than the settling).
        QTimer settle;
        settle.setInterval(SettleMs);
        QObject::connect(&settle, &QTimer::timeout, &app, [&] {
            if (firstPaint.micros >= 0) {
                settle.stop();
                run();
            }
        });
        settle.start();
        return app.exec();
    }

    // A second at least; longer while a picture is still decoding on a busy
    // machine (up to half a minute), so that its time is told rather than none.
    QTimer done;
    done.setInterval(50);
    QObject::connect(&done, &QTimer::timeout, &app, [&] {
        if (sinceMain.elapsed() < 1000
            || (firstPaint.pictureMicros < 0 && sinceMain.elapsed() < 30000))
            return;
        done.stop();
        std::printf("first_frame_us %lld private_kb %lld pictures_us %lld\n", firstPaint.micros,
                    privateKb(), firstPaint.pictureMicros);
        app.quit();
    });
    done.start();
    return app.exec();
}
