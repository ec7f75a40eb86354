/*
 * Turns relative paths into files under one root and keeps a tally of the outcome. The public
 * savers go through prepare(), which creates the parent folder, then append the relative path to
 * m_written or m_failed, so a path saved twice is listed twice. Callers may ignore the returned
 * bool and read the lists afterwards.
 */
#include "ArtSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

ArtSink::ArtSink(const QString &root)
    : m_root(QDir::cleanPath(root))
{
}

QString ArtSink::prepare(const QString &relPath)
{
    const QString path = m_root + QLatin1Char('/') + relPath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

namespace {

// An alpha format with all pixels at 255 still counts as opaque; the scan stops at the first pixel
// below that.
bool isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

bool ArtSink::save(const QString &relPath, const QImage &image, const char *format, int quality)
{
    const QString path = prepare(relPath);
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    // Opaque pictures drop their alpha channel: smaller files, same look.
    const QImage out = image.convertToFormat(isOpaque(image) ? QImage::Format_RGB32
                                                              : QImage::Format_ARGB32);
    const bool ok = writer.write(out);
    (ok ? m_written : m_failed) << relPath;
    return ok;
}

bool ArtSink::savePng(const QString &relPath, const QImage &image)
{
    // For PNG the writer's quality is the compression: 0 packs hardest.
    return save(relPath, image, "png", 0);
}

bool ArtSink::saveJpeg(const QString &relPath, const QImage &image, int quality)
{
    // JPEG has no alpha, so it goes here, and isOpaque() then returns at its first test.
    return save(relPath, image.convertToFormat(QImage::Format_RGB32), "jpeg", quality);
}

bool ArtSink::touch(const QString &relPath)
{
    // Truncating empties a file that already exists.
    QFile file(prepare(relPath));
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    (ok ? m_written : m_failed) << relPath;
    return ok;
}

bool ArtSink::saveBytes(const QString &relPath, const QByteArray &bytes)
{
    QFile file(prepare(relPath));
    // Empty input is recorded as failed before the open, so an existing file keeps its contents.
    const bool ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && file.write(bytes) == bytes.size();
    (ok ? m_written : m_failed) << relPath;
    return ok;
}
