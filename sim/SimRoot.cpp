/*
 * Keeps a throwaway copy of a demo phone for each simulator in a folder of the user's own, with
 * the process id in the copy's name. That name is the only record: listing the folder and probing
 * each id tells running phones from leftovers. ensureUserFolder has to succeed before copyTree
 * fills a phone there, because copyTree first deletes whatever stands at its destination. Both
 * write the reason for a failure through error, which must not be null. The bus address then goes
 * into a file inside the copy.
 */
#include "sim/SimRoot.h"

#include "platform/application/Installation.h"
#include "platform/files/FirstLine.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/ZConfigFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <errno.h>
#include <signal.h>
#include <fcntl.h>
#include <unistd.h>

namespace SimRoot {

QString userFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    return QDir::cleanPath(base) + QStringLiteral("/lumora-sim-") + QString::number(::getuid());
}

namespace {

const QLatin1String InstancePrefix("phone-");

// Whether a process with that id runs (or runs as another user).
bool running(qint64 pid)
{
    // Signal 0 is not delivered; kill only checks that the process could be signalled. Ids of 0
    // and below would address process groups, so they count as not running.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The instance phones in the user folder, each with the process id in its name.
QList<std::pair<qint64, QFileInfo>> instanceRoots()
{
    QList<std::pair<qint64, QFileInfo>> roots;
    const QDir folder(userFolder());
    const QFileInfoList entries = folder.entryInfoList(
        {InstancePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.fileName().mid(InstancePrefix.size()).toLongLong(&ok);
        // The rest of the name must be a number: phone-4211 gives 4211, while phone-old is skipped
        // and so left alone by removeStaleRoots.
        if (ok)
            roots.append({pid, entry});
    }
    return roots;
}

} // namespace

QString instanceRoot(qint64 pid)
{
    return userFolder() + QLatin1Char('/') + InstancePrefix + QString::number(pid);
}

QStringList runningRoots()
{
    QList<std::pair<qint64, QFileInfo>> roots = instanceRoots();
    roots.erase(std::remove_if(roots.begin(), roots.end(),
                               [](const auto &root) { return !running(root.first); }),
                roots.end());
    // The newest is the one whose copy was made last.
    std::sort(roots.begin(), roots.end(), [](const auto &a, const auto &b) {
        // Some file systems record no birth time; the time of the last metadata change stands in
        // there.
        return a.second.birthTime().isValid()
                   ? a.second.birthTime() > b.second.birthTime()
                   : a.second.metadataChangeTime() > b.second.metadataChangeTime();
    });
    QStringList paths;
    for (const auto &root : roots)
        paths << root.second.absoluteFilePath();
    return paths;
}

void removeStaleRoots()
{
    for (const auto &root : instanceRoots()) {
        if (!running(root.first))
            QDir(root.second.absoluteFilePath()).removeRecursively();
    }
}

QString demoPhone()
{
    return demoPhone(Installation::dataFolder(QStringLiteral("/demo-phone")));
}

QString demoPhone(const QString &dataFolder)
{
    // Joined without a separator, so dataFolder has to end in a slash.
    return dataFolder + QStringLiteral("demo-phone");
}

const QString BusPhonePath = QStringLiteral("/.simulator/bus");
// An address is a line of a few hundred bytes.
constexpr int MaxBusLine = 4096;

QString busFile(const QString &root)
{
    return root + BusPhonePath;
}

bool ensureUserFolder(QString *error)
{
    const QString folder = userFolder();
    const QFileInfo before(folder);
    // exists() follows links and is false for a dangling one. Asking isSymLink too keeps mkdir off
    // such a name, and the check below refuses it.
    if (!before.exists() && !before.isSymLink()) {
        // 0700 from the start: /tmp is shared with every other user.
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            *error = QStringLiteral("cannot create %1").arg(folder);
            return false;
        }
    }
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()) {
        *error = QStringLiteral("%1 is not a folder of this user; remove it or use --root")
                     .arg(folder);
        return false;
    }
    return true;
}

bool copyTree(const QString &source, const QString &dest, QString *error)
{
    const QString from = QDir::cleanPath(source);
    const QString to = QDir::cleanPath(dest);
    // Checked before the destination is emptied, so a wrong source path does not cost an existing
    // copy.
    if (!QFileInfo(from).isDir()) {
        *error = QStringLiteral("no demo phone at %1").arg(from);
        return false;
    }
    QDir target(to);
    if (target.exists() && !target.removeRecursively()) {
        *error = QStringLiteral("cannot empty %1").arg(to);
        return false;
    }
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("cannot create %1").arg(to);
        return false;
    }

    // Linked folders are not entered. A folder is listed before its contents, so its copy exists
    // when they are copied.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(from).relativeFilePath(path);
        const QString copy = to + QLatin1Char('/') + relative;
        bool ok;
        // Asked before isDir, which is also true for a link to a folder.
        if (info.isSymLink()) {
            QString linkTarget = info.symLinkTarget();
            // symLinkTarget gives an absolute path, which would still point into the source. With
            // from /d/demo and to /r/p, a link a/l to /d/demo/b/f becomes /r/p/b/f and is written
            // as ../b/f. The added slash keeps a neighbour such as /d/demo2 from matching.
            if (linkTarget.startsWith(from + QLatin1Char('/'))) {
                const QString inCopy = to + linkTarget.mid(from.size());
                linkTarget = QFileInfo(copy).dir().relativeFilePath(inCopy);
            }
            ok = QFile::link(linkTarget, copy);
        } else if (info.isDir()) {
            ok = QDir().mkpath(copy);
        } else {
            ok = QFile::copy(path, copy);
            if (ok)
                QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner);
        }
        if (!ok) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(path, copy);
            return false;
        }
    }
    return true;
}

// The bus file is a file of the phone (root is the phone root): whatever lies
// there is resolved inside the root, and read bounded.
bool writeBusAddress(const QString &root, const QByteArray &address)
{
    const QString file = busFile(root);
    if (address.isEmpty()) {
        QByteArray name;
        // Removal is best effort: a file that is not there is no failure.
        const int folder = PhoneRoot::openFolderOf(file, false, &name);
        if (folder >= 0) {
            ::unlinkat(folder, name.constData(), 0);
            ::close(folder);
        }
        return true;
    }
    return ZConfigFile::writePhoneFile(BusPhonePath, address + '\n');
}

QByteArray readBusAddress(const QString &root)
{
    return readFirstLine(busFile(root), MaxBusLine).trimmed().toLocal8Bit();
}

} // namespace SimRoot
