#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Writes pictures below one output folder, creating sub-folders as needed,
// and remembers what it wrote so the run can report it.
class ArtSink
{
public:
    explicit ArtSink(const QString &root);

    QString root() const { return m_root; }

    // relPath is relative to the root, e.g. "base/up.png".
    bool savePng(const QString &relPath, const QImage &image);
    bool saveJpeg(const QString &relPath, const QImage &image, int quality = 88);
    // An empty file (track placeholders).
    bool touch(const QString &relPath);
    // A file of the given bytes (formats Qt cannot write).
    bool saveBytes(const QString &relPath, const QByteArray &bytes);

    QStringList written() const { return m_written; }
    QStringList failed() const { return m_failed; }

private:
    bool save(const QString &relPath, const QImage &image, const char *format, int quality);
    QString prepare(const QString &relPath);

    QString m_root;
    QStringList m_written;
    QStringList m_failed;
};
