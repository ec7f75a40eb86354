/*
 * Has a pool thread ask for the font families, discarding the answer.
 */
#include "platform/widgets/WarmUp.h"

#include <QFontDatabase>
#include <QThreadPool>

void startWarmUp()
{
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}
