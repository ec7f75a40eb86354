#include "platform/widgets/WarmUp.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QThreadPool>

void startWarmUp()
{
    // Decoders first: the wallpaper is decoded before any text is measured.
    QThreadPool::globalInstance()->start([] {
        QImageReader::supportedImageFormats();
        QFontDatabase::families();
    });
}
