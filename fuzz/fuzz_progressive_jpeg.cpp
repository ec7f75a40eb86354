// Feeds arbitrary bytes to the progressive JPEG reader as a file, asked for
// a half, a fifth and an eighth of the size its header gives (4/8, 2/8 and
// 1/8 decoding), the fifth also cut. A crash, a read or write out of bounds
// (AddressSanitizer), a hang, or a picture of another size than asked is a
// finding.
#include "FuzzSupport.h"
#include "platform/files/ProgressiveJpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QLoggingCategory>

#include <cstdint>

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // libjpeg's complaints about broken inputs would only slow the search.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg=false"));
        return true;
    }();
    Q_UNUSED(quiet);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                               qsizetype(size));
    QSize natural;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        natural = QImageReader(&buffer, "jpeg").size();
    }
    if (!natural.isValid())
        natural = QSize(64, 48);
    for (const int divisor : {2, 5, 8}) {
        const QSize scaled = (natural / divisor).expandedTo(QSize(1, 1));
        const QRect cut = divisor == 5 ? QRect(QPoint(scaled.width() / 4, 0), scaled / 2)
                                       : QRect();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QImage image = ProgressiveJpeg::read(&buffer, scaled, cut);
        check(image.isNull() || image.size() == (cut.isEmpty() ? scaled : cut.size()),
              "picture of another size than asked");
    }
    return 0;
}
