#pragma once

// Files a test case puts in place before it looks at what the product makes
// of them. A file that cannot be written fails the running test.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QTest>

namespace TestFiles {

// Replaces the file with these bytes, making its folders on the way.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY2(QDir().mkpath(QFileInfo(path).absolutePath()), qPrintable(path));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A picture of one colour, in the format its suffix names; a second colour,
// when given, fills the top half (to tell up from down).
inline void writePicture(const QString &path, const QSize &size, const QColor &colour,
                         const QColor &topHalf = QColor())
{
    QVERIFY2(QDir().mkpath(QFileInfo(path).absolutePath()), qPrintable(path));
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    if (topHalf.isValid()) {
        for (int y = 0; y < size.height() / 2; ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixelColor(x, y, topHalf);
        }
    }
    QVERIFY2(image.save(path), qPrintable(path));
}

} // namespace TestFiles
