#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class QObject;

// How a picture is fitted to the place it is shown in while it is decoded.
enum class PictureFit {
    Natural, // as it is
    Exact,   // scaled to exactly the size, proportions not kept (icons)
    Cover,   // scaled in proportion to cover the size, centred and cut to it (backgrounds)
    TopLeft, // cut to the size from its top-left corner, not scaled (a layer drawn at 0, 0)
};

// Pixels a decoder may hold for one picture. The JPEG and PNG decoders scale
// or cut while they decode and hold about what they give, so a photo of any
// size shows at the size of the screen; a picture decoded whole (GIF, BMP, a
// PNG shown larger than it is or as it is) is refused when it is larger than
// this, as it is refused when over the decoder's own allocation limit.
constexpr qint64 MaxDecodedPixels = qint64(4096) * 4096;

// Pixels a PNG may have at all, however small it is shown: each one is
// inflated and read, a second or so for this many. A 48 MP photo is within it.
constexpr int MaxPictureSide = 8192;
constexpr qint64 MaxPicturePixels = qint64(MaxPictureSide) * MaxPictureSide;

// Bytes of a picture file any reader takes: a 48 MP photo is a fraction of
// it. A larger file is refused unread: a GIF reader goes through every frame
// for the picture's size alone, a gigabyte of them at each start.
constexpr qint64 MaxPictureFileBytes = 64 * 1024 * 1024;

// Decodes a picture file afresh, at the size it is shown at. QPixmap::load()
// keeps what it decoded keyed by whole-second modification time and size, so a
// picture rewritten within the same second at the same size would come back
// as the old one. Only regular files are opened, without blocking and through
// the phone root's resolver: a FIFO in place of a picture would block the
// reader, a link lead off the phone. The decoder is the one the file's suffix names, or,
// when that one cannot read it, whichever recognises its content. A null
// image when the file is missing, unreadable or refused.
QImage decodePicture(const QString &hostPath, PictureFit fit = PictureFit::Natural,
                     const QSize &size = QSize());

// Starts decoding the picture on another core, so that it is decoded while
// the program builds the rest of its start. The next decodePicture() of the
// same file, fit and size takes the result, waiting for it if need be, when
// the file is still the one decoded. A picture already waiting to be taken is
// not started again.
// With keptFile, a picture the decoder had to scale or cut (a photo) is kept
// there as a PNG naming the file's version, and the next start with the same
// version reads that instead of the photo: one file, rewritten only when
// the picture changes.
void prefetchPicture(const QString &hostPath, PictureFit fit, const QSize &size,
                     const QString &keptFile = QString());

// Whether the picture prefetched for these arguments is decoded, waiting up to
// waitMs for it; true too when none was prefetched (decodePicture() decodes it
// then). When false, ready runs on the application's thread once it is, unless
// receiver is gone by then: a photo still decoding need not hold up the screen.
bool pictureDecoded(const QString &hostPath, PictureFit fit, const QSize &size, int waitMs,
                    QObject *receiver, std::function<void()> ready);

// Waits until every picture prefetched so far is decoded. Those waiting through
// pictureDecoded() are told by the event loop after this.
void waitForPictures();

// decodePicture() that keeps a picture the decoder had to scale or cut from a
// file of more than a megapixel (an icon made from a huge file) in keptFile, as a PNG naming the file's version
// and a hash of its first and last 4 KiB, and takes it from there while they
// are the same, however recently the file changed: a start decodes such a
// picture once, not at each start.
QImage decodeKeptPicture(const QString &hostPath, PictureFit fit, const QSize &size,
                         const QString &keptFile);

QPixmap readPictureFile(const QString &hostPath, PictureFit fit = PictureFit::Natural,
                        const QSize &size = QSize());

// Why decodePicture() with these arguments gives a null image: the decoder's
// own message, or the size and the limit it is over; empty when it decodes.
QString pictureRefusal(const QString &hostPath, PictureFit fit = PictureFit::Natural,
                       const QSize &size = QSize());

// The picture's own size, read from its header; invalid when it is not a picture.
QSize pictureSize(const QString &hostPath);
