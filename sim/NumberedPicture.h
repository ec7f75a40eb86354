#pragma once

#include <QImage>
#include <QString>

namespace NumberedPicture {

// Saves the picture as a PNG named PREFIX-NNN.png in the folder, with the
// first number from 001 that no file has yet; an existing file is never
// replaced. The file's absolute path, or empty with the reason in *error.
QString save(const QImage &picture, const QString &folder, const QString &prefix, QString *error);

} // namespace NumberedPicture
