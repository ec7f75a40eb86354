// Builds a small tree of folders, files and links inside a phone root from
// the input, then resolves paths of the input in it for reading, writing,
// listing and removing, with the kernel's resolution and with the walk. Any
// of them reaching the folder beside the root (read, created or changed) is a
// finding; so is a hang or a crash.
//
// Input: lines of "d PATH" (folder), "f PATH" (file), "l PATH TARGET" (link,
// target taken as it stands: absolute, relative, "..", loops) and
// "r PATH" (resolve and use). Paths are phone paths; at most 64 lines count.
#include "FuzzSupport.h"
#include "platform/files/PhoneRoot.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaxLines = 64;
const QByteArray OutsideBytes = "outside";

QString base;    // holds root/ and outside/
QString root;    // the phone
QString outside; // what no phone path may reach

void setUp()
{
    if (!base.isEmpty())
        return;
    base = FuzzSupport::scratchFolder();
    root = base + QStringLiteral("/root");
    outside = base + QStringLiteral("/outside");
}

void finding(const char *what, const QString &detail)
{
    std::fprintf(stderr, "escaped the root: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

// A fresh root, and beside it a folder with one file whose bytes say where
// they come from; the root's name is a prefix of nothing else there.
void freshTree()
{
    QDir(root).removeRecursively();
    QDir(outside).removeRecursively();
    QDir().mkpath(root);
    QDir().mkpath(outside + QStringLiteral("/sub"));
    QFile marker(outside + QStringLiteral("/secret"));
    if (!marker.open(QIODevice::WriteOnly) || marker.write(OutsideBytes) != OutsideBytes.size())
        std::abort();
}

// Everything in the outside folder, as it must stay.
QStringList outsideState()
{
    QStringList entries;
    QDirIterator it(outside, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    entries.sort();
    return entries;
}

// Host path of a phone path for making the tree: no "..", and no link on the
// way, so that making the tree never itself reaches outside. Empty: not made.
QString plain(const QByteArray &phonePath)
{
    QString host = root;
    const QList<QByteArray> names = phonePath.split('/');
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray &name = names.at(i);
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..")
            return QString();
        host += QLatin1Char('/') + QString::fromLocal8Bit(name);
        if (i + 1 < names.size() && QFileInfo(host).isSymLink())
            return QString();
    }
    return host == root ? QString() : host;
}

bool inside(const QString &hostPath)
{
    const QString clean = QDir::cleanPath(hostPath);
    return clean == root || clean.startsWith(root + QLatin1Char('/'))
           || clean.startsWith(QStringLiteral("/dev/null/"));
}

void use(const QByteArray &phonePath)
{
    const QString phone = QLatin1Char('/') + QString::fromLocal8Bit(phonePath);
    const QString path = PhoneRoot::path(phone);
    if (!inside(path))
        finding("path", phone + QStringLiteral(" -> ") + path);
    const QString entry = PhoneRoot::entryPath(phone);
    if (!inside(entry))
        finding("entryPath", phone + QStringLiteral(" -> ") + entry);

    // Reading never gives the outside file's bytes.
    int fd = PhoneRoot::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        char bytes[16] = {};
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        ::close(fd);
        if (n == OutsideBytes.size() && QByteArray(bytes, int(n)) == OutsideBytes)
            finding("read", phone);
    }
    // Writing and creating stay inside.
    fd = PhoneRoot::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, "w", 1);
        ::close(fd);
    }
    // Listing and the *at calls work on a folder inside.
    for (bool followLast : {false, true}) {
        QByteArray name;
        fd = PhoneRoot::openFolderOf(path, followLast, &name);
        if (fd < 0)
            continue;
        const int made = ::openat(fd, "made-here", O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (made >= 0)
            ::close(made);
        ::close(fd);
    }
    // Qt's own calls on what the resolver gave.
    QDir().mkpath(path);
    QFile::remove(entry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setUp();
    freshTree();
    PhoneRoot::setRoot(root);
    const QStringList before = outsideState();

    QList<QByteArray> resolve;
    const QList<QByteArray> lines =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)).split('\n');
    for (int i = 0; i < lines.size() && i < MaxLines; ++i) {
        const QByteArray line = lines.at(i);
        if (line.size() < 3 || line.at(1) != ' ' || line.contains('\0'))
            continue;
        const QByteArray rest = line.mid(2);
        const int space = rest.indexOf(' ');
        const QString made = plain(line.at(0) == 'l' ? rest.left(space) : rest);
        const bool free = !made.isEmpty() && !QFileInfo(made).isSymLink()
                          && !QFileInfo(made).exists();
        switch (line.at(0)) {
        case 'd':
            if (free)
                QDir().mkpath(made);
            break;
        case 'f':
            if (free && QDir().mkpath(QFileInfo(made).path()))
                QFile(made).open(QIODevice::WriteOnly);
            break;
        case 'l':
            if (free && space > 0 && QDir().mkpath(QFileInfo(made).path()))
                ::symlink(rest.mid(space + 1).constData(), QFile::encodeName(made).constData());
            break;
        case 'r':
            resolve << rest;
            break;
        default:
            break;
        }
    }
    for (bool kernel : {true, false}) {
        PhoneRoot::setKernelResolution(kernel);
        for (const QByteArray &path : resolve)
            use(path);
    }
    PhoneRoot::setKernelResolution(true);
    if (outsideState() != before)
        finding("outside changed", outsideState().join(QLatin1Char(',')));
    return 0;
}
