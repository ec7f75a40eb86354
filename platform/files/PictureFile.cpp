#include "platform/files/PictureFile.h"

#include "platform/files/BoundedRead.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

QPixmap readPictureFile(const QString &hostPath)
{
    QFile file;
    if (!BoundedRead::openRegular(hostPath, file))
        return QPixmap();
    // Asking only the decoder the name points to spares loading and asking
    // every decoder there is, as a reader left to guess does before it even
    // looks at the file. A wrong or missing suffix just costs the guess.
    QImageReader named(&file, QFileInfo(hostPath).suffix().toLower().toLatin1());
    named.setAutoDetectImageFormat(false);
    QImage image = named.read();
    if (image.isNull() && file.seek(0)) {
        QImageReader guessing(&file);
        image = guessing.read();
    }
    return QPixmap::fromImage(std::move(image));
}
