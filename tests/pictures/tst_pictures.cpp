#include "SettledFiles.h"
#include "TestFiles.h"
#include "TestPictures.h"

#include "platform/files/PictureCache.h"
#include "platform/files/PictureFile.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QSize Screen(240, 320);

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
    // at the size it is shown at. A PNG is decoded whole first: refused.
    QTest::newRow("JPEG at the screen's size") << QByteArray("jpg") << PictureFit::Cover << true;
    QTest::newRow("JPEG as an icon") << QByteArray("jpg") << PictureFit::Exact << true;
    QTest::newRow("JPEG whole") << QByteArray("jpg") << PictureFit::Natural << false;
    QTest::newRow("PNG at the screen's size") << QByteArray("png") << PictureFit::Cover << false;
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

QTEST_MAIN(TestPictureFiles)
#include "tst_pictures.moc"
