#include "platform/files/PictureFile.h"

#include <QFileInfo>
#include <QImageReader>

QPixmap readPictureFile(const QString &hostPath)
{
    const QFileInfo file(hostPath);
    if (!file.isFile())
        return QPixmap();
    // Asking only the decoder the name points to spares loading and asking
    // every decoder there is, as a reader left to guess does before it even
    // looks at the file. A wrong or missing suffix just costs the guess.
    QImageReader named(hostPath, file.suffix().toLower().toLatin1());
    named.setAutoDetectImageFormat(false);
    QImage image = named.read();
    if (image.isNull()) {
        QImageReader guessing(hostPath);
        image = guessing.read();
    }
    return QPixmap::fromImage(std::move(image));
}
