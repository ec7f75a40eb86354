#include "platform/files/BoundedRead.h"
#include "platform/files/JoinedFile.h"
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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool makeFifo(const QString &path)
{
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
    return S_ISREG(st.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

// The file's identity on its disk; 0 when nothing is there.
ino_t inodeAt(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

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
    void cleanup();

    void phonePathsStayUnderRoot_data();
    void phonePathsStayUnderRoot();
    void phonePathsAtHostRootAreKept();

    void headReadsOnlyRegularFiles_data();
    void headReadsOnlyRegularFiles();

    void joinKeepsWithinBound_data();
    void joinKeepsWithinBound();
    void joinReplacesWhateverIsAtTarget_data();
    void joinReplacesWhateverIsAtTarget();
    void joinLeavesOutHugeSource();
    void joinLeavesSameFileAlone_data();
    void joinLeavesSameFileAlone();
};

void TestOutsideFiles::cleanup()
{
    PhoneRoot::setRoot(QString());
}

void TestOutsideFiles::phonePathsStayUnderRoot_data()
{
    QTest::addColumn<QString>("phonePath");
    QTest::addColumn<QString>("underRoot");
    QTest::newRow("plain") << "/tmp/AMmenu" << "/tmp/AMmenu";
    QTest::newRow("folder keeps its slash") << "/mmc/mmca1/" << "/mmc/mmca1/";
    QTest::newRow("icon above the root") << "/../../x" << "/x";
    QTest::newRow("track above the root") << "/mmc/mmca1/../../../etc/passwd" << "/etc/passwd";
    QTest::newRow("inside stays inside") << "/mmc/mmca1/../x.png" << "/mmc/x.png";
    QTest::newRow("relative") << "a/../../../b" << "/b";
    QTest::newRow("only parents") << "/../.." << "/";
    QTest::newRow("parent of a folder") << "/a/b/../" << "/a/";
    QTest::newRow("dots in names") << "/x..y/...z/.." << "/x..y";
    QTest::newRow("names with dots untouched") << "/tmp/qcop-msg-.." << "/tmp/qcop-msg-..";
}

void TestOutsideFiles::phonePathsStayUnderRoot()
{
    QFETCH(QString, phonePath);
    QFETCH(QString, underRoot);
    QTemporaryDir root;
    PhoneRoot::setRoot(root.path());
    const QString host = PhoneRoot::path(phonePath);
    QCOMPARE(host, root.path() + underRoot);
    QVERIFY(QDir::cleanPath(host).startsWith(root.path()));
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
    QTest::newRow("longer than the bound") << "file" << QByteArray("0123456789");
    QTest::newRow("link to a file") << "link" << QByteArray("0123456789");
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
    QCOMPARE(BoundedRead::head(path, 10), expected);
    if (writer >= 0)
        ::close(writer);
}

void TestOutsideFiles::joinKeepsWithinBound_data()
{
    QTest::addColumn<QByteArrayList>("sources");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QByteArray>("expected");
    const QByteArrayList three{"[a]\n", "[bb]", "[c]\n"};
    QTest::newRow("all fit") << three << qint64(100) << QByteArray("[a]\n[bb]\n[c]\n");
    QTest::newRow("exactly the bound") << three << qint64(13) << QByteArray("[a]\n[bb]\n[c]\n");
    QTest::newRow("last one over") << three << qint64(12) << QByteArray("[a]\n[bb]\n");
    // The added line end counts: "[bb]" needs five bytes.
    QTest::newRow("line end over") << three << qint64(8) << QByteArray("[a]\n[c]\n");
    QTest::newRow("big one left out, later kept")
        << QByteArrayList{"[a]\n", QByteArray(4096, 'x') + '\n', "[c]\n"} << qint64(100)
        << QByteArray("[a]\n[c]\n");
    QTest::newRow("empty source adds nothing")
        << QByteArrayList{"", "[a]\n"} << qint64(4) << QByteArray("[a]\n");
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
        QCOMPARE(kindAt(target), QStringLiteral("file"));
        QCOMPARE(readFile(target), QByteArray("[s]\nName = S\n"));
    }
    QCOMPARE(readFile(precious), QByteArray("precious\n"));
    QCOMPARE(entries(outside), QStringList{QStringLiteral("precious")});
    // No temporary file stays behind.
    QCOMPARE(entries(tmp), QStringList{QStringLiteral("AMmenu")});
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
    QTest::addColumn<bool>("kept");
    QTest::newRow("same bytes") << "same" << true;
    QTest::newRow("same bytes, others may write") << "writable" << false;
    QTest::newRow("other bytes") << "other" << false;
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
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                  | (atTarget == QLatin1String("writable")
                                                         ? QFile::WriteOther
                                                         : QFile::Permissions())));
    }
    const ino_t before = inodeAt(target);

    QVERIFY(JoinedFile::write({first, second}, target, 1024));
    QCOMPARE(inodeAt(target) == before, kept);
    QCOMPARE(kindAt(target), QStringLiteral("file"));
    QCOMPARE(readFile(target), joined);
    if (atTarget == QLatin1String("link"))
        QCOMPARE(readFile(elsewhere), joined);
}

QTEST_GUILESS_MAIN(TestOutsideFiles)
#include "tst_files.moc"
