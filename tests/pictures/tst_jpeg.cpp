#include "ProgressiveWriter.h"

#include "platform/files/PictureFile.h"
#include "platform/files/ProgressiveJpeg.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

const QSize Screen(240, 320);

// Gradients, edges and fine stripes: every band of frequencies matters
// somewhere, and colour differs from luma.
QImage scene(const QSize &size, bool grey)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(20, 60, 200));
    sky.setColorAt(0.5, QColor(250, 200, 40));
    sky.setColorAt(1, QColor(30, 160, 60));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor::fromHsv(i * 30, 220, 90 + i * 13));
        const int r = size.width() / (6 + i);
        const QPoint centre(size.width() * (i + 1) / 13, size.height() * ((i * 7) % 12 + 1) / 13);
        painter.drawEllipse(centre, r, r);
    }
    for (int x = 0; x < size.width() / 3; x += 6)
        painter.fillRect(QRect(x, size.height() * 3 / 4, 3, size.height() / 4), Qt::white);
    painter.end();
    return grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
}

QByteArray qtProgressive(const QImage &image, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(true);
    return writer.write(image) ? bytes : QByteArray();
}

// Peak signal-to-noise ratio over the red, green and blue of two pictures.
double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d[3] = {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                              qBlue(p[col]) - qBlue(q[col])};
            squares += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    }
    const double mean = squares / (3.0 * x.width() * x.height());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// What libjpeg gives for the same fit: scaled while decoding, then cut.
QImage throughLibjpeg(const QString &path, PictureFit fit, const QSize &size)
{
    QImageReader reader(path, "jpeg");
    const QSize natural = reader.size();
    if (fit == PictureFit::Exact) {
        reader.setScaledSize(size);
    } else {
        const QSize scaled = natural.scaled(size, Qt::KeepAspectRatioByExpanding);
        reader.setScaledSize(scaled);
        reader.setScaledClipRect(QRect(QPoint((scaled.width() - size.width()) / 2,
                                              (scaled.height() - size.height()) / 2),
                                       size));
    }
    return reader.read();
}

bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

enum class Maker { Qt, QtGrey, Own444, Own422, Own420, OwnGrey };

QByteArray progressive(Maker maker, const QSize &size, int restartInterval = 0)
{
    ProgressiveWriter::Options o;
    o.restartInterval = restartInterval;
    switch (maker) {
    case Maker::Qt:
        return qtProgressive(scene(size, false));
    case Maker::QtGrey:
        return qtProgressive(scene(size, true));
    case Maker::Own444:
        break;
    case Maker::Own422:
        o.lumaH = 2;
        break;
    case Maker::Own420:
        o.lumaH = o.lumaV = 2;
        break;
    case Maker::OwnGrey:
        o.grey = true;
        break;
    }
    return ProgressiveWriter::write(scene(size, o.grey), o);
}

// Where a marker's segment starts (at its 0xFF), -1 if it has none.
int markerAt(const QByteArray &bytes, int marker)
{
    return int(bytes.indexOf(QByteArray(1, char(0xFF)) + char(marker)));
}

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestJpeg : public QObject
{
    Q_OBJECT

private slots:
    void sameAsLibjpegAtFullSize_data();
    void sameAsLibjpegAtFullSize();
    void matchesLibjpeg_data();
    void matchesLibjpeg();
    void refusedHeaders_data();
    void refusedHeaders();
    void refusedFileStillShows();
    void hugeProgressiveIsNobodys();
    void scansMayPassOverTheBlocksOnlySoOften();

private:
    QTemporaryDir m_dir;
};

void TestJpeg::sameAsLibjpegAtFullSize_data()
{
    QTest::addColumn<int>("quality");
    QTest::newRow("coarse") << 25;
    QTest::newRow("fine") << 90;
}

// At full size nothing is averaged away: every coefficient, refinement bit
// and end-of-band run shows. Grey, so that only the transforms' rounding
// differs (about 70 dB); a correction bit added wrongly costs 30 dB.
void TestJpeg::sameAsLibjpegAtFullSize()
{
    QFETCH(int, quality);
    QByteArray bytes = qtProgressive(scene(QSize(803, 611), true), quality);
    const QImage expected = QImage::fromData(bytes, "jpeg");
    QVERIFY(!expected.isNull());
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const QImage image = ProgressiveJpeg::read(&buffer, expected.size());
    QCOMPARE(image.size(), expected.size());
    QCOMPARE(image.format(), expected.format());
    const double ratio = psnr(image, expected);
    QVERIFY2(ratio >= 60, qPrintable(QStringLiteral("PSNR %1 dB").arg(ratio)));
}

void TestJpeg::matchesLibjpeg_data()
{
    QTest::addColumn<Maker>("maker");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<int>("restartInterval");
    QTest::addColumn<PictureFit>("fit");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("keptPart"); // of the file's bytes; 1: whole
    QTest::addColumn<double>("minimumPsnr");

    const auto cover = PictureFit::Cover;
    QTest::newRow("Qt's, landscape") << Maker::Qt << QSize(1600, 900) << 0 << cover << Screen
                                     << 1.0 << 32.0;
    QTest::newRow("Qt's, odd size") << Maker::Qt << QSize(1001, 1377) << 0 << cover << Screen
                                    << 1.0 << 32.0;
    QTest::newRow("Qt's, icon") << Maker::Qt << QSize(640, 480) << 0 << PictureFit::Exact
                                << QSize(30, 30) << 1.0 << 32.0;
    // Scaled by 5 exactly: cut before scaling, at a power of two.
    QTest::newRow("Qt's, cut first") << Maker::Qt << QSize(1200, 1600) << 0 << cover << Screen
                                     << 1.0 << 32.0;
    QTest::newRow("Qt's, grey") << Maker::QtGrey << QSize(1280, 720) << 0 << cover << Screen
                                << 1.0 << 32.0;
    QTest::newRow("Qt's, cut short") << Maker::Qt << QSize(1600, 900) << 0 << cover << Screen
                                     << 0.4 << 28.0;
    QTest::newRow("Qt's, cut in the first scan") << Maker::Qt << QSize(1600, 900) << 0 << cover
                                                 << Screen << 0.05 << 28.0;
    QTest::newRow("4:4:4") << Maker::Own444 << QSize(900, 700) << 0 << cover << Screen << 1.0
                           << 32.0;
    QTest::newRow("4:2:2, restarts") << Maker::Own422 << QSize(900, 700) << 7 << cover << Screen
                                     << 1.0 << 32.0;
    QTest::newRow("4:2:0, restarts") << Maker::Own420 << QSize(1200, 700) << 1 << cover << Screen
                                     << 1.0 << 32.0;
    QTest::newRow("grey, restarts") << Maker::OwnGrey << QSize(700, 900) << 33 << cover << Screen
                                    << 1.0 << 32.0;
    QTest::newRow("4:4:4, restarts, cut short") << Maker::Own444 << QSize(900, 700) << 5 << cover
                                                << Screen << 0.6 << 28.0;
}

// Through decodePicture(), a progressive file shown at half its size or less
// is this reader's, and shows what libjpeg shows for the same fit: the same
// size and placement, and little apart. libjpeg's reduced 2- and 4-point
// transforms average its 8-point output where ours keeps the lowest
// frequencies, it decodes half-size chroma at twice the scale where ours
// upsamples it (33 to 65 dB apart here), and it smooths blocks of a cut file
// whose first AC coefficients never came (31 to 39 dB); a misplaced band or
// block costs far more, a chroma sample one off 26 to 28 dB.
void TestJpeg::matchesLibjpeg()
{
    QFETCH(Maker, maker);
    QFETCH(QSize, natural);
    QFETCH(int, restartInterval);
    QFETCH(PictureFit, fit);
    QFETCH(QSize, size);
    QFETCH(double, keptPart);
    QFETCH(double, minimumPsnr);
    QByteArray bytes = progressive(maker, natural, restartInterval);
    QVERIFY(!bytes.isEmpty());
    bytes.truncate(qsizetype(bytes.size() * keptPart));
    const QString path = m_dir.filePath(QStringLiteral("p.jpg"));
    QVERIFY(save(path, bytes));

    const QImage expected = throughLibjpeg(path, fit, size);
    QVERIFY(!expected.isNull());
    const QImage image = decodePicture(path, fit, size);
    QCOMPARE(image.size(), expected.size());
    QCOMPARE(image.format(), expected.format());
    const double ratio = psnr(image, expected);
    QVERIFY2(ratio >= minimumPsnr, qPrintable(QStringLiteral("PSNR %1 dB").arg(ratio)));

    // It was this reader's.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QSize scaled = fit == PictureFit::Exact
                             ? size
                             : natural.scaled(size, Qt::KeepAspectRatioByExpanding);
    const QRect kept = fit == PictureFit::Exact
                           ? QRect()
                           : QRect(QPoint((scaled.width() - size.width()) / 2,
                                          (scaled.height() - size.height()) / 2),
                                   size);
    QCOMPARE(ProgressiveJpeg::read(&file, scaled, kept), image);
}

void TestJpeg::refusedHeaders_data()
{
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("offset"); // from the marker's 0xFF
    QTest::addColumn<QByteArray>("replacement");

    // Frame header: FF C2 length(2) precision height(2) width(2) count, then
    // per component id, factors, table.
    QTest::newRow("12 bits") << 0xC2 << 4 << QByteArray("\x0C", 1);
    QTest::newRow("no height") << 0xC2 << 5 << QByteArray("\0\0", 2);
    QTest::newRow("two components") << 0xC2 << 9 << QByteArray("\x02", 1);
    QTest::newRow("sampling factor 0") << 0xC2 << 11 << QByteArray("\x02", 1);
    QTest::newRow("sampling factor 5") << 0xC2 << 11 << QByteArray("\x51", 1);
    QTest::newRow("table 4") << 0xC2 << 12 << QByteArray("\x04", 1);
    QTest::newRow("same id twice") << 0xC2 << 13 << QByteArray("\x01", 1);
    // 65535 × 65535, luma 4 × 4: far over the memory allowed.
    QTest::newRow("huge") << 0xC2 << 5 << QByteArray("\xFF\xFF\xFF\xFF\x03\x01\x44", 7);
    // The first scan's header: FF DA length(2) count, then (id, tables) for
    // each of the three components, Ss, Se, Ah/Al.
    QTest::newRow("unknown component") << 0xDA << 5 << QByteArray("\x09", 1);
    QTest::newRow("DC table 4") << 0xDA << 6 << QByteArray("\x40", 1);
    QTest::newRow("DC scan with AC band") << 0xDA << 12 << QByteArray("\x05", 1);
    QTest::newRow("Al 14") << 0xDA << 13 << QByteArray("\x0E", 1);
    // Huffman table: more codes of a length than it has.
    QTest::newRow("overfull Huffman table") << 0xC4 << 5 << QByteArray("\x03", 1);
    // Quantisation table: 4 is no table.
    QTest::newRow("quantisation table 4") << 0xDB << 4 << QByteArray("\x04", 1);
    QTest::newRow("baseline") << 0xC2 << 1 << QByteArray("\xC0", 1);
}

// Headers the reader does not take, or that are broken, are refused, with no
// read or write out of bounds (the fuzz target looks further).
void TestJpeg::refusedHeaders()
{
    QFETCH(int, marker);
    QFETCH(int, offset);
    QFETCH(QByteArray, replacement);
    QByteArray bytes = progressive(Maker::Qt, QSize(640, 480));
    // Sound as it is.
    {
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QVERIFY(!ProgressiveJpeg::read(&buffer, QSize(160, 120)).isNull());
    }
    const int at = markerAt(bytes, marker);
    QVERIFY(at >= 0);
    bytes.replace(at + offset, replacement.size(), replacement);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(ProgressiveJpeg::read(&buffer, QSize(160, 120)).isNull());
}

// A JPEG this reader does not take is libjpeg's, from where libjpeg was.
void TestJpeg::refusedFileStillShows()
{
    const QString path = m_dir.filePath(QStringLiteral("baseline.jpg"));
    QVERIFY(scene(QSize(1600, 900), false).save(path, "jpeg", 90));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(ProgressiveJpeg::read(&file, QSize(569, 320)).isNull());

    const QImage expected = throughLibjpeg(path, PictureFit::Cover, Screen);
    QVERIFY(!expected.isNull());
    QCOMPARE(decodePicture(path, PictureFit::Cover, Screen), expected);
}

// A progressive picture whose coefficients would pass this reader's budget is
// not libjpeg's either, which would keep every one of them: a few hundred
// bytes asking for 24000 × 24000 cost it more than a gigabyte.
void TestJpeg::hugeProgressiveIsNobodys()
{
    ProgressiveWriter::Options grey;
    grey.grey = true;
    QByteArray bytes = ProgressiveWriter::write(scene(QSize(640, 480), true), grey);
    const int at = markerAt(bytes, 0xC2);
    QVERIFY(at >= 0);
    const QString path = m_dir.filePath(QStringLiteral("huge.jpg"));
    QVERIFY(save(path, bytes));
    QVERIFY(!decodePicture(path, PictureFit::Cover, Screen).isNull());

    bytes.replace(at + 5, 4, QByteArray("\x5D\xC0\x5D\xC0", 4));
    QVERIFY(save(path, bytes));
    QCOMPARE(QImageReader(path).size(), QSize(24000, 24000));
    QVERIFY(decodePicture(path, PictureFit::Cover, Screen).isNull());
}

// Scans that code nothing but a run of empty blocks pass over every block in
// a few bytes; past 24 passes over the picture the reader stops, and shows
// what the scans so far made.
void TestJpeg::scansMayPassOverTheBlocksOnlySoOften()
{
    ProgressiveWriter::Options grey;
    grey.grey = true;
    const QByteArray bytes = ProgressiveWriter::write(scene(QSize(640, 480), true), grey);
    const auto read = [](QByteArray file) {
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        return ProgressiveJpeg::read(&buffer, QSize(160, 120));
    };
    // After the DC scan: AC scans of the last frequency alone, each one run
    // of all 80 × 60 blocks.
    const auto withIdleScans = [&](int n) {
        ProgressiveWriter::detail::Bits run;
        const int blocks = 80 * 60;
        const int r = ProgressiveWriter::detail::magnitude(blocks) - 1;
        run.put(ProgressiveWriter::detail::acCode(r << 4), 8);
        run.put(blocks - (1 << r), r);
        run.flush();
        const QByteArray scan = QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x3F\x3F\x00", 10)
                                + run.bytes;
        QByteArray file = bytes;
        const int dc = markerAt(file, 0xDA);
        file.insert(int(file.indexOf(QByteArray("\xFF\xDA", 2), dc + 2)), scan.repeated(n));
        return file;
    };
    const QImage whole = read(bytes);
    QVERIFY(!whole.isNull());
    QCOMPARE(read(withIdleScans(4)), whole);
    const QImage stopped = read(withIdleScans(40));
    QVERIFY(!stopped.isNull());
    QVERIFY(stopped != whole);
}

QTEST_MAIN(TestJpeg)
#include "tst_jpeg.moc"
