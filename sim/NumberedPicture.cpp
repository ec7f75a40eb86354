/*
 * Finds a free number by trying to create each file in turn, so the test and the claim are one
 * step and two writers cannot get the same name.
 */
#include "sim/NumberedPicture.h"

#include <QDir>
#include <QFile>

namespace NumberedPicture {

namespace {

constexpr int MaxNumber = 999;

} // namespace

QString save(const QImage &picture, const QString &folder, const QString &prefix, QString *error)
{
    const QDir dir(folder);
    for (int number = 1; number <= MaxNumber; ++number) {
        // Zeros pad the number to three digits: prefix "shot" and 7 give "shot-007.png".
        const QString path = dir.absoluteFilePath(
            QStringLiteral("%1-%2.png").arg(prefix).arg(number, 3, 10, QLatin1Char('0')));
        QFile file(path);
        // NewOnly: a file that appeared meanwhile is skipped, never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a name already taken leads to the next number; another failure, such as a
            // missing folder, ends the search.
            if (file.exists())
                continue;
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
            return QString();
        }
        if (!picture.save(&file, "PNG") || !file.flush()) {
            // A half-written file would pass for a picture and use up its number.
            file.remove();
            *error = QStringLiteral("cannot write %1").arg(path);
            return QString();
        }
        return path;
    }
    *error = QStringLiteral("%1 already holds %2-001.png to %2-%3.png")
                 .arg(dir.absolutePath(), prefix)
                 .arg(MaxNumber);
    return QString();
}

} // namespace NumberedPicture
