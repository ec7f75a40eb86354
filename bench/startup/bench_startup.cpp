// bench_startup minimal|label|desktop|ticks ROOT
// Prints "first_frame_us N private_kb M": microseconds from entering main to
// the first paint of the window, and the process's private memory (not shared
// libraries) a second later, when the window sits idle.
// "ticks" builds the desktop, lets it settle, then runs 100 clock ticks in
// which nothing visible changes; count them with
//   valgrind --tool=callgrind --toggle-collect='ScreenX::Clocktick()' bench_startup ticks ROOT
#include "app/ScreenX.h"
#include "platform/phone/Clock.h"
#include "platform/files/PhoneRoot.h"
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

// Notes the first paint of any widget of the window.
class FirstPaint : public QObject
{
public:
    qint64 micros = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && micros < 0)
            micros = sinceMain.nsecsElapsed() / 1000;
        return QObject::eventFilter(watched, event);
    }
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

} // namespace

int main(int argc, char **argv)
{
    sinceMain.start();
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup minimal|label|desktop ROOT\n");
        return 2;
    }
    const bool ticks = qstrcmp(argv[1], "ticks") == 0;
    const bool desktop = ticks || qstrcmp(argv[1], "desktop") == 0;
    PhoneRoot::setRoot(QString::fromLocal8Bit(argv[2]));

    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);

    SimulatedPhone phone;
    SystemClock clock;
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
        // A clock that stands still: every tick finds the same minute.
        SetClock still(QDateTime(QDate(2008, 5, 9), QTime(9, 41)));
        ScreenX screen(QString::fromLocal8Bit(argv[0]), app, phone, still);
        QTimer::singleShot(1500, &app, [&] {
            for (int i = 0; i < 100; ++i)
                screen.Clocktick();
            app.quit();
        });
        window.reset();
        return app.exec();
    }

    QTimer::singleShot(1000, &app, [&] {
        std::printf("first_frame_us %lld private_kb %lld\n", firstPaint.micros, privateKb());
        app.quit();
    });
    return app.exec();
}
