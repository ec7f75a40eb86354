#pragma once

#include "platform/files/FileWatch.h"

#include <QByteArray>
#include <QString>

// A small file of the phone read again and again (the kernel's memory report,
// the processor's speed), kept open between reads while its folder is
// watched: a read is then one pread(2). The kernel makes such a file anew at
// each read from its start; a file put in its place is noticed by the watch
// and opened anew. Read as BoundedRead reads: only a regular file, never
// blocking, never more than asked.
class KeptFile
{
public:
    explicit KeptFile(const QString &phonePath);
    ~KeptFile();
    KeptFile(const KeptFile &) = delete;
    KeptFile &operator=(const KeptFile &) = delete;

    // The first maxBytes of the file as it is now; empty when it is no regular
    // file or cannot be read.
    QByteArray head(qint64 maxBytes);

private:
    void reopen();

    const QString m_phonePath;
    QString m_root;
    int m_fd = -1;
    // A file with a size: a short read is its end. The kernel's reports say 0.
    bool m_sized = false;
    bool m_watched = false;
    FileWatch::Generation m_seen = 0;
};
