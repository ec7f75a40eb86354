/*
 * Checks how phone paths are mapped under a root folder, how reads stay within a byte bound, how a
 * file kept open notices its replacement, and how several sources are joined into one target. Test
 * functions with a `_data` partner run once per row: the partner names the case, the body builds
 * it on disk in temporary folders, then compares results. Real links and fifos are used, because
 * what is tested is how the code meets them. The root and the choice of resolution are static
 * state of PhoneRoot, shared by the whole process, so a test sets the root before any phone path
 * is resolved.
 */
#include "platform/files/BoundedRead.h"
#include "platform/files/JoinedFile.h"
#include "platform/files/KeptFile.h"
#include "platform/files/PhoneRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Truncating keeps the file's inode, which the "in place" case relies on. A failed check returns
// only from this helper: the test is marked as failed, but its caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The marker tells a file that cannot be opened from an empty one. Where a join is expected to
// write an empty file, a missing target would give "<missing>" and fail.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// mkfifo fails when anything already has that name, so callers remove an old file first.
bool makeFifo(const QString &path)
{
    // The encoded name is a temporary that lives until the end of the full expression, long enough
    // for the call. Keeping only its constData() pointer for a later line would leave it dangling.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// What lies at a path without following a link: "file", "link", "fifo", "dir" or "".
QString kindAt(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("dir");
    // Sockets and devices end up as "other".
    return S_ISREG(st.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

// The file's identity on its disk; 0 when nothing is there.
ino_t inodeAt(const QString &path)
{
    // With lstat a link gives its own inode, not its target's, so putting a plain file in place of
    // a link counts as a change.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Hidden brings in names that start with a dot, such as the lock and temporary files; System
// brings in fifos and links to nothing. Without these flags a stray entry would go unnoticed. The
// order is by name, so results can be compared with a sorted list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                   | QDir::NoDotAndDotDot,
                               QDir::Name);
}

} // namespace

class TestOutsideFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name after each test function and after each of its data
    // rows, also when a check failed.
    void cleanup();

    void phonePathsStayUnderRoot_data();
    void phonePathsStayUnderRoot();
    void phonePathsAtHostRootAreKept();
    void linksResolveInsideRoot_data();
    void linksResolveInsideRoot();

    void headReadsOnlyRegularFiles_data();
    void headReadsOnlyRegularFiles();
    void keptFileFollowsWhatTakesItsPlace_data();
    void keptFileFollowsWhatTakesItsPlace();
    void resolutionFollowsFolderSwappedForLink();
    void wholeReadsOnlySmallRegularFiles_data();
    void wholeReadsOnlySmallRegularFiles();

    void joinKeepsWithinBound_data();
    void joinKeepsWithinBound();
    void joinReplacesWhateverIsAtTarget_data();
    void joinReplacesWhateverIsAtTarget();
    void joinLeavesOutHugeSource();
    void joinRemovesLeftoverTemporaries();
    void joinLeavesSameFileAlone_data();
    void joinLeavesSameFileAlone();
};

void TestOutsideFiles::cleanup()
{
    // Tests set the root to a temporary folder that is deleted when they return; left alone, the
    // next test would start with a root that no longer exists.
    PhoneRoot::setRoot(QString());
}

void TestOutsideFiles::phonePathsStayUnderRoot_data()
{
    QTest::addColumn<QString>("phonePath");
    QTest::addColumn<QString>("underRoot");
    // The root gets no "tmp" folder in this test, yet the path is still mapped: a missing folder
    // matters only when ".." follows it.
    QTest::newRow("plain") << "/tmp/AMmenu" << "/tmp/AMmenu";
    QTest::newRow("folder keeps its slash") << "/mmc/mmca1/" << "/mmc/mmca1/";
    QTest::newRow("icon above the root") << "/../../x" << "/x";
    // Three parents after two folders: the first two reach the root, the third stays there, and
    // "etc/passwd" is then taken below it.
    QTest::newRow("track above the root") << "/mmc/mmca1/../../../etc/passwd" << "/etc/passwd";
    QTest::newRow("inside stays inside") << "/mmc/mmca1/../x.png" << "/mmc/x.png";
    // Without a leading slash the path still starts at the root: "a" is entered and left, two more
    // parents stay at the root, and "b" gives "/b".
    QTest::newRow("relative") << "a/../../../b" << "/b";
    QTest::newRow("only parents") << "/../.." << "/";
    QTest::newRow("parent of a folder") << "/a/b/../" << "/a/";
    // Only a component that is exactly ".." means the parent. "x..y" and "...z" are ordinary
    // names, so the last ".." leaves "...z" and ends in "/x..y".
    QTest::newRow("dots in names") << "/x..y/...z/.." << "/x..y";
    QTest::newRow("names with dots untouched") << "/tmp/qcop-msg-.." << "/tmp/qcop-msg-..";
}

void TestOutsideFiles::phonePathsStayUnderRoot()
{
    QFETCH(QString, phonePath);
    QFETCH(QString, underRoot);
    QTemporaryDir root;
    // The folders the paths walk through: ".." after a missing one leads nowhere.
    for (const char *folder : {"mmc/mmca1", "a/b", "x..y/...z"})
        QVERIFY(QDir(root.path()).mkpath(QLatin1String(folder)));
    PhoneRoot::setRoot(root.path());
    const QString host = PhoneRoot::path(phonePath);
    QCOMPARE(host, root.path() + underRoot);
    // cleanPath folds any ".." by text, so a parent step left in the result could not hide behind
    // a matching prefix.
    QVERIFY(QDir::cleanPath(host).startsWith(root.path()));
}

void TestOutsideFiles::linksResolveInsideRoot_data()
{
    // Chooses between PhoneRoot's two ways of resolving, by the kernel or by walking the path;
    // both must give the same answers.
    QTest::addColumn<bool>("kernel");
    QTest::addColumn<QStringList>("links"); // "name -> target" under the root
    QTest::addColumn<QString>("phonePath");
    QTest::addColumn<QString>("underRoot"); // "" : nowhere
    QTest::addColumn<QByteArray>("read");   // null: cannot be opened

    // The const char * fields can go into QString columns because Qt Test's row operator turns
    // string literals into QString.
    struct Row
    {
        const char *name;
        QStringList links;
        const char *phonePath;
        const char *underRoot;
        QByteArray read;
    };
    // Traced through two rows: "/a/passwd" goes from "/a" to "/b", then by the relative "etc" to
    // "/etc", giving "/etc/passwd". For "/mmc/etc/../passwd" the link is entered first, so ".." is
    // the parent of "/etc/deep" and the result is again "/etc/passwd"; folding ".." by text would
    // give "/mmc/passwd". The dangling link has a result path but no bytes, since a path may name
    // a file still to be made.
    const QList<Row> rows = {
        {"absolute target is a phone path", {"/mmc/etc -> /etc"}, "/mmc/etc/passwd",
         "/etc/passwd", "phone\n"},
        {"link at the end", {"/tmp/x -> /etc/passwd"}, "/tmp/x", "/etc/passwd", "phone\n"},
        {"relative target climbs no higher than the root",
         {"/mmc/up -> ../../../../../../../.."}, "/mmc/up/etc/passwd", "/etc/passwd", "phone\n"},
        {"chain of links", {"/a -> /b", "/b -> etc"}, "/a/passwd", "/etc/passwd", "phone\n"},
        {"parent of a linked folder is the target's", {"/mmc/etc -> /etc/deep"},
         "/mmc/etc/../passwd", "/etc/passwd", "phone\n"},
        {"dangling link to a missing folder", {"/tmp/d -> /new/file"}, "/tmp/d", "/new/file",
         QByteArray()},
        {"link loop", {"/l1 -> /l2", "/l2 -> l1"}, "/l1/x", "", QByteArray()},
        {"link to itself", {"/self -> /self"}, "/self", "", QByteArray()},
        {"parent after a missing folder", {}, "/missing/../etc/passwd", "", QByteArray()},
    };
    // Every case is added twice, with the way of resolving in its row name, so a failure shows
    // which one went wrong.
    for (const bool kernel : {true, false}) {
        for (const Row &row : rows) {
            QTest::addRow("%s, %s", row.name, kernel ? "kernel" : "walk")
                << kernel << row.links << row.phonePath << row.underRoot << row.read;
        }
    }
}

// A phone path means what it means on the phone: links are followed as the
// phone follows them, and none leads above the root, whatever the host has there.
void TestOutsideFiles::linksResolveInsideRoot()
{
    QFETCH(bool, kernel);
    QFETCH(QStringList, links);
    QFETCH(QString, phonePath);
    QFETCH(QString, underRoot);
    QFETCH(QByteArray, read);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("phone"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/etc/deep")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/mmc")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/tmp")));
    // The content is unlike a host's own /etc/passwd, so the bytes read later prove which of the
    // two was opened.
    writeFile(root + QStringLiteral("/etc/passwd"), "phone\n");
    // The left part is placed under the root, while the right part goes into the link as written.
    // A link holding "/etc" therefore leads to the host's folder if the host follows it plainly,
    // and to the phone's only when resolved under the root.
    for (const QString &link : std::as_const(links)) {
        const QStringList parts = link.split(QStringLiteral(" -> "));
        QCOMPARE(::symlink(QFile::encodeName(parts.at(1)).constData(),
                           QFile::encodeName(root + parts.at(0)).constData()),
                 0);
    }
    PhoneRoot::setRoot(root);
    PhoneRoot::setKernelResolution(kernel);

    const QString host = PhoneRoot::path(phonePath);
    // A path that leads nowhere must give a host path that neither exists nor can be created.
    // mkpath tests the second half, so a caller about to write there fails too.
    if (underRoot.isEmpty())
        QVERIFY2(!QFileInfo::exists(host) && !QDir().mkpath(host), qPrintable(host));
    else
        QCOMPARE(host, root + underRoot);
    // Unlike path(), open() is given a host path that already starts with the root and still has
    // its links and ".." unresolved, so it is tested on its own rather than on path()'s result.
    const int fd = PhoneRoot::open(root + phonePath, O_RDONLY);
    QByteArray bytes;
    if (fd >= 0) {
        QVERIFY(BoundedRead::readUpTo(fd, 100, &bytes));
        ::close(fd);
    }
    QCOMPARE(bytes, read);
    // A null and an empty QByteArray compare equal, so the bytes alone cannot tell a failed open
    // from an empty file; this check does.
    QCOMPARE(fd >= 0, !read.isNull());
    // cleanup() resets only the root, so the kernel way is switched on again here for the tests
    // that follow.
    PhoneRoot::setKernelResolution(true);
}

// On the phone itself the kernel keeps ".." at "/"; the path is passed as it is.
void TestOutsideFiles::phonePathsAtHostRootAreKept()
{
    PhoneRoot::setRoot(QStringLiteral("/"));
    QCOMPARE(PhoneRoot::path(QStringLiteral("/mmc/../../etc")), QStringLiteral("/mmc/../../etc"));
}

void TestOutsideFiles::headReadsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("expected");
    // The file holds 19 bytes and the bound is 10, so head() returns the first ten. A file that is
    // too long is cut, not refused as whole() does.
    QTest::newRow("longer than the bound") << "file" << QByteArray("0123456789");
    QTest::newRow("link to a file") << "link" << QByteArray("0123456789");
    // A plain blocking open for reading would wait here until a writer came, so this row also
    // checks that head() returns at all.
    QTest::newRow("fifo without writer") << "fifo" << QByteArray();
    QTest::newRow("fifo with writer") << "fifo+writer" << QByteArray();
    QTest::newRow("folder") << "dir" << QByteArray();
    QTest::newRow("missing") << "missing" << QByteArray();
}

void TestOutsideFiles::headReadsOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meminfo"));
    const QString real = dir.filePath(QStringLiteral("real"));
    writeFile(real, "0123456789 and more");
    int writer = -1;
    if (kind == QLatin1String("file")) {
        writeFile(path, "0123456789 and more");
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(real, path));
    } else if (kind.startsWith(QLatin1String("fifo"))) {
        QVERIFY(makeFifo(path));
        // Holding both ends: a blocking reader would now wait for data for good.
        if (kind.endsWith(QLatin1String("writer")))
            writer = ::open(QFile::encodeName(path).constData(), O_RDWR);
    } else if (kind == QLatin1String("dir")) {
        QVERIFY(QDir().mkpath(path));
    }
    // For "missing" no branch above matched, so nothing lies at the path. That case, a folder and
    // a fifo give the same empty result.
    QCOMPARE(BoundedRead::head(path, 10), expected);
    if (writer >= 0)
        ::close(writer);
}

void TestOutsideFiles::keptFileFollowsWhatTakesItsPlace_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("nothing") << "none" << QByteArray("first");
    // The new text has 14 bytes against five before, so a length remembered from the first read
    // would cut it short. Rewriting keeps the inode; the rename in the next row brings a new one.
    QTest::newRow("rewritten in place") << "in place" << QByteArray("second, longer");
    QTest::newRow("replaced by a rename") << "rename" << QByteArray("second, longer");
    QTest::newRow("replaced by a fifo") << "fifo" << QByteArray();
    // The link holds an absolute host path. Taken as a phone path it is looked up below the root,
    // where no such file exists, so the result is empty and not "outside the root".
    QTest::newRow("replaced by a link out of the root") << "link out" << QByteArray();
    QTest::newRow("removed") << "remove" << QByteArray();
}

// The kept descriptor is the file only while nothing took its place.
void TestOutsideFiles::keptFileFollowsWhatTakesItsPlace()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, expected);
    QTemporaryDir root;
    QTemporaryDir outside;
    const QString file = root.filePath(QStringLiteral("proc/meminfo"));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("proc")));
    writeFile(file, "first");
    writeFile(outside.filePath(QStringLiteral("meminfo")), "outside the root");
    PhoneRoot::setRoot(root.path());
    KeptFile kept(QStringLiteral("/proc/meminfo"));
    // This first read gives the object a file to keep before the change. Without it the later read
    // would be a first opening and would prove nothing.
    QCOMPARE(kept.head(100), QByteArray("first"));

    // The new file is made in the same folder, so the rename stays on one file system and replaces
    // the old name in one step.
    const QString other = root.filePath(QStringLiteral("proc/.next"));
    if (change == QLatin1String("in place")) {
        writeFile(file, "second, longer");
    } else if (change == QLatin1String("rename")) {
        writeFile(other, "second, longer");
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0);
    } else if (change == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(file));
        QVERIFY(makeFifo(file));
    } else if (change == QLatin1String("link out")) {
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("meminfo")), file));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(file));
    }
    QCOMPARE(kept.head(100), expected);
    // A second read must start at the beginning again: after "second, longer" a bound of five
    // gives "secon", not whatever follows the last position.
    QCOMPARE(kept.head(5), expected.left(5));
}

// A path resolved once is resolved again when a folder on its way becomes a link.
void TestOutsideFiles::resolutionFollowsFolderSwappedForLink()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("a/b")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("x")));
    PhoneRoot::setRoot(root.path());
    QCOMPARE(PhoneRoot::path(QStringLiteral("/a/b/file")), root.filePath(QStringLiteral("a/b/file")));
    // Asked twice, so that the second answer may come from what the first one left behind; both
    // must agree before the folder is swapped.
    QCOMPARE(PhoneRoot::path(QStringLiteral("/a/b/file")), root.filePath(QStringLiteral("a/b/file")));

    // The old folder lives on as "a/c". Noticing the change therefore cannot depend on that folder
    // being gone, only on what "a/b" now is.
    QVERIFY(QDir(root.path()).rename(QStringLiteral("a/b"), QStringLiteral("a/c")));
    // "/x" is a phone path, so the link leads to "x" under the root. No "file" exists in either
    // folder, and none is needed: a missing last name still resolves.
    QVERIFY(QFile::link(QStringLiteral("/x"), root.filePath(QStringLiteral("a/b"))));
    QCOMPARE(PhoneRoot::path(QStringLiteral("/a/b/file")), root.filePath(QStringLiteral("x/file")));
}

void TestOutsideFiles::wholeReadsOnlySmallRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    // Ten bytes with a bound of ten are returned; the eleven of the next row give no value at all,
    // not the first ten.
    QTest::newRow("at the bound") << "file" << true;
    QTest::newRow("over the bound") << "large" << false;
    QTest::newRow("fifo with writer") << "fifo" << false;
    QTest::newRow("folder") << "dir" << false;
}

void TestOutsideFiles::wholeReadsOnlySmallRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("movie.gif"));
    int writer = -1;
    if (kind == QLatin1String("file")) {
        writeFile(path, "0123456789");
    } else if (kind == QLatin1String("large")) {
        writeFile(path, "0123456789+");
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(makeFifo(path));
        // On Linux, opening a fifo with O_RDWR does not wait for another end. It also keeps a
        // writer present, so a blocking read would hang instead of seeing the end of the file.
        writer = ::open(QFile::encodeName(path).constData(), O_RDWR);
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    const std::optional<QByteArray> bytes = BoundedRead::whole(path, 10);
    // Must come before the value is used: a mismatch returns here, so the optional is read only
    // when it holds something.
    QCOMPARE(bytes.has_value(), read);
    if (read)
        QCOMPARE(*bytes, QByteArray("0123456789"));
    if (writer >= 0)
        ::close(writer);
}

void TestOutsideFiles::joinKeepsWithinBound_data()
{
    QTest::addColumn<QByteArrayList>("sources");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QByteArray>("expected");
    // Sizes as joined are 4, 5 and 4 bytes, 13 in all. With a bound of 12 the first two take 9 and
    // the third would make 13, so it is left out. With 8 the second would make 9 and is skipped,
    // and the third then fits exactly.
    const QByteArrayList three{"[a]\n", "[bb]", "[c]\n"};
    QTest::newRow("all fit") << three << qint64(100) << QByteArray("[a]\n[bb]\n[c]\n");
    QTest::newRow("exactly the bound") << three << qint64(13) << QByteArray("[a]\n[bb]\n[c]\n");
    QTest::newRow("last one over") << three << qint64(12) << QByteArray("[a]\n[bb]\n");
    // The added line end counts: "[bb]" needs five bytes.
    QTest::newRow("line end over") << three << qint64(8) << QByteArray("[a]\n[c]\n");
    QTest::newRow("big one left out, later kept")
        << QByteArrayList{"[a]\n", QByteArray(4096, 'x') + '\n', "[c]\n"} << qint64(100)
        << QByteArray("[a]\n[c]\n");
    // An empty source gets no line end of its own; a single added byte would push the four bytes
    // of "[a]\n" over the bound.
    QTest::newRow("empty source adds nothing")
        << QByteArrayList{"", "[a]\n"} << qint64(4) << QByteArray("[a]\n");
    // Even with every source left out the join succeeds and leaves an empty target.
    QTest::newRow("nothing fits") << three << qint64(3) << QByteArray();
}

void TestOutsideFiles::joinKeepsWithinBound()
{
    QFETCH(QByteArrayList, sources);
    QFETCH(qint64, maxBytes);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < sources.size(); ++i) {
        paths << dir.filePath(QStringLiteral("source%1").arg(i));
        writeFile(paths.last(), sources.at(i));
    }
    const QString target = dir.filePath(QStringLiteral("joined"));
    // Leaving out sources that do not fit is no failure: the result is true in every row, and only
    // the content tells what was kept.
    QVERIFY(JoinedFile::write(paths, target, maxBytes));
    QCOMPARE(readFile(target), expected);
}

void TestOutsideFiles::joinReplacesWhateverIsAtTarget_data()
{
    QTest::addColumn<QString>("atTarget");
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("old file") << "file" << true;
    QTest::newRow("link to a file outside") << "link" << true;
    QTest::newRow("link to nothing") << "dangling" << true;
    QTest::newRow("fifo") << "fifo" << true;
    // A file cannot take the place of a folder, so the join reports failure and the folder stays.
    QTest::newRow("folder") << "dir" << false;
}

// The target is in the shared /tmp: whatever another user put there, the
// result is a new file of our own, and nothing outside changes.
void TestOutsideFiles::joinReplacesWhateverIsAtTarget()
{
    QFETCH(QString, atTarget);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(tmp));
    QVERIFY(QDir().mkpath(outside));
    const QString precious = outside + QStringLiteral("/precious");
    writeFile(precious, "precious\n");
    const QString source = dir.filePath(QStringLiteral("registry"));
    writeFile(source, "[s]\nName = S\n");

    const QString target = tmp + QStringLiteral("/AMmenu");
    if (atTarget == QLatin1String("file"))
        writeFile(target, "[old]\n");
    else if (atTarget == QLatin1String("link"))
        QVERIFY(QFile::link(precious, target));
    else if (atTarget == QLatin1String("dangling"))
        QVERIFY(QFile::link(outside + QStringLiteral("/new"), target));
    else if (atTarget == QLatin1String("fifo"))
        QVERIFY(makeFifo(target));
    else if (atTarget == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(target));

    QCOMPARE(JoinedFile::write({source}, target, 1024), written);
    if (written) {
        // The kind is taken without following links, so a link left at the target fails here even
        // if the right bytes can be read through it.
        QCOMPARE(kindAt(target), QStringLiteral("file"));
        QCOMPARE(readFile(target), QByteArray("[s]\nName = S\n"));
    }
    // Writing through the link would have changed this file; writing through the dangling one
    // would have made "new" beside it, which the listing below would show. Both checks also hold
    // for the row where the join fails.
    QCOMPARE(readFile(precious), QByteArray("precious\n"));
    QCOMPARE(entries(outside), QStringList{QStringLiteral("precious")});
    // No temporary file stays behind; the lock file is ours, and stays.
    QCOMPARE(entries(tmp), (QStringList{QStringLiteral(".lumora.lock"), QStringLiteral("AMmenu")}));
}

// A writer killed half-way leaves its temporary file in the shared /tmp,
// which lives in memory: the next join removes it, and only it.
void TestOutsideFiles::joinRemovesLeftoverTemporaries()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("registry"));
    writeFile(source, "[s]\n");
    // These match the target's temporary names: a dot, "AMmenu", a dot, hex digits and ".tmp". Of
    // the others, "xyz" is not hex, one belongs to another target, and the last has no leading
    // dot.
    const QStringList leftovers{".AMmenu.1a2b3c4d.tmp", ".AMmenu.9.tmp"};
    const QStringList others{".AMmenu.xyz.tmp", ".other.1a2b.tmp", "AMmenu.1a2b.tmp"};
    for (const QString &name : leftovers + others)
        writeFile(dir.filePath(name), "[old]\n");
    // The name matches, but it is a link and not a regular file, so it is expected to stay.
    QVERIFY(QFile::link(QStringLiteral("nowhere"), dir.filePath(QStringLiteral(".AMmenu.5.tmp"))));

    QVERIFY(JoinedFile::write({source}, dir.filePath(QStringLiteral("AMmenu")), 1024));
    // The leftovers are not in this list, so comparing the whole folder shows both that they went
    // and that nothing else did.
    QStringList expected = others;
    expected << ".AMmenu.5.tmp" << ".lumora.lock" << "AMmenu" << "registry";
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
}

// A source one byte past the bound (sparse, so it costs no disk) is left out
// whole; the others still count.
void TestOutsideFiles::joinLeavesOutHugeSource()
{
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge"));
    const QString small = dir.filePath(QStringLiteral("small"));
    writeFile(small, "[s]\n");
    {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(64 * 1024 * 1024 + 1));
    }
    const QString target = dir.filePath(QStringLiteral("joined"));
    QVERIFY(JoinedFile::write({huge, small}, target, 64 * 1024 * 1024));
    QCOMPARE(readFile(target), QByteArray("[s]\n"));
}

void TestOutsideFiles::joinLeavesSameFileAlone_data()
{
    QTest::addColumn<QString>("atTarget");
    // True when the very same file must still be there afterwards; false when a new one must have
    // taken its place. The content is right in both cases.
    QTest::addColumn<bool>("kept");
    QTest::newRow("same bytes") << "same" << true;
    QTest::newRow("same bytes, others may write") << "writable" << false;
    QTest::newRow("other bytes") << "other" << false;
    // The first eight bytes match in this row, so comparing only as many bytes as the join
    // produces would wrongly keep the file.
    QTest::newRow("same bytes and more") << "longer" << false;
    QTest::newRow("same bytes less the end") << "shorter" << false;
    QTest::newRow("link to the same bytes") << "link" << false;
}

// Started again with unchanged sources, the joined file needs no rewrite; but
// only a file nobody else can change is trusted to hold them.
void TestOutsideFiles::joinLeavesSameFileAlone()
{
    QFETCH(QString, atTarget);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    writeFile(first, "[a]\n");
    writeFile(second, "[b]"); // the join adds its line end
    const QByteArray joined("[a]\n[b]\n");
    const QString target = dir.filePath(QStringLiteral("joined"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));

    if (atTarget == QLatin1String("link")) {
        writeFile(elsewhere, joined);
        QVERIFY(QFile::link(elsewhere, target));
    } else {
        QByteArray bytes = joined;
        if (atTarget == QLatin1String("other"))
            bytes = "[a]\n[c]\n";
        else if (atTarget == QLatin1String("longer"))
            bytes += "[c]\n";
        else if (atTarget == QLatin1String("shorter"))
            bytes.chop(1);
        writeFile(target, bytes);
        // Sets the mode to 0604, or 0606 for "writable", whatever the umask gave the new file, so
        // only the write bit for others differs between the two rows with the same bytes.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                  | (atTarget == QLatin1String("writable")
                                                         ? QFile::WriteOther
                                                         : QFile::Permissions())));
    }
    // Taken before the join. In the link row this is the link's own number, so a plain file in its
    // place shows as changed.
    const ino_t before = inodeAt(target);

    QVERIFY(JoinedFile::write({first, second}, target, 1024));
    QCOMPARE(inodeAt(target) == before, kept);
    QCOMPARE(kindAt(target), QStringLiteral("file"));
    QCOMPARE(readFile(target), joined);
    // The link's target must come through unchanged: the join replaces the link and does not write
    // through it.
    if (atTarget == QLatin1String("link"))
        QCOMPARE(readFile(elsewhere), joined);
}

// Makes a main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestOutsideFiles)
#include "tst_files.moc"
