#pragma once

#include <QPixmap>
#include <QString>

// Decodes a picture file afresh. QPixmap::load() keeps what it decoded keyed by
// whole-second modification time and size, so a picture rewritten within the
// same second at the same size would come back as the old one. Only regular
// files are opened, without blocking and through the phone root's resolver: a
// FIFO in place of a picture would block the reader, a link lead off the phone. The
// decoder is the one the file's suffix names, or, when that one cannot read
// it, whichever recognises its content.
QPixmap readPictureFile(const QString &hostPath);
