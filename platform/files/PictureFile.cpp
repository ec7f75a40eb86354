#include "platform/files/PictureFile.h"

#include <QFileInfo>
#include <QImageReader>

QPixmap readPictureFile(const QString &hostPath)
{
    if (!QFileInfo(hostPath).isFile())
        return QPixmap();
    QImageReader reader(hostPath);
    return QPixmap::fromImage(reader.read());
}
