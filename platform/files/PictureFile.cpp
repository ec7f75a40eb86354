#include "platform/files/PictureFile.h"

#include "platform/files/BoundedRead.h"
#include "platform/files/FileStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>

#include <future>
#include <map>
#include <optional>

namespace {

qint64 area(const QSize &s)
{
    return qint64(s.width()) * s.height();
}

// Where the picture ends up: the size it is scaled to and the part of it kept.
struct Geometry
{
    QSize scaled;   // invalid: not scaled
    QRect kept;     // in the scaled picture; null: all of it
};

Geometry geometry(const QSize &natural, PictureFit fit, const QSize &size)
{
    Geometry g;
    if (fit == PictureFit::Natural || size.isEmpty() || natural == size)
        return g;
    if (fit == PictureFit::Exact) {
        g.scaled = size;
    } else if (fit == PictureFit::Cover) {
        g.scaled = natural.scaled(size, Qt::KeepAspectRatioByExpanding);
        g.kept = QRect(QPoint((g.scaled.width() - size.width()) / 2,
                              (g.scaled.height() - size.height()) / 2),
                       size);
    } else if (natural.width() > size.width() || natural.height() > size.height()) {
        g.kept = QRect(QPoint(0, 0), natural.boundedTo(size));
    }
    return g;
}

// A whole decoded picture fitted. Scaled as a pixmap, as pictures always
// were: an image scales its transparent edges differently.
QImage fitted(const QImage &image, PictureFit fit, const QSize &size)
{
    const Geometry g = geometry(image.size(), fit, size);
    if (image.isNull() || (!g.scaled.isValid() && g.kept.isNull()))
        return image;
    QPixmap pixmap = QPixmap::fromImage(image);
    if (g.scaled.isValid())
        pixmap = pixmap.scaled(g.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return (g.kept.isNull() ? pixmap : pixmap.copy(g.kept)).toImage();
}

// The picture as the reader gives it: fitted while decoding (JPEG), or whole
// (*whole set), to be fitted by fitted() on the GUI thread, which alone may
// use pixmaps.
QImage decode(QImageReader &reader, PictureFit fit, const QSize &size, bool *whole)
{
    *whole = false;
    const QSize natural = reader.size();
    const QByteArray format = reader.format();
    // Only the JPEG decoder is asked to scale and cut: it does so as it
    // decodes, scaled holding at least an eighth of each side, cut going row
    // by row. Any other picture is decoded whole and then scaled smoothly, as
    // it always was: PNG's own scaling draws icon edges differently.
    if ((format != "jpeg" && format != "jpg") || !natural.isValid()) {
        if (natural.isValid() && area(natural) > MaxDecodedPixels)
            return QImage();
        *whole = true;
        return reader.read();
    }

    const Geometry g = geometry(natural, fit, size);
    const bool scales = g.scaled.isValid();
    const bool cuts = !g.kept.isNull();
    qint64 held = area(natural);
    if (scales)
        held = qMax(area(g.scaled), held / 64);
    else if (cuts)
        held = area(g.kept.size());
    if (held > MaxDecodedPixels)
        return QImage();

    if (scales) {
        reader.setScaledSize(g.scaled);
        if (cuts)
            reader.setScaledClipRect(g.kept);
    } else if (cuts) {
        reader.setClipRect(g.kept);
    }
    return reader.read();
}

bool found(const QImage &image)
{
    return !image.isNull();
}

bool found(const QSize &size)
{
    return size.isValid();
}

// The job done by the decoder the file's suffix names, and, when that one
// gets nothing, by whichever recognises the content.
template <typename Result, typename Job>
Result withDecoder(const QString &hostPath, Job job)
{
    QFile file;
    if (!BoundedRead::openRegular(hostPath, file))
        return Result();
    // Asking only the decoder the name points to spares loading and asking
    // every decoder there is, as a reader left to guess does before it even
    // looks at the file. A wrong or missing suffix just costs the guess.
    QImageReader named(&file, QFileInfo(hostPath).suffix().toLower().toLatin1());
    named.setAutoDetectImageFormat(false);
    Result result = job(named);
    if (!found(result) && file.seek(0)) {
        QImageReader guessing(&file);
        result = job(guessing);
    }
    return result;
}

struct Decoded
{
    QImage image;
    bool whole = false;
    FileStamp stamp; // of the file decoded; invalid if it changed meanwhile
};

Decoded decodeFile(const QString &hostPath, PictureFit fit, const QSize &size)
{
    Decoded d;
    d.stamp = FileStamp::of(hostPath);
    d.image = withDecoder<QImage>(hostPath, [&](QImageReader &reader) {
        return decode(reader, fit, size, &d.whole);
    });
    if (FileStamp::of(hostPath) != d.stamp)
        d.stamp = FileStamp();
    return d;
}

QString prefetchKey(const QString &hostPath, PictureFit fit, const QSize &size)
{
    return hostPath
           + QStringLiteral("\n%1:%2x%3").arg(int(fit)).arg(size.width()).arg(size.height());
}

QMutex prefetchLock;
std::map<QString, std::future<Decoded>> &prefetched()
{
    static std::map<QString, std::future<Decoded>> pending;
    return pending;
}

// The prefetched decoding of the picture, waited for, if there is one.
std::optional<Decoded> takePrefetched(const QString &key)
{
    std::future<Decoded> result;
    {
        QMutexLocker locker(&prefetchLock);
        const auto it = prefetched().find(key);
        if (it == prefetched().end())
            return std::nullopt;
        result = std::move(it->second);
        prefetched().erase(it);
    }
    return result.get();
}

} // namespace

void prefetchPicture(const QString &hostPath, PictureFit fit, const QSize &size)
{
    if (hostPath.isEmpty())
        return;
    auto result = std::async(std::launch::async, decodeFile, hostPath, fit, size);
    QMutexLocker locker(&prefetchLock);
    prefetched()[prefetchKey(hostPath, fit, size)] = std::move(result);
}

QImage decodePicture(const QString &hostPath, PictureFit fit, const QSize &size)
{
    std::optional<Decoded> d = takePrefetched(prefetchKey(hostPath, fit, size));
    // Taken only while the file is still the one decoded.
    if (!d || d->stamp != FileStamp::of(hostPath))
        d = decodeFile(hostPath, fit, size);
    return d->whole ? fitted(d->image, fit, size) : d->image;
}

QSize pictureSize(const QString &hostPath)
{
    return withDecoder<QSize>(hostPath, [](QImageReader &reader) { return reader.size(); });
}

QPixmap readPictureFile(const QString &hostPath, PictureFit fit, const QSize &size)
{
    return QPixmap::fromImage(decodePicture(hostPath, fit, size));
}
