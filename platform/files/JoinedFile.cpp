#include "platform/files/JoinedFile.h"

#include "platform/files/BoundedRead.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

// A new file beside the target that nobody else can have prepared.
int createTemporary(const QByteArray &target, QByteArray *temp)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = target.left(slash + 1);
    const QByteArray base = target.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = dir + '.' + base + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        const int fd = ::open(temp->constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

enum class Copied { Whole, TooLarge, Failed };

// Appends the source to out, at most budget bytes with its closing line end;
// *written is what it added.
Copied copySource(int in, qint64 size, int out, qint64 budget, qint64 *written)
{
    *written = 0;
    if (size > budget)
        return Copied::TooLarge;
    QByteArray chunk;
    char last = '\n';
    for (;;) {
        // One byte past the budget tells a source that grew while being read.
        if (!BoundedRead::readUpTo(in, qMin(ChunkSize, budget - *written + 1), &chunk))
            return Copied::Failed;
        if (chunk.isEmpty())
            break;
        if (*written + chunk.size() > budget)
            return Copied::TooLarge;
        if (!BoundedRead::writeAll(out, chunk.constData(), chunk.size()))
            return Copied::Failed;
        *written += chunk.size();
        last = chunk.back();
    }
    if (last != '\n') {
        if (*written + 1 > budget)
            return Copied::TooLarge;
        if (!BoundedRead::writeAll(out, "\n", 1))
            return Copied::Failed;
        *written += 1;
    }
    return Copied::Whole;
}

} // namespace

bool JoinedFile::write(const QStringList &hostSources, const QString &hostTarget, qint64 maxBytes)
{
    const QByteArray target = QFile::encodeName(hostTarget);
    QByteArray temp;
    const int out = createTemporary(target, &temp);
    if (out < 0)
        return false;
    const auto fail = [&] {
        ::close(out);
        ::unlink(temp.constData());
        return false;
    };

    qint64 total = 0;
    for (const QString &source : hostSources) {
        struct stat status;
        const int in = BoundedRead::openRegular(QFile::encodeName(source), &status);
        if (in < 0)
            continue;
        qint64 written = 0;
        const Copied result = copySource(in, status.st_size, out, maxBytes - total, &written);
        ::close(in);
        if (result == Copied::Failed)
            return fail();
        if (result == Copied::TooLarge) {
            // Take back the part already copied.
            if (written > 0
                && (::ftruncate(out, total) != 0 || ::lseek(out, total, SEEK_SET) != total))
                return fail();
            continue;
        }
        total += written;
    }
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail();
    ::close(out);
    return true;
}
