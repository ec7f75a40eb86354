// bench_pictures make DIR
// writes the pictures of the run into DIR: photos (4K, 4K progressive, 48 MP
// JPEG; slides/ of 4K JPEGs; a 4K progressive fractal; a portrait photo
// turned by its EXIF orientation), large PNGs (5700², 4096², 16-bit 4000²,
// slides-png/ of 4000 x 3000, a 20000² skin picture in skin/), icons (4000²
// and 5500² PNG, 5500² JPEG), two same-sized pictures for a replaced
// wallpaper and a GIF over 16 MiB, made here so that nothing large is kept in
// the sources.
//
// bench_pictures keys ROOT bar|menu N [SETTLE_MS]
// builds the desktop on ROOT, lets it settle (3.5 s unless SETTLE_MS), then
// presses Right N times on the icon bar, or in the main menu (opened with the
// right soft key first), and prints "key_us MEDIAN open_us OPEN peak_kb PEAK
// drawn SHARE max_us MAX": the median time the desktop takes to handle one
// press and its release, the time the menu took to open and be drawn (0 on
// the bar), the process's peak resident memory, the part of the screen in the
// bench icons' colour at the end, and the slowest press.
//
// bench_pictures animation ROOT
// builds the desktop on ROOT and prints "frames N": how many different
// pictures the animated wallpaper showed in 1.5 s.
//
// bench_pictures share SHOT R G B [X Y W H]
// prints the part of the picture SHOT (or of its rectangle) within 40 of the
// colour R G B.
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
#include "platform/widgets/ZImage.h"

#include "GifWriter.h"
#include "PngWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <memory>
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

// The colour of the bench's icons: far from every theme colour.
const QRgb IconColour = qRgb(200, 40, 160);
// The colour of the large PNG wallpapers, to tell them on the screen.
const QRgb WallColour = qRgb(230, 130, 30);

// A Mandelbrot set: fine detail everywhere, the hardest case for a
// progressive file's coefficients.
QImage fractal(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double cr = -2.2 + 3.2 * x / width;
            const double ci = -1.0 + 2.0 * y / height;
            double zr = 0, zi = 0;
            int n = 0;
            for (; n < 200 && zr * zr + zi * zi < 4; ++n) {
                const double t = zr * zr - zi * zi + cr;
                zi = 2 * zr * zi + ci;
                zr = t;
            }
            line[x] = qRgb((n * 9) & 0xff, (n * 23) & 0xff, (n * 41) & 0xff);
        }
    }
    return image;
}

// A large wallpaper in its colour with a faint pattern, written row by row.
bool bigPng(const QString &path, int width, int height, PngWriter::Options o)
{
    return PngWriter::write(path, QSize(width, height), o, [](int x, int y) {
        const int d = ((x / 64 + y / 64) & 1) * 12;
        return qRgb(qRed(WallColour) - d, qGreen(WallColour) + d, qBlue(WallColour) + d);
    });
}

// EXIF orientation in an APP1 segment right after the JPEG's start.
QByteArray withOrientation(QByteArray jpeg, int orientation)
{
    const char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8, // big-endian, first directory at 8
                         0, 1,                         // one entry
                         0x01, 0x12, 0, 3, 0, 0, 0, 1, // Orientation, SHORT, 1 value
                         0, char(orientation), 0, 0,   // the value
                         0, 0, 0, 0};                  // no next directory
    QByteArray app1 = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
    const int length = int(app1.size()) + 2;
    app1.prepend(char(length & 0xff));
    app1.prepend(char(length >> 8));
    app1.prepend(char(0xe1));
    app1.prepend(char(0xff));
    return jpeg.insert(2, app1);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A short animation in bright colours, padded with a comment over 16 MiB.
QByteArray bigGif()
{
    QList<QImage> frames;
    for (int i = 0; i < 6; ++i) {
        QImage frame(240, 180, QImage::Format_RGB32);
        frame.fill(QColor::fromHsv(i * 60, 255, 255));
        frames.append(frame);
    }
    QByteArray gif = GifWriter::animation(frames, 10);
    const int flags = quint8(gif.at(10));
    const int table = (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0;
    QByteArray comment("\x21\xfe", 2);
    const QByteArray block = QByteArray(1, char(255)) + QByteArray(255, 'x');
    for (qint64 n = 0; n < 17 * 1024 * 1024 / 255; ++n)
        comment.append(block);
    comment.append('\0');
    return gif.insert(13 + table, comment);
}

int make(const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("/slides"));
    QDir().mkpath(dir + QStringLiteral("/slides-png"));
    QDir().mkpath(dir + QStringLiteral("/skin"));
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
    icon.fill(IconColour);
    for (int y = 2000; y < 3500; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(icon.scanLine(y)) + 2000, 1500, qRgb(250, 250, 250));
    ok = ok && icon.save(dir + QStringLiteral("/icon-5500.png"))
         && writeJpeg(icon, dir + QStringLiteral("/icon-5500.jpg"), false)
         && icon.copy(0, 0, 4000, 4000).save(dir + QStringLiteral("/icon-4000.png"));
    icon = QImage();

    ok = ok && writeJpeg(fractal(3840, 2160), dir + QStringLiteral("/wall-fractal-progressive.jpg"), true);
    // Upright it is blue above and green below; stored turned a quarter to the left.
    QImage upright(1200, 1600, QImage::Format_RGB32);
    upright.fill(QColor(40, 60, 220));
    QPainter(&upright).fillRect(0, 800, 1200, 800, QColor(40, 200, 60));
    QByteArray portrait;
    QBuffer buffer(&portrait);
    buffer.open(QIODevice::WriteOnly);
    ok = ok && upright.transformed(QTransform().rotate(-90)).save(&buffer, "jpg", 90)
         && writeFile(dir + QStringLiteral("/portrait-exif6.jpg"), withOrientation(portrait, 6));

    PngWriter::Options rgb;
    ok = ok && bigPng(dir + QStringLiteral("/wall-5700.png"), 5700, 5700, rgb)
         && bigPng(dir + QStringLiteral("/wall-4096.png"), 4096, 4096, rgb);
    PngWriter::Options deep;
    deep.bitDepth = 16;
    ok = ok && bigPng(dir + QStringLiteral("/wall-4000-16bit.png"), 4000, 4000, deep);
    for (int i = 0; ok && i < 10; ++i)
        ok = photo(4000, 3000, quint32(20 + i)).save(dir + QStringLiteral("/slides-png/%1.png").arg(i));
    // Two photos of one length: the shorter padded with a comment.
    const auto jpeg = [](QRgb colour) {
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "jpg", 90);
        return bytes;
    };
    QByteArray a = jpeg(qRgb(220, 30, 30));
    QByteArray b = jpeg(qRgb(30, 200, 40));
    const qsizetype length = qMax(a.size(), b.size()) + 16;
    const auto pad = [&](QByteArray &bytes) {
        const int n = int(length - bytes.size()) - 2;
        bytes.insert(2, QByteArray("\xff\xfe", 2) + char(n >> 8) + char(n & 0xff)
                            + QByteArray(n - 2, ' '));
    };
    pad(a);
    pad(b);
    ok = ok && writeFile(dir + QStringLiteral("/same-size-a.jpg"), a)
         && writeFile(dir + QStringLiteral("/same-size-b.jpg"), b);
    PngWriter::Options fast;
    fast.compression = 1;
    ok = ok && bigPng(dir + QStringLiteral("/skin/wallpaper.png"), 20000, 20000, fast);
    ok = ok && writeFile(dir + QStringLiteral("/animation-17mb.gif"), bigGif());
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

double share(const QImage &shot, QRgb colour, const QRect &part = QRect())
{
    const QImage image = shot.copy(part.isNull() ? shot.rect() : part).convertToFormat(QImage::Format_RGB32);
    qint64 near = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            near += qAbs(qRed(line[x]) - qRed(colour)) <= 40
                    && qAbs(qGreen(line[x]) - qGreen(colour)) <= 40
                    && qAbs(qBlue(line[x]) - qBlue(colour)) <= 40;
        }
    }
    return image.isNull() ? 0 : double(near) / (double(image.width()) * image.height());
}

// What the screen shows now: the window in front, drawn.
QImage front(QWidget *fallback)
{
    QWidget *target = KeyScript::keyTarget(fallback);
    return target ? target->window()->grab().toImage() : QImage();
}
// Room for the menu's slide between two presses.
constexpr int PressIntervalMs = 200;

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "make") == 0) {
        QGuiApplication app(argc, argv);
        return make(QString::fromLocal8Bit(argv[2]));
    }
    if (argc >= 6 && qstrcmp(argv[1], "share") == 0) {
        QGuiApplication app(argc, argv);
        const QRect part = argc >= 10 ? QRect(atoi(argv[6]), atoi(argv[7]), atoi(argv[8]), atoi(argv[9]))
                                      : QRect();
        std::printf("share %.4f\n", share(QImage(QString::fromLocal8Bit(argv[2])),
                                          qRgb(atoi(argv[3]), atoi(argv[4]), atoi(argv[5])), part));
        return 0;
    }
    if (argc >= 4 && qstrcmp(argv[1], "decode") == 0) {
        QGuiApplication app(argc, argv);
        return decodeTimes(QString::fromLocal8Bit(argv[2]), qMax(1, QByteArray(argv[3]).toInt()));
    }
    const bool keys = argc >= 5 && qstrcmp(argv[1], "keys") == 0;
    const bool slides = argc >= 4 && qstrcmp(argv[1], "slides") == 0;
    const bool animation = argc >= 3 && qstrcmp(argv[1], "animation") == 0;
    if (!keys && !slides && !animation) {
        std::fprintf(stderr, "usage: bench_pictures make DIR | keys ROOT bar|menu N [SETTLE_MS]"
                             " | slides ROOT N | animation ROOT | decode FILE N"
                             " | share SHOT R G B\n");
        return 2;
    }
    PhoneRoot::setRoot(QString::fromLocal8Bit(argv[2]));
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    SimulatedPhone phone;
    SystemClock clock;
    ScreenX screen(QString::fromLocal8Bit(argv[0]), app, phone, clock);

    if (animation) {
        auto seen = std::make_shared<QSet<qint64>>();
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, &app, [seen] {
            for (QWidget *w : QApplication::allWidgets()) {
                if (auto *image = qobject_cast<ZImage *>(w); image && image->isVisible()) {
                    const QImage shown = image->currentPicture().toImage();
                    if (!shown.isNull() && shown.width() > 100)
                        seen->insert(qint64(qHashBits(shown.constBits(), size_t(shown.sizeInBytes()))));
                }
            }
        });
        sampler.start(50);
        QTimer::singleShot(1500, &app, [&] {
            std::printf("frames %lld\n", qint64(seen->size()));
            app.quit();
        });
        return app.exec();
    }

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
    const int settleMs = argc >= 6 ? QByteArray(argv[5]).toInt() : SettleMs;
    QList<qint64> times;
    qint64 openUs = 0;
    QTimer driver;
    driver.setInterval(PressIntervalMs);
    int step = menu ? -1 : 0;
    QObject::connect(&driver, &QTimer::timeout, &app, [&] {
        if (step < 0) {
            // Opens the menu's own loop; the driver goes on inside it.
            step = 0;
            QTimer::singleShot(0, &app, [&] {
                auto opening = std::make_shared<QElapsedTimer>();
                opening->start();
                // Runs in the menu's own loop once it is up: drawn, then timed.
                QTimer::singleShot(0, &app, [&, opening] {
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (w->isVisible())
                            w->repaint();
                    openUs = opening->nsecsElapsed() / 1000;
                });
                post(&screen, open, true);
                post(&screen, open, false);
            });
            return;
        }
        if (step == presses) {
            driver.stop();
            std::sort(times.begin(), times.end());
            std::printf("key_us %lld open_us %lld peak_kb %lld drawn %.4f max_us %lld\n",
                        times.isEmpty() ? -1 : times.at(times.size() / 2) / 1000, openUs,
                        statusKb("VmHWM:"), share(front(&screen), IconColour),
                        times.isEmpty() ? -1 : times.last() / 1000);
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
    QTimer::singleShot(settleMs, &driver, qOverload<>(&QTimer::start));
    return app.exec();
}
