#include "platform/files/PictureFile.h"

#include "platform/files/BoundedRead.h"
#include "platform/files/FileStamp.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PngRows.h"
#include "platform/files/ProgressiveJpeg.h"
#include "platform/files/ZConfigFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QPointer>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// Which way the file's pixels are turned to be shown upright (EXIF orientation).
using Turn = QImageIOHandler::Transformations;

bool swapsSides(Turn turn)
{
    return turn & QImageIOHandler::TransformationRotate90;
}

// The picture turned as QImageReader's automatic transformation turns it.
QImage turned(QImage image, Turn turn)
{
    if (turn == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = std::move(image).mirrored(turn & QImageIOHandler::TransformationMirror,
                                      turn & QImageIOHandler::TransformationFlip);
    return swapsSides(turn) ? image.transformed(QTransform().rotate(90)) : image;
}

// Where a rectangle of the upright picture is in the file's, both at the
// file's size `stored`; a null rectangle stays null.
QRect unturned(const QRect &upright, const QSize &stored, Turn turn)
{
    if (upright.isNull() || turn == QImageIOHandler::TransformationNone)
        return upright;
    const int w = stored.width();
    const int h = stored.height();
    // A corner of the upright picture (u, v) in the file, on pixel edges.
    const auto back = [&](int u, int v) {
        if (turn == QImageIOHandler::TransformationRotate270)
            return QPoint(w - v, u);
        int x = u, y = v;
        if (swapsSides(turn)) {
            x = v;
            y = h - u;
        }
        if (turn & QImageIOHandler::TransformationMirror)
            x = w - x;
        if (turn & QImageIOHandler::TransformationFlip)
            y = h - y;
        return QPoint(x, y);
    };
    const QPoint a = back(upright.left(), upright.top());
    const QPoint b = back(upright.left() + upright.width(), upright.top() + upright.height());
    return QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())),
                 QSize(qAbs(a.x() - b.x()), qAbs(a.y() - b.y())));
}

// A PNG this large, shown smaller, is read row by row; a smaller one whole,
// scaled as pictures always were (icon edges look the same).
constexpr qint64 RowsFromPixels = qint64(1024) * 1024;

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

// What a decoding gave, and how.
struct Decoded
{
    QImage image;
    bool whole = false;   // decoded whole: fitted() still to do, on the GUI thread
    bool reduced = false; // scaled or cut while decoding: cheaper to keep than to decode
    bool large = false;   // of more than a megapixel: a small one costs little to decode again
    FileStamp stamp;      // of the file decoded; invalid if it changed meanwhile
    QString refusal;      // why there is no image
    QString keptKey;      // non-empty: to be kept under this key
};

// The picture as the reader gives it: fitted while decoding (JPEG), or whole,
// to be fitted by fitted() on the GUI thread, which alone may use pixmaps.
QImage decode(QImageReader &reader, PictureFit fit, const QSize &size, Decoded &d)
{
    d.whole = false;
    d.reduced = false;
    const QSize stored = reader.size();
    d.large = stored.isValid() && area(stored) > RowsFromPixels;
    const QByteArray format = reader.format();
    // A camera's photo is stored as the sensor saw it: shown the way up its
    // orientation says. Scaling and cutting are asked in the file's terms.
    const Turn turn = stored.isValid() ? reader.transformation() : Turn();
    reader.setAutoTransform(true);
    const QSize natural = swapsSides(turn) ? stored.transposed() : stored;
    const auto tooLarge = [&](qint64 held) {
        d.refusal = QStringLiteral("%1 of %2 x %3 px needs %4 pixels decoded, above the limit of %5 (%6 x %6)")
                        .arg(QString::fromLatin1(format.toUpper()))
                        .arg(natural.width())
                        .arg(natural.height())
                        .arg(held)
                        .arg(MaxDecodedPixels)
                        .arg(4096);
        return QImage();
    };
    const auto read = [&] {
        const QImage image = reader.read();
        if (image.isNull())
            d.refusal = reader.errorString();
        return image;
    };
    const Geometry g = geometry(natural, fit, size);
    const bool scales = g.scaled.isValid();
    const bool cuts = !g.kept.isNull();
    const QSize fileScaled = swapsSides(turn) ? g.scaled.transposed() : g.scaled;
    const QRect fileKept = unturned(g.kept, scales ? fileScaled : stored, turn);
    QIODevice *device = reader.device();

    if (format == "png" && stored.isValid()) {
        if (area(stored) > MaxPicturePixels) {
            d.refusal = QStringLiteral("PNG of %1 x %2 px is too large: %3 pixels, above the "
                                       "%4 (%5 x %5) a picture may have")
                            .arg(natural.width())
                            .arg(natural.height())
                            .arg(area(natural))
                            .arg(MaxPicturePixels)
                            .arg(MaxPictureSide);
            return QImage();
        }
        const bool reduces = (scales && g.scaled.width() <= natural.width()
                              && g.scaled.height() <= natural.height())
                             || (!scales && cuts);
        if (reduces && (area(stored) > RowsFromPixels || area(stored) > MaxDecodedPixels)) {
            if (!device->seek(0))
                return QImage();
            const QImage image = PngRows::read(device, scales ? fileScaled : stored, fileKept);
            if (image.isNull())
                d.refusal = QStringLiteral("damaged PNG");
            d.reduced = true;
            return turned(image, turn);
        }
    }
    if ((format != "jpeg" && format != "jpg") || !stored.isValid()) {
        if (stored.isValid() && area(stored) > MaxDecodedPixels)
            return tooLarge(area(stored));
        d.whole = true;
        return read();
    }

    qint64 held = area(natural);
    if (scales)
        held = qMax(area(g.scaled), held / 64);
    else if (cuts)
        held = area(g.kept.size());
    if (held > MaxDecodedPixels)
        return tooLarge(held);

    // libjpeg holds every coefficient of a progressive file, whatever size it
    // gives: shown at half its size or less, ours keeps only those needed;
    // otherwise libjpeg takes it only within the memory ours may use.
    const qint64 at = device->pos();
    if (!device->seek(0))
        return QImage();
    if (scales && 2 * g.scaled.width() <= natural.width()
        && 2 * g.scaled.height() <= natural.height()) {
        const QImage image = ProgressiveJpeg::read(device, fileScaled, fileKept);
        if (!image.isNull()) {
            d.reduced = true;
            return turned(image, turn);
        }
        if (!device->seek(0))
            return QImage();
    }
    // libjpeg goes on from where it was.
    if (ProgressiveJpeg::tooLargeForLibjpeg(device)) {
        d.refusal = QStringLiteral("JPEG of %1 x %2 px needs more memory to decode than a picture may take")
                        .arg(natural.width())
                        .arg(natural.height());
        return QImage();
    }
    if (!device->seek(at))
        return QImage();

    if (scales) {
        reader.setScaledSize(fileScaled);
        if (cuts)
            reader.setScaledClipRect(fileKept);
    } else if (cuts) {
        reader.setClipRect(fileKept);
    }
    d.reduced = scales || cuts;
    return read();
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
    if (!BoundedRead::openRegular(hostPath, file, MaxPictureFileBytes))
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

QString pictureKey(const QString &hostPath, PictureFit fit, const QSize &size)
{
    return hostPath
           + QStringLiteral("\n%1:%2x%3").arg(int(fit)).arg(size.width()).arg(size.height());
}

// The kept picture names what it was made from: the file, its version, the
// fit; hashed, as picture texts come back with their blanks changed. The
// version is all that tells the file's content: a file rewritten in place
// at its length, its time put back, still has a new change time.
const QString KeptSource = QStringLiteral("Source");

QString keptKey(const QString &hostPath, const FileStamp &s, PictureFit fit, const QSize &size)
{
    const QString key = pictureKey(hostPath, fit, size)
                        + QStringLiteral("\n%1:%2:%3:%4:%5")
                              .arg(quint64(s.stamp.device))
                              .arg(quint64(s.stamp.inode))
                              .arg(qint64(s.stamp.size))
                              .arg(s.stamp.mtimeNs)
                              .arg(s.stamp.ctimeNs);
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The kept picture if it was made from this version of the file, at this size.
QImage readKept(const QString &keptFile, const QString &key, const QSize &size)
{
    QFile file;
    if (!BoundedRead::openRegular(keptFile, file, MaxPictureFileBytes))
        return QImage();
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    if (reader.size() != size || reader.text(KeptSource) != key)
        return QImage();
    const QImage image = reader.read();
    return image.size() == size ? image : QImage();
}

void writeKept(const QString &keptFile, const QString &key, QImage image)
{
    image.setText(KeptSource, key);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.save(&buffer, "png"))
        ZConfigFile::writeAtomically(QFile::encodeName(keptFile), bytes);
}

// The picture decoded, or taken from keptFile (when given) if that was made
// from this version of it; a picture worth keeping is marked to be kept there.
// What tells the file's content beyond its stamp, which a file rewritten
// within the same clock tick at the same length keeps: its first and last
// 4 KiB, hashed. Empty when it cannot be read.
QByteArray endsHash(const QString &hostPath)
{
    QFile file;
    if (!BoundedRead::openRegular(hostPath, file, MaxPictureFileBytes))
        return QByteArray();
    constexpr qint64 Block = 4096;
    QByteArray ends = file.read(Block);
    if (file.size() > Block && file.seek(qMax(Block, file.size() - Block)))
        ends += file.read(Block);
    return QCryptographicHash::hash(ends, QCryptographicHash::Sha256).toHex();
}

// With `hashed`, the kept picture also names the hash of the file's ends, and
// is kept and taken whatever the file's age.
Decoded decodeFile(const QString &hostPath, PictureFit fit, const QSize &size,
                   const QString &keptFile = QString(), bool hashed = false)
{
    Decoded d;
    d.stamp = FileStamp::of(hostPath);
    // A version that may still change under the same stamp is never kept,
    // unless its content is named too.
    const bool keeps = !keptFile.isEmpty() && d.stamp.isValid() && (hashed || !d.stamp.recent);
    const QByteArray ends = keeps && hashed ? endsHash(hostPath) : QByteArray();
    const QString key = keeps ? keptKey(hostPath, d.stamp, fit, size) + QString::fromLatin1(ends)
                              : QString();
    if (keeps) {
        d.image = readKept(keptFile, key, size);
        if (!d.image.isNull())
            return d;
    }
    d.image = withDecoder<QImage>(hostPath, [&](QImageReader &reader) {
        return decode(reader, fit, size, d);
    });
    const FileStamp after = FileStamp::of(hostPath);
    const bool same = hashed ? after.isValid() && after.stamp == d.stamp.stamp
                                   && endsHash(hostPath) == ends
                             : after == d.stamp;
    if (!same)
        d.stamp = FileStamp();
    else if (keeps && d.reduced && (d.large || !hashed) && !d.image.isNull())
        d.keptKey = key;
    return d;
}

QMutex prefetchLock;

// One who waits for a prefetched picture: told on its own thread, if still there.
struct Waiter
{
    QPointer<QObject> receiver;
    std::function<void()> ready;
};

struct Prefetch
{
    std::shared_future<Decoded> result;
    std::vector<Waiter> waiting; // until the result is there
};

std::map<QString, Prefetch> &prefetched()
{
    static std::map<QString, Prefetch> pending;
    return pending;
}

// A prefetch at work: told once those waiting for its picture are told, done
// once it has also kept it. The application waits for them as it ends, while
// everything they use is still there.
struct Job
{
    std::shared_future<void> told;
    std::shared_future<void> done;
};

std::vector<Job> &working()
{
    static std::vector<Job> jobs;
    static const bool waited = [] {
        qAddPostRoutine([] { working().clear(); });
        return true;
    }();
    Q_UNUSED(waited);
    return jobs;
}

bool isReady(const std::shared_future<Decoded> &result)
{
    return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Tells those waiting for the picture under key that it is decoded.
void announce(const QString &key)
{
    std::vector<Waiter> waiting;
    {
        QMutexLocker locker(&prefetchLock);
        const auto it = prefetched().find(key);
        if (it != prefetched().end())
            waiting.swap(it->second.waiting);
    }
    for (Waiter &w : waiting) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [w = std::move(w)] {
                if (w.receiver)
                    w.ready();
            },
            Qt::QueuedConnection);
    }
}

// The prefetched decoding of the picture, waited for, if there is one.
std::optional<Decoded> takePrefetched(const QString &key)
{
    std::shared_future<Decoded> result;
    {
        QMutexLocker locker(&prefetchLock);
        const auto it = prefetched().find(key);
        if (it == prefetched().end())
            return std::nullopt;
        result = it->second.result;
        prefetched().erase(it);
    }
    return result.get();
}

} // namespace

void prefetchPicture(const QString &hostPath, PictureFit fit, const QSize &size,
                     const QString &keptFile)
{
    const QString key = pictureKey(hostPath, fit, size);
    QMutexLocker locker(&prefetchLock);
    // Under way already: decoded once.
    if (hostPath.isEmpty() || prefetched().count(key))
        return;
    auto promise = std::make_shared<std::promise<Decoded>>();
    auto told = std::make_shared<std::promise<void>>();
    prefetched()[key].result = promise->get_future().share();
    Job job;
    job.told = told->get_future().share();
    job.done = std::async(std::launch::async, [=] {
                   // On a busy phone the screen's own work comes first.
                   setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
                   const Decoded d = decodeFile(hostPath, fit, size, keptFile);
                   promise->set_value(d);
                   announce(key);
                   told->set_value();
                   // Written after the picture is handed over: the screen does not wait for it.
                   if (!d.keptKey.isEmpty())
                       writeKept(keptFile, d.keptKey, d.image);
               }).share();
    working().push_back(std::move(job));
}

bool pictureDecoded(const QString &hostPath, PictureFit fit, const QSize &size, int waitMs,
                    QObject *receiver, std::function<void()> ready)
{
    const QString key = pictureKey(hostPath, fit, size);
    std::shared_future<Decoded> result;
    {
        QMutexLocker locker(&prefetchLock);
        const auto it = prefetched().find(key);
        if (it == prefetched().end())
            return true;
        result = it->second.result;
    }
    if (result.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready)
        return true;
    QMutexLocker locker(&prefetchLock);
    const auto it = prefetched().find(key);
    // The decoder hands its result over before it looks for those waiting.
    if (it == prefetched().end() || isReady(it->second.result))
        return true;
    it->second.waiting.push_back({receiver, std::move(ready)});
    return false;
}

void waitForPictures()
{
    std::vector<Job> jobs;
    {
        QMutexLocker locker(&prefetchLock);
        jobs = working();
    }
    for (const Job &job : jobs)
        job.told.wait();
}

QImage decodePicture(const QString &hostPath, PictureFit fit, const QSize &size)
{
    std::optional<Decoded> d = takePrefetched(pictureKey(hostPath, fit, size));
    // Taken only while the file is still the one decoded.
    if (!d || d->stamp != FileStamp::of(hostPath))
        d = decodeFile(hostPath, fit, size);
    return d->whole ? fitted(d->image, fit, size) : d->image;
}

namespace {

// The folder of a host path made, inside the phone root, if it is missing.
bool makeFolderOf(const QString &hostPath)
{
    QByteArray name;
    const int parent = PhoneRoot::openFolderOf(QFileInfo(hostPath).path(), false, &name);
    if (parent < 0)
        return false;
    const bool made = ::mkdirat(parent, name.constData(), 0700) == 0 || errno == EEXIST;
    ::close(parent);
    return made;
}

} // namespace

QImage decodeKeptPicture(const QString &hostPath, PictureFit fit, const QSize &size,
                         const QString &keptFile)
{
    const Decoded d = decodeFile(hostPath, fit, size, keptFile, true);
    if (!d.keptKey.isEmpty() && makeFolderOf(keptFile))
        writeKept(keptFile, d.keptKey, d.image);
    return d.whole ? fitted(d.image, fit, size) : d.image;
}

QString pictureRefusal(const QString &hostPath, PictureFit fit, const QSize &size)
{
    QFile file;
    if (!BoundedRead::openRegular(hostPath, file))
        return QStringLiteral("not a regular file that can be opened");
    if (file.size() > MaxPictureFileBytes)
        return QStringLiteral("file of %1 bytes is too large: above the %2 (%3 MiB) a picture "
                              "file may have")
            .arg(file.size())
            .arg(MaxPictureFileBytes)
            .arg(MaxPictureFileBytes / (1024 * 1024));
    // The reason of a decoder that recognised the picture's size, if one did.
    QString reason;
    bool sized = false;
    const QImage image = withDecoder<QImage>(hostPath, [&](QImageReader &reader) {
        Decoded d;
        const bool hasSize = reader.size().isValid();
        const QImage decoded = decode(reader, fit, size, d);
        if (!sized || hasSize)
            reason = d.refusal;
        sized = sized || hasSize;
        return decoded;
    });
    return image.isNull() ? reason : QString();
}

QSize pictureSize(const QString &hostPath)
{
    return withDecoder<QSize>(hostPath, [](QImageReader &reader) { return reader.size(); });
}

QPixmap readPictureFile(const QString &hostPath, PictureFit fit, const QSize &size)
{
    return QPixmap::fromImage(decodePicture(hostPath, fit, size));
}
