#include "PngWriter.h"
#include "SettledFiles.h"
#include "TestFiles.h"
#include "TestPictures.h"

#include "platform/files/FileWatch.h"
#include "platform/files/PictureCache.h"
#include "platform/files/PictureFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QSize Screen(240, 320);

// Colour everywhere, edges and fields; with alpha, transparency from none to
// full across it and a band that is not there at all.
QImage colourful(const QSize &size, bool alpha)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(20, 60, 200));
    sky.setColorAt(0.5, QColor(250, 200, 40));
    sky.setColorAt(1, QColor(30, 160, 60));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        painter.setBrush(QColor::fromHsv(i * 40, 230, 120 + i * 14));
        const int r = size.width() / (5 + i);
        painter.drawEllipse(QPoint(size.width() * (i + 1) / 10, size.height() * ((i * 5) % 9 + 1) / 10),
                            r, r);
    }
    painter.end();
    if (alpha) {
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const int a = y > size.height() / 3 && y < size.height() / 2 ? 0 : 255 * x / size.width();
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), a);
            }
        }
    }
    return image;
}

// Blocks of a few colours, some half or wholly transparent: a palette's picture.
QImage blocks(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = (x / 37 * 7 + y / 41 * 13) % 40;
            line[x] = qRgba(n * 6, 255 - n * 5, (n * 37) % 256, n % 5 == 0 ? 0 : (n % 5 == 1 ? 128 : 255));
        }
    }
    return image;
}

// What the desktop showed of a picture decoded whole: Qt's smooth scaling,
// then the part kept.
QImage scaledByQt(const QImage &whole, PictureFit fit, const QSize &size)
{
    QSize scaled = whole.size();
    QRect kept(QPoint(0, 0), whole.size());
    if (fit == PictureFit::Exact) {
        scaled = kept.size() == size ? scaled : size;
        kept = QRect(QPoint(0, 0), size);
    } else if (fit == PictureFit::Cover) {
        scaled = whole.size().scaled(size, Qt::KeepAspectRatioByExpanding);
        kept = QRect(QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2),
                     size);
    } else if (fit == PictureFit::TopLeft) {
        kept = QRect(QPoint(0, 0), whole.size().boundedTo(size));
    }
    QPixmap pixmap = QPixmap::fromImage(whole);
    if (scaled != whole.size())
        pixmap = pixmap.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return pixmap.copy(kept).toImage();
}

QByteArray jpegBytes(const QImage &image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? bytes : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestPictureFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fittedWhileDecoding_data();
    void fittedWhileDecoding();
    void screenSizedPictureUnchanged_data();
    void screenSizedPictureUnchanged();
    void overDecoderLimit_data();
    void overDecoderLimit();
    void fileOverBoundIsNotRead_data();
    void fileOverBoundIsNotRead();
    void cacheKeepsWhatIsShownAndRefusesOnce();
    void prefetchedAsDecodedHere_data();
    void prefetchedAsDecodedHere();
    void prefetchOfAReplacedFile();
    void photoKeptForTheNextStart();
    void photoStillDecodingIsAnnounced();
    void pngAtShownSize_data();
    void pngAtShownSize();
    void pngOverBudgetSaysWhy();
    void shownUpright_data();
    void shownUpright();
    void keptPhotoRewrittenInPlace();
    void recentFileKeptWhileUnchanged();
    void largeIconKeptAcrossStarts();

private:
    QTemporaryDir m_dir;
    int m_allocationLimit = 0;
};

void TestPictureFiles::init()
{
    PictureCache::clear();
    m_allocationLimit = QImageReader::allocationLimit();
}

void TestPictureFiles::cleanup()
{
    QImageReader::setAllocationLimit(m_allocationLimit);
}

void TestPictureFiles::fittedWhileDecoding_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<PictureFit>("fit");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("kept"); // the part of the picture that should fill the result
    QTest::addColumn<QSize>("result");

    const auto cover = PictureFit::Cover;
    QTest::newRow("cover: the screen's size") << QByteArray("png") << Screen << cover << Screen
                                              << QRect(0, 0, 240, 320) << Screen;
    QTest::newRow("cover: larger, same shape") << QByteArray("png") << QSize(480, 640) << cover
                                               << Screen << QRect(0, 0, 480, 640) << Screen;
    QTest::newRow("cover: larger, wider") << QByteArray("png") << QSize(960, 320) << cover
                                          << Screen << QRect(360, 0, 240, 320) << Screen;
    QTest::newRow("cover: larger, taller") << QByteArray("png") << QSize(240, 640) << cover
                                           << Screen << QRect(0, 160, 240, 320) << Screen;
    QTest::newRow("cover: smaller") << QByteArray("png") << QSize(120, 160) << cover << Screen
                                    << QRect(0, 0, 120, 160) << Screen;
    QTest::newRow("cover: smaller square") << QByteArray("png") << QSize(256, 256) << cover
                                           << Screen << QRect(32, 0, 192, 256) << Screen;
    QTest::newRow("cover: larger photo") << QByteArray("jpg") << QSize(1920, 1280) << cover
                                         << Screen << QRect(480, 0, 960, 1280) << Screen;
    QTest::newRow("top left: larger") << QByteArray("png") << QSize(480, 640)
                                      << PictureFit::TopLeft << Screen << QRect(0, 0, 240, 320)
                                      << Screen;
    QTest::newRow("top left: larger photo") << QByteArray("jpg") << QSize(480, 640)
                                            << PictureFit::TopLeft << Screen
                                            << QRect(0, 0, 240, 320) << Screen;
    QTest::newRow("top left: smaller") << QByteArray("png") << QSize(120, 100)
                                       << PictureFit::TopLeft << Screen << QRect(0, 0, 120, 100)
                                       << QSize(120, 100);
    QTest::newRow("exact: icon") << QByteArray("png") << QSize(100, 50) << PictureFit::Exact
                                 << QSize(30, 30) << QRect(0, 0, 100, 50) << QSize(30, 30);
    QTest::newRow("exact: photo") << QByteArray("jpg") << QSize(1600, 1600) << PictureFit::Exact
                                  << QSize(40, 40) << QRect(0, 0, 1600, 1600) << QSize(40, 40);
    QTest::newRow("natural") << QByteArray("png") << QSize(300, 200) << PictureFit::Natural
                             << Screen << QRect(0, 0, 300, 200) << QSize(300, 200);
}

void TestPictureFiles::fittedWhileDecoding()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, natural);
    QFETCH(PictureFit, fit);
    QFETCH(QSize, size);
    QFETCH(QRect, kept);
    QFETCH(QSize, result);
    const QString path = m_dir.filePath("p." + QString::fromLatin1(format));
    QVERIFY(TestPictures::framed(natural, kept).save(path, format.constData(), 95));

    const QImage image = decodePicture(path, fit, size);
    QCOMPARE(image.size(), result);
    const QString problem = TestPictures::keptPartProblem(image);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The cache gives the same, at the same size.
    QCOMPARE(PictureCache::load(path, fit, size).size(), result);
}

void TestPictureFiles::screenSizedPictureUnchanged_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<PictureFit>("fit");
    QTest::newRow("PNG, cover") << QByteArray("png") << PictureFit::Cover;
    QTest::newRow("JPEG, cover") << QByteArray("jpg") << PictureFit::Cover;
    QTest::newRow("PNG, top left") << QByteArray("png") << PictureFit::TopLeft;
    QTest::newRow("PNG, exact") << QByteArray("png") << PictureFit::Exact;
}

// A picture of exactly the size it is shown at is the decoder's own, pixel
// for pixel: no scaling pass blurs it.
void TestPictureFiles::screenSizedPictureUnchanged()
{
    QFETCH(QByteArray, format);
    QFETCH(PictureFit, fit);
    QImage noise(Screen, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < Screen.height(); ++y) {
        for (int x = 0; x < Screen.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xff000000);
    }
    const QString path = m_dir.filePath("screen." + QString::fromLatin1(format));
    QVERIFY(noise.save(path, format.constData()));

    const QImage whole = QImageReader(path).read();
    QVERIFY(!whole.isNull());
    QCOMPARE(decodePicture(path, fit, Screen), whole);
}

void TestPictureFiles::overDecoderLimit_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<PictureFit>("fit");
    QTest::addColumn<bool>("shown");
    // The JPEG decoder scales while it decodes: a photo over the limit shows
    // at the size it is shown at; shown whole it is refused.
    QTest::newRow("JPEG at the screen's size") << QByteArray("jpg") << PictureFit::Cover << true;
    QTest::newRow("JPEG as an icon") << QByteArray("jpg") << PictureFit::Exact << true;
    QTest::newRow("JPEG whole") << QByteArray("jpg") << PictureFit::Natural << false;
    // A PNG too: read row by row, it is reduced as it is read.
    QTest::newRow("PNG at the screen's size") << QByteArray("png") << PictureFit::Cover << true;
    QTest::newRow("PNG as an icon") << QByteArray("png") << PictureFit::Exact << true;
    QTest::newRow("PNG whole") << QByteArray("png") << PictureFit::Natural << false;
}

void TestPictureFiles::overDecoderLimit()
{
    QFETCH(QByteArray, format);
    QFETCH(PictureFit, fit);
    QFETCH(bool, shown);
    // 4800 x 3200 decodes to 61 MB: far over a 1 MB limit.
    const QRect kept = fit == PictureFit::Cover ? QRect(1200, 0, 2400, 3200) : QRect(0, 0, 4800, 3200);
    const QString path = m_dir.filePath("big." + QString::fromLatin1(format));
    QVERIFY(TestPictures::framed(QSize(4800, 3200), kept).save(path, format.constData()));
    QImageReader::setAllocationLimit(1);

    const QImage image = decodePicture(path, fit, fit == PictureFit::Exact ? QSize(30, 30) : Screen);
    if (!shown) {
        QVERIFY(image.isNull());
        return;
    }
    const QString problem = TestPictures::keptPartProblem(image);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestPictureFiles::fileOverBoundIsNotRead_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<qint64>("bytes"); // the file padded to this size after the picture
    QTest::addColumn<bool>("read");
    for (const char *format : {"gif", "png", "jpg"}) {
        QTest::addRow("%s at the bound", format) << QByteArray(format) << MaxPictureFileBytes << true;
        QTest::addRow("%s over the bound", format)
            << QByteArray(format) << MaxPictureFileBytes + 1 << false;
    }
}

// A picture file beyond the bound is refused by every reader before it reads
// a byte: a GIF of a gigabyte (the animated wallpaper, shown as the
// background as well) must not be read through at each start.
void TestPictureFiles::fileOverBoundIsNotRead()
{
    QFETCH(QByteArray, format);
    QFETCH(qint64, bytes);
    QFETCH(bool, read);
    const QString path = m_dir.filePath("padded." + QString::fromLatin1(format));
    if (format == "gif") {
        // One red pixel; Qt writes no GIF.
        TestFiles::writeFile(path, QByteArray::fromHex("474946383961010001008000" "00ff0000000000"
                                                       "21f90400000000002c00000000010001000002024401003b"));
    } else {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path, format.constData()));
    }
    QFile file(path);
    // Padding after the picture's end, which every reader leaves alone; a
    // sparse file, so the disk does not fill.
    QVERIFY(file.resize(bytes));
    file.close();

    const QImage image = decodePicture(path, PictureFit::Cover, Screen);
    QCOMPARE(!image.isNull(), read);
    if (read)
        QVERIFY(TestPictures::near(image.pixelColor(120, 160), Qt::red, 8));
    QCOMPARE(pictureSize(path).isValid(), read);
    QCOMPARE(!PictureCache::load(path, PictureFit::Cover, Screen).isNull(), read);
}

// A picture larger decoded than the whole cache: at the size it is shown at,
// it is decoded once and kept; whole, it is refused once, not decoded again
// at every use.
void TestPictureFiles::cacheKeepsWhatIsShownAndRefusesOnce()
{
    const QString path = m_dir.filePath("huge.png");
    QImage huge(2600, 2600, QImage::Format_RGB32);
    huge.fill(Qt::blue);
    QVERIFY(huge.save(path));
    const SettledFiles settled;

    const quint64 before = PictureCache::fileReads();
    for (int i = 0; i < 3; ++i) {
        const QPixmap icon = PictureCache::loadScaled(path, QSize(30, 30));
        QCOMPARE(icon.size(), QSize(30, 30));
        QVERIFY(TestPictures::near(icon.toImage().pixelColor(15, 15), Qt::blue, 4));
        QVERIFY(PictureCache::load(path).isNull());
        QCOMPARE(PictureCache::naturalSize(path), QSize(2600, 2600));
    }
    QCOMPARE(PictureCache::fileReads() - before, quint64(3));
}

void TestPictureFiles::prefetchedAsDecodedHere_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<PictureFit>("fit");
    // A JPEG is fitted by its decoder on the other core; any other picture
    // is decoded whole there and fitted here.
    QTest::newRow("JPEG, cover") << QByteArray("jpg") << PictureFit::Cover;
    QTest::newRow("PNG, cover") << QByteArray("png") << PictureFit::Cover;
    QTest::newRow("PNG, top left") << QByteArray("png") << PictureFit::TopLeft;
}

void TestPictureFiles::prefetchedAsDecodedHere()
{
    QFETCH(QByteArray, format);
    QFETCH(PictureFit, fit);
    const QString path = m_dir.filePath("photo." + QString::fromLatin1(format));
    QVERIFY(TestPictures::framed(QSize(900, 600), QRect(225, 0, 450, 600))
                .save(path, format.constData()));
    const SettledFiles settled;
    const QImage here = decodePicture(path, fit, Screen);
    QVERIFY(!here.isNull());

    prefetchPicture(path, fit, Screen);
    QCOMPARE(decodePicture(path, fit, Screen), here);
}

// A file replaced while (or after) it was decoded on the other core gives the
// new picture.
void TestPictureFiles::prefetchOfAReplacedFile()
{
    const QString path = m_dir.filePath("wall.png");
    const QString next = m_dir.filePath("next.png");
    QImage first(Screen, QImage::Format_RGB32);
    first.fill(Qt::red);
    QImage second(Screen, QImage::Format_RGB32);
    second.fill(Qt::blue);
    QVERIFY(first.save(path) && second.save(next));
    const SettledFiles settled;

    prefetchPicture(path, PictureFit::Cover, Screen);
    // Time for the other core to finish the first picture.
    QTest::qWait(300);
    QVERIFY(QFile::remove(path) && QFile::rename(next, path));
    QCOMPARE(decodePicture(path, PictureFit::Cover, Screen).pixelColor(10, 10), QColor(Qt::blue));
}

// A photo fitted at one start is kept, and read at the next instead of the
// photo, for as long as the photo is the same version and the kept picture
// has the screen's size.
void TestPictureFiles::photoKeptForTheNextStart()
{
    const QString path = m_dir.filePath("photo.jpg");
    const QString kept = m_dir.filePath("kept.png");
    const auto writePhoto = [&] {
        return TestPictures::framed(QSize(900, 600), QRect(225, 0, 450, 600)).save(path);
    };
    QVERIFY(writePhoto());
    const SettledFiles settled;
    const auto atStart = [&] {
        prefetchPicture(path, PictureFit::Cover, Screen, kept);
        return decodePicture(path, PictureFit::Cover, Screen);
    };

    const QImage first = atStart();
    const QString problem = TestPictures::keptPartProblem(first);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_VERIFY(QFileInfo::exists(kept));
    QCOMPARE(QImage(kept).convertToFormat(first.format()), first);

    // A kept picture that says it was made from this photo is taken as it is.
    const QString source = QImageReader(kept).text(QStringLiteral("Source"));
    const auto keep = [&](const QSize &size) {
        QImage stand(size, QImage::Format_RGB32);
        stand.fill(Qt::blue);
        stand.setText(QStringLiteral("Source"), source);
        return stand.save(kept);
    };
    QVERIFY(keep(QSize(100, 100)));
    QCOMPARE(atStart(), first);
    // ... and one of another size is replaced.
    QTRY_COMPARE(QImageReader(kept).size(), Screen);
    QVERIFY(keep(Screen));
    QCOMPARE(atStart().pixelColor(120, 160), QColor(Qt::blue));

    // A new version of the photo is decoded, and kept in turn.
    QVERIFY(QFile::remove(path) && writePhoto());
    QCOMPARE(atStart(), first);
    QTRY_VERIFY(QImageReader(kept).text(QStringLiteral("Source")) != source);
    QCOMPARE(QImage(kept).convertToFormat(first.format()), first);
}

// One who cannot wait for a photo decoding on the other core is told when it
// is decoded, through the event loop, unless gone by then; the photo is then
// taken as decoded.
void TestPictureFiles::photoStillDecodingIsAnnounced()
{
    const QString path = m_dir.filePath("camera.jpg");
    const QRect kept(500, 0, 3000, 4000);
    QVERIFY(TestPictures::noisyFramed(QSize(4000, 4000), kept).save(path));
    const SettledFiles settled;
    const QImage here = decodePicture(path, PictureFit::Cover, Screen);
    const auto nobody = [] { QFAIL("told without waiting"); };
    QVERIFY(pictureDecoded(path, PictureFit::Cover, Screen, 0, nullptr, nobody));

    // Two wait for the same photo at once; one is gone before it is decoded.
    prefetchPicture(path, PictureFit::Cover, Screen);
    QObject waiting;
    auto gone = std::make_unique<QObject>();
    int told = 0;
    int toldGone = 0;
    QVERIFY(!pictureDecoded(path, PictureFit::Cover, Screen, 0, &waiting, [&] { ++told; }));
    QVERIFY(!pictureDecoded(path, PictureFit::Cover, Screen, 0, gone.get(), [&] { ++toldGone; }));
    gone.reset();
    waitForPictures();
    QCOMPARE(told, 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(told, 1);
    QCOMPARE(toldGone, 0);
    QVERIFY(pictureDecoded(path, PictureFit::Cover, Screen, 0, &waiting, nobody));
    QCOMPARE(decodePicture(path, PictureFit::Cover, Screen), here);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(told, 1);
}

void TestPictureFiles::pngAtShownSize_data()
{
    using PngWriter::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<PictureFit>("fit");
    QTest::addColumn<QSize>("size");

    const QSize photo(1300, 1100);
    const auto cover = PictureFit::Cover;
    const auto row = [&](const char *name, Kind kind, int depth, bool interlaced, const QSize &natural,
                         PictureFit fit, const QSize &size) {
        QTest::newRow(name) << int(kind) << depth << interlaced << natural << fit << size;
    };
    row("RGB", Kind::Rgb, 8, false, photo, cover, Screen);
    row("RGB with alpha", Kind::Rgba, 8, false, photo, cover, Screen);
    row("grey", Kind::Grey, 8, false, photo, cover, Screen);
    row("grey with alpha", Kind::GreyAlpha, 8, false, photo, cover, Screen);
    row("palette with transparency", Kind::Palette, 8, false, photo, cover, Screen);
    row("16-bit RGB", Kind::Rgb, 16, false, photo, cover, Screen);
    row("16-bit RGB with alpha, icon", Kind::Rgba, 16, false, photo, PictureFit::Exact, QSize(30, 30));
    row("16-bit grey", Kind::Grey, 16, false, photo, cover, Screen);
    row("interlaced RGB", Kind::Rgb, 8, true, photo, cover, Screen);
    row("interlaced 16-bit RGB with alpha", Kind::Rgba, 16, true, photo, cover, Screen);
    row("interlaced palette, icon", Kind::Palette, 8, true, photo, PictureFit::Exact, QSize(48, 48));
    row("interlaced grey, odd size", Kind::Grey, 8, true, QSize(1999, 1001), cover, Screen);
    row("wide panorama", Kind::Rgb, 8, false, QSize(4100, 600), cover, Screen);
    row("cut, not scaled", Kind::Rgba, 8, false, QSize(1500, 1500), PictureFit::TopLeft, Screen);
    row("interlaced, cut", Kind::Rgb, 8, true, QSize(1500, 1500), PictureFit::TopLeft, Screen);
}

// A PNG larger than it is shown is reduced while libpng reads it, never
// decoded whole (Qt's reader may not even allocate it here), and shows what
// Qt's smooth scaling of the whole picture shows, within the bound the JPEG
// tests allow.
void TestPictureFiles::pngAtShownSize()
{
    QFETCH(int, kind);
    QFETCH(int, depth);
    QFETCH(bool, interlaced);
    QFETCH(QSize, natural);
    QFETCH(PictureFit, fit);
    QFETCH(QSize, size);
    PngWriter::Options o;
    o.kind = PngWriter::Kind(kind);
    o.bitDepth = depth;
    o.interlaced = interlaced;
    const bool alpha = o.kind == PngWriter::Kind::Rgba || o.kind == PngWriter::Kind::GreyAlpha;
    const QImage picture = o.kind == PngWriter::Kind::Palette ? blocks(natural) : colourful(natural, alpha);
    const QString path = m_dir.filePath(QStringLiteral("big.png"));
    QVERIFY(PngWriter::write(path, picture, o));
    const QImage whole = QImageReader(path).read();
    QCOMPARE(whole.size(), natural);
    const QImage expected = scaledByQt(whole, fit, size);

    QImageReader::setAllocationLimit(1);
    const QImage image = decodePicture(path, fit, size);
    QCOMPARE(image.size(), expected.size());
    const double ratio = TestPictures::psnr(image, expected);
    QVERIFY2(ratio >= 32, qPrintable(QStringLiteral("PSNR %1 dB").arg(ratio)));
    QCOMPARE(image.hasAlphaChannel(), whole.hasAlphaChannel());
}

// Beyond the pixels a PNG may have, it is refused from its header, and the
// reason says so with the limit.
void TestPictureFiles::pngOverBudgetSaysWhy()
{
    const QString path = m_dir.filePath(QStringLiteral("huge.png"));
    QVERIFY(writeBytes(path, TestPictures::pngHeader(20000, 20000)));
    QVERIFY(decodePicture(path, PictureFit::Cover, Screen).isNull());
    QCOMPARE(pictureRefusal(path, PictureFit::Cover, Screen),
             QStringLiteral("PNG of 20000 x 20000 px is too large: 400000000 pixels, above the "
                            "67108864 (8192 x 8192) a picture may have"));
    // Just over on one side.
    QVERIFY(writeBytes(path, TestPictures::pngHeader(MaxPictureSide + 1, MaxPictureSide)));
    QVERIFY(pictureRefusal(path, PictureFit::Exact, QSize(30, 30)).contains(QStringLiteral("too large")));
}

void TestPictureFiles::shownUpright_data()
{
    QTest::addColumn<int>("orientation"); // EXIF's, 1 to 8
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<PictureFit>("fit");
    QTest::addColumn<QSize>("size");
    const auto cover = PictureFit::Cover;
    QTest::newRow("turned right (6)") << 6 << false << cover << Screen;
    QTest::newRow("turned right (6), progressive") << 6 << true << cover << Screen;
    QTest::newRow("turned left (8), icon") << 8 << false << PictureFit::Exact << QSize(30, 30);
    QTest::newRow("upside down (3)") << 3 << false << cover << Screen;
    QTest::newRow("upside down (3), progressive") << 3 << true << cover << Screen;
    QTest::newRow("mirrored (2), cut") << 2 << false << PictureFit::TopLeft << Screen;
    QTest::newRow("turned right (6), cut") << 6 << false << PictureFit::TopLeft << Screen;
    QTest::newRow("transposed (5)") << 5 << false << cover << Screen;
    QTest::newRow("transversed (7), progressive") << 7 << true << cover << Screen;
    QTest::newRow("flipped (4), whole") << 4 << false << PictureFit::Natural << QSize();
    QTest::newRow("turned left (8), whole") << 8 << false << PictureFit::Natural << QSize();
}

// A photo's EXIF orientation is honoured whichever way it is read (libjpeg
// scaling and cutting, our progressive reader, whole): what is shown is what
// Qt shows of the photo turned upright.
void TestPictureFiles::shownUpright()
{
    QFETCH(int, orientation);
    QFETCH(bool, progressive);
    QFETCH(PictureFit, fit);
    QFETCH(QSize, size);
    // Blue top left, green bottom left, red on the right: wrong any way shows.
    const QImage stored = TestPictures::framed(QSize(1600, 1200), QRect(0, 0, 800, 1200));
    const QString path = m_dir.filePath(QStringLiteral("camera.jpg"));
    QVERIFY(writeBytes(path, TestPictures::withOrientation(jpegBytes(stored, progressive), orientation)));
    QImageReader upright(path);
    upright.setAutoTransform(true);
    const QImage whole = upright.read();
    QCOMPARE(whole.size(), orientation >= 5 ? QSize(1200, 1600) : QSize(1600, 1200));
    const QImage expected = scaledByQt(whole, fit, size);

    const QImage image = decodePicture(path, fit, size);
    QCOMPARE(image.size(), expected.size());
    const double ratio = TestPictures::psnr(image, expected);
    QVERIFY2(ratio >= 32, qPrintable(QStringLiteral("PSNR %1 dB").arg(ratio)));
}

// A photo rewritten in place at the same length, its modification time put
// back to the nanosecond, is a new version: the picture kept of the old one
// is not taken.
void TestPictureFiles::keptPhotoRewrittenInPlace()
{
    const QString path = m_dir.filePath(QStringLiteral("rewritten.jpg"));
    const QString kept = m_dir.filePath(QStringLiteral("rewritten-kept.png"));
    const auto photo = [](const QColor &colour) {
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(colour);
        return jpegBytes(image);
    };
    QByteArray red = photo(QColor(220, 30, 30));
    QByteArray green = photo(QColor(30, 200, 40));
    // Padded with a comment to one length.
    const qsizetype length = qMax(red.size(), green.size()) + 16;
    for (QByteArray *bytes : {&red, &green}) {
        const int n = int(length - bytes->size()) - 2;
        bytes->insert(2, QByteArray("\xff\xfe", 2) + char(n >> 8) + char(n & 0xff) + QByteArray(n - 2, ' '));
    }
    QCOMPARE(red.size(), green.size());
    QVERIFY(writeBytes(path, red));
    const SettledFiles settled;
    const auto atStart = [&] {
        prefetchPicture(path, PictureFit::Cover, Screen, kept);
        return decodePicture(path, PictureFit::Cover, Screen).pixelColor(120, 160);
    };
    QVERIFY(TestPictures::near(atStart(), QColor(220, 30, 30), 8));
    QTRY_VERIFY(QFileInfo::exists(kept));
    waitForPictures();
    QVERIFY(TestPictures::near(atStart(), QColor(220, 30, 30), 8));

    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QVERIFY(writeBytes(path, green));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    QVERIFY(TestPictures::near(atStart(), QColor(30, 200, 40), 8));
    waitForPictures();
}

// An icon written moments ago, whose stamp proves nothing yet, is decoded
// once and taken from the cache while it stays unchanged; rewritten, it is
// decoded again.
void TestPictureFiles::recentFileKeptWhileUnchanged()
{
    const QString path = m_dir.filePath(QStringLiteral("fresh-icon.png"));
    QImage icon(64, 64, QImage::Format_RGB32);
    icon.fill(Qt::red);
    QVERIFY(icon.save(path));
    // Another file of the folder, watched and rewritten between the loads as
    // a settings file is at each key.
    const QString other = m_dir.filePath(QStringLiteral("fresh-settings.cfg"));
    QVERIFY(writeBytes(other, "a"));
    QVERIFY(FileWatch::watch(QFile::encodeName(other)));
    const quint64 reads = PictureCache::fileReads();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(PictureCache::loadScaled(path, QSize(30, 30)).toImage().pixelColor(15, 15), QColor(Qt::red));
        QVERIFY(writeBytes(other, QByteArray::number(i)));
    }
    QCOMPARE(PictureCache::fileReads(), reads + 1);

    icon.fill(Qt::blue);
    QVERIFY(icon.save(path));
    QCOMPARE(PictureCache::loadScaled(path, QSize(30, 30)).toImage().pixelColor(15, 15), QColor(Qt::blue));
    QCOMPARE(PictureCache::loadScaled(path, QSize(30, 30)).toImage().pixelColor(15, 15), QColor(Qt::blue));
    QCOMPARE(PictureCache::fileReads(), reads + 2);
}

// An icon scaled from a large file is kept on disk and taken from there at
// the next start, however recently its file changed; rewritten in place at
// the same length in the same moment, it is decoded again.
void TestPictureFiles::largeIconKeptAcrossStarts()
{
    const QString path = m_dir.filePath(QStringLiteral("huge-icon.png"));
    const QString folder = m_dir.filePath(QStringLiteral("kept-icons"));
    // Stored, not compressed: every version has the same length.
    PngWriter::Options stored;
    stored.compression = 0;
    const auto icon = [&](QRgb colour) {
        return PngWriter::write(path, QSize(1300, 1100), stored, [&](int, int) { return colour; });
    };
    QVERIFY(icon(qRgb(200, 40, 160)));
    PictureCache::setKeptFolder(folder);
    const auto atStart = [&] {
        PictureCache::clear();
        return PictureCache::loadScaled(path, QSize(30, 30)).toImage().pixelColor(15, 15);
    };
    QCOMPARE(atStart(), QColor(200, 40, 160));
    const QStringList kept = QDir(folder).entryList({QStringLiteral("*.png")});
    QCOMPARE(kept.size(), 1);
    const QString keptPath = folder + QLatin1Char('/') + kept.first();

    // What the kept file holds is what the next start shows.
    QImage stand(30, 30, QImage::Format_RGB32);
    stand.fill(Qt::blue);
    stand.setText(QStringLiteral("Source"), QImageReader(keptPath).text(QStringLiteral("Source")));
    QVERIFY(stand.save(keptPath));
    QCOMPARE(atStart(), QColor(Qt::blue));

    // Rewritten in place, its times put back: a new picture, kept in turn.
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QVERIFY(icon(qRgb(30, 200, 40)));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    QCOMPARE(atStart(), QColor(30, 200, 40));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.png")}), kept);
    QCOMPARE(QImage(keptPath).pixelColor(15, 15), QColor(30, 200, 40));
    PictureCache::setKeptFolder(QString());

    // Small icons and album art are not worth keeping.
    const QString none = m_dir.filePath(QStringLiteral("kept-none"));
    PictureCache::setKeptFolder(none);
    for (const char *name : {"small-icon.png", "cover.jpg"}) {
        const QString small = m_dir.filePath(QString::fromLatin1(name));
        QVERIFY(TestPictures::framed(QSize(120, 120), QRect(0, 0, 120, 120)).save(small));
        QVERIFY(!PictureCache::loadScaled(small, QSize(30, 30)).isNull());
    }
    QVERIFY(!QFileInfo::exists(none));
    PictureCache::setKeptFolder(QString());
}

QTEST_MAIN(TestPictureFiles)
#include "tst_pictures.moc"
