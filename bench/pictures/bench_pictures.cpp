// bench_pictures make DIR
// writes the pictures of the run into DIR: photos (4K, 4K progressive, 48 MP
// JPEG; slides/ of 4K JPEGs) and a 5500 x 5500 PNG icon, made here so that
// nothing large is kept in the sources.
//
// bench_pictures keys ROOT bar|menu N
// builds the desktop on ROOT, lets it settle, then presses Right N times on the
// icon bar, or in the main menu (opened with the right soft key first), and
// prints "key_us MEDIAN": the median time the desktop takes to handle one
// press and its release.
//
// bench_pictures slides ROOT N
// builds the desktop on ROOT and steps its wall changer N times; prints
// "rss_kb AFTER_10 AFTER_N peak_kb PEAK" (the first steps fill the caches).
//
// bench_pictures decode FILE N
// decodes the photo FILE as a 240 x 320 wallpaper N times through the
// desktop's picture reader and N times straight through Qt's reader (libjpeg)
// with the same scaled size and cut, alternately; prints "decode_us DESKTOP
// QT ratio R": the medians and their ratio.
#include "app/ScreenX.h"
#include "platform/application/ZApplication.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureFile.h"
#include "platform/phone/Clock.h"
#include "platform/phone/SimulatedPhone.h"
#include "sim/KeyNames.h"
#include "sim/KeyScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A photo-like picture: smooth colour fields with grain, so the JPEG encoder
// has real work and the file a photo's size.
QImage photo(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(6u));
            line[x] = qRgb((x * 255 / width + grain) & 0xff, (y * 255 / height + grain) & 0xff,
                           ((x + y + int(seed) * 40) / 16 + grain) & 0xff);
        }
    }
    return image;
}

bool writeJpeg(const QImage &image, const QString &path, bool progressive)
{
    QImageWriter writer(path, "jpg");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

int make(const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("/slides"));
    const QImage uhd = photo(3840, 2160, 1);
    bool ok = writeJpeg(uhd, dir + QStringLiteral("/wall-4k.jpg"), false)
              && writeJpeg(uhd, dir + QStringLiteral("/wall-4k-progressive.jpg"), true)
              && writeJpeg(photo(8000, 6000, 2), dir + QStringLiteral("/wall-48mp.jpg"), false);
    for (int i = 0; ok && i < 5; ++i)
        ok = writeJpeg(photo(3840, 2160, quint32(10 + i)),
                       dir + QStringLiteral("/slides/%1.jpg").arg(i), false);
    // An icon as a careless export gives it: huge, one colour with a mark,
    // a small file.
    QImage icon(5500, 5500, QImage::Format_ARGB32);
    icon.fill(QColor(30, 120, 200));
    for (int y = 2000; y < 3500; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(icon.scanLine(y)) + 2000, 1500, qRgb(250, 250, 250));
    ok = ok && icon.save(dir + QStringLiteral("/icon-5500.png"));
    return ok ? 0 : 1;
}

int decodeTimes(const QString &path, int runs)
{
    const QSize screen(240, 320);
    const auto viaQt = [&] {
        QImageReader reader(path);
        const QSize scaled = reader.size().scaled(screen, Qt::KeepAspectRatioByExpanding);
        reader.setScaledSize(scaled);
        reader.setScaledClipRect(QRect(QPoint((scaled.width() - screen.width()) / 2,
                                              (scaled.height() - screen.height()) / 2),
                                       screen));
        return reader.read();
    };
    const auto time = [](auto decode, std::vector<qint64> &times) {
        QElapsedTimer timer;
        timer.start();
        const bool shown = !decode().isNull();
        times.push_back(timer.nsecsElapsed() / 1000);
        return shown;
    };
    std::vector<qint64> desktop, qt;
    for (int i = 0; i < runs; ++i) {
        if (!time([&] { return decodePicture(path, PictureFit::Cover, screen); }, desktop)
            || !time(viaQt, qt)) {
            std::fprintf(stderr, "%s: not decoded\n", qPrintable(path));
            return 1;
        }
    }
    const auto median = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("decode_us %lld %lld ratio %.2f\n", median(desktop), median(qt),
                double(median(desktop)) / double(median(qt)));
    return 0;
}

void post(QWidget *fallback, const KeyNames::Key &key, bool press)
{
    QWidget *target = KeyScript::keyTarget(fallback);
    const int code = key.hostKey ? key.hostKey : key.phoneCode;
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Longer than the caches' "recent" window (3 s): files written at start-up
// are then taken on their stamps, as most of the time on a phone.
constexpr int SettleMs = 3500;
// Room for the menu's slide between two presses.
constexpr int PressIntervalMs = 200;

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "make") == 0) {
        QGuiApplication app(argc, argv);
        return make(QString::fromLocal8Bit(argv[2]));
    }
    if (argc >= 4 && qstrcmp(argv[1], "decode") == 0) {
        QGuiApplication app(argc, argv);
        return decodeTimes(QString::fromLocal8Bit(argv[2]), qMax(1, QByteArray(argv[3]).toInt()));
    }
    const bool keys = argc >= 5 && qstrcmp(argv[1], "keys") == 0;
    const bool slides = argc >= 4 && qstrcmp(argv[1], "slides") == 0;
    if (!keys && !slides) {
        std::fprintf(stderr, "usage: bench_pictures make DIR | keys ROOT bar|menu N | slides ROOT N"
                             " | decode FILE N\n");
        return 2;
    }
    PhoneRoot::setRoot(QString::fromLocal8Bit(argv[2]));
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    SimulatedPhone phone;
    SystemClock clock;
    ScreenX screen(QString::fromLocal8Bit(argv[0]), app, phone, clock);

    if (slides) {
        const int steps = QByteArray(argv[3]).toInt();
        QTimer::singleShot(SettleMs, &app, [&] {
            qint64 first = 0;
            for (int i = 1; i <= steps; ++i) {
                screen.Walltimertick();
                QCoreApplication::processEvents();
                if (i == 10)
                    first = statusKb("VmRSS:");
            }
            std::printf("rss_kb %lld %lld peak_kb %lld\n", first, statusKb("VmRSS:"),
                        statusKb("VmHWM:"));
            app.quit();
        });
        return app.exec();
    }

    const bool menu = qstrcmp(argv[3], "menu") == 0;
    const int presses = QByteArray(argv[4]).toInt();
    const KeyNames::Key right = *KeyNames::resolve(QStringLiteral("Right"));
    const KeyNames::Key open = *KeyNames::resolve(QStringLiteral("F10"));
    QList<qint64> times;
    QTimer driver;
    driver.setInterval(PressIntervalMs);
    int step = menu ? -1 : 0;
    QObject::connect(&driver, &QTimer::timeout, &app, [&] {
        if (step < 0) {
            // Opens the menu's own loop; the driver goes on inside it.
            step = 0;
            QTimer::singleShot(0, &app, [&] {
                post(&screen, open, true);
                post(&screen, open, false);
            });
            return;
        }
        if (step == presses) {
            driver.stop();
            std::sort(times.begin(), times.end());
            std::printf("key_us %lld\n", times.isEmpty() ? -1 : times.at(times.size() / 2) / 1000);
            std::fflush(stdout);
            app.exit(0);
            return;
        }
        QElapsedTimer t;
        t.start();
        post(&screen, right, true);
        post(&screen, right, false);
        times.append(t.nsecsElapsed());
        ++step;
    });
    QTimer::singleShot(SettleMs, &driver, qOverload<>(&QTimer::start));
    return app.exec();
}
