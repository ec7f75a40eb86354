/*
 * Checks how the phone's application registries are joined into one snapshot and how entries are
 * read back from it. makeSnapshot() joins up to four source files into /tmp/AMmenu, and an
 * ApplicationRegistry object then reads that file, not the sources. Tests of joining write source
 * files and compare the snapshot's bytes; tests of reading make a snapshot first or write
 * /tmp/AMmenu themselves. Phone paths lead into a temporary folder that is set as the phone's root
 * before a test and removed after it.
 */
#include "menu/ApplicationRegistry.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/ZConfigFile.h"
#include "settings/Settings.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Paths as the phone knows them, to be passed through PhoneRoot::path() before use on this
// machine. They stand in the order in which the snapshot joins them.
const QString Card = QStringLiteral("/mmc/mmca1/.system/java/CardRegistry");
const QString User = QStringLiteral("/ezxlocal/download/appwrite/am/UserRegistry");
const QString Installed = QStringLiteral("/ezxlocal/download/appwrite/am/InstalledDB");
const QString System = QStringLiteral("/usr/data_resource/preloadapps/SysRegistry");

// Writes below the root that init() has set, so it may be called only from within a test.
void writePhoneFile(const QString &phonePath, const QByteArray &bytes)
{
    TestFiles::writeFile(PhoneRoot::path(phonePath), bytes);
}

QByteArray readSnapshot()
{
    QFile file(Settings::registryFile());
    // The marker keeps a snapshot that cannot be opened apart from an empty one, which is the
    // right result when there are no registries.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// QTest calls init() before and cleanup() after each test function and each data row, so a row
// never sees files left by another.
class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void snapshotJoinsInOrder_data();
    void snapshotJoinsInOrder();
    void snapshotReplacesOldOne();
    void unfinishedLastLineKeepsNextGroup();
    void snapshotSafeWithOddFiles_data();
    void snapshotSafeWithOddFiles();
    void readsGroupsInFileOrder();
    void entryKeys();
    void directoryRule_data();
    void directoryRule();
    void iconSpec_data();
    void iconSpec();
    void missingRegistryReadsEmpty();

private:
    // Owned by the fixture from init() to cleanup() and null in between. Deleting the object
    // removes the folder from disk.
    QTemporaryDir *m_root = nullptr;
};

void TestRegistry::init()
{
    m_root = new QTemporaryDir;
    QVERIFY(m_root->isValid());
    PhoneRoot::setRoot(m_root->path());
    // Some tests put a link or a FIFO at the snapshot's path themselves, which needs the folder to
    // be there already.
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("tmp")));
}

void TestRegistry::cleanup()
{
    // The root is reset before the folder is deleted, so no phone path leads into a folder that is
    // gone.
    PhoneRoot::setRoot(QString());
    delete m_root;
    m_root = nullptr;
}

void TestRegistry::snapshotJoinsInOrder_data()
{
    // Which of the four registries exist (card, user, installed, system).
    QTest::addColumn<QList<bool>>("present");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("all four") << QList<bool>{true, true, true, true}
                              << QByteArray("[c]\nName = C\n[u]\nName = U\n"
                                            "[i]\nName = I\n[s]\nName = S\n");
    QTest::newRow("no card") << QList<bool>{false, true, true, true}
                             << QByteArray("[u]\nName = U\n[i]\nName = I\n[s]\nName = S\n");
    QTest::newRow("only system") << QList<bool>{false, false, false, true}
                                 << QByteArray("[s]\nName = S\n");
    // With no source at all the snapshot must still be written, but empty; a file that was not
    // made would read as "<missing>".
    QTest::newRow("none") << QList<bool>{false, false, false, false} << QByteArray();
}

void TestRegistry::snapshotJoinsInOrder()
{
    QFETCH(QList<bool>, present);
    QFETCH(QByteArray, expected);
    // Paths, contents and the flags in present share one index: 0 is the card, 3 the system
    // registry.
    const QStringList paths{Card, User, Installed, System};
    const QByteArrayList contents{"[c]\nName = C\n", "[u]\nName = U\n", "[i]\nName = I\n",
                                  "[s]\nName = S\n"};
    for (int i = 0; i < 4; ++i) {
        if (present.at(i))
            writePhoneFile(paths.at(i), contents.at(i));
    }
    // A folder where a registry should be gives nothing, as with cat.
    if (!present.at(0))
        QVERIFY(QDir().mkpath(PhoneRoot::path(Card)));

    ApplicationRegistry::makeSnapshot();
    QCOMPARE(readSnapshot(), expected);
}

void TestRegistry::snapshotReplacesOldOne()
{
    // If the snapshot were added to and not replaced, the group "old" would still stand in front
    // of "s".
    writePhoneFile(QStringLiteral("/tmp/AMmenu"), "[old]\nName = Old\n");
    writePhoneFile(System, "[s]\nName = S\n");
    ApplicationRegistry::makeSnapshot();
    QCOMPARE(readSnapshot(), QByteArray("[s]\nName = S\n"));
}

void TestRegistry::unfinishedLastLineKeepsNextGroup()
{
    // The card registry's last line has no line end: joined as they are, the
    // next registry's first header would become part of "Type = 3".
    writePhoneFile(Card, "[snake]\nName = Snake\nType = 3");
    writePhoneFile(User, "[phone]\nName = Phone\nType = 2\n");
    ApplicationRegistry::makeSnapshot();

    const ApplicationRegistry registry;
    // Without a line end put between the files the text would run "Type = 3[phone]", and the
    // second group would be lost.
    QCOMPARE(registry.ids(), (QStringList{QStringLiteral("snake"), QStringLiteral("phone")}));
    QCOMPARE(registry.entry(QStringLiteral("snake")).name, QStringLiteral("Snake"));
    // The value must be exactly "3": the line end added in joining is not part of it.
    QCOMPARE(registry.entry(QStringLiteral("snake")).type, QStringLiteral("3"));
    QCOMPARE(registry.entry(QStringLiteral("phone")).name, QStringLiteral("Phone"));
}

void TestRegistry::snapshotSafeWithOddFiles_data()
{
    QTest::addColumn<QString>("odd");
    QTest::addColumn<QByteArray>("expected");
    // The same result serves all rows: an odd card registry costs only its own group, and an odd
    // thing at the snapshot's path costs nothing.
    const QByteArray both("[u]\nName = U\n[s]\nName = S\n");
    QTest::newRow("fifo as a registry") << "fifo card" << both;
    QTest::newRow("registry past the store's limit") << "huge card" << both;
    QTest::newRow("link at the snapshot") << "link snapshot" << both;
    QTest::newRow("fifo at the snapshot") << "fifo snapshot" << both;
}

// Start-up must neither hang, nor read a runaway registry whole, nor write
// through what another program put at /tmp/AMmenu.
void TestRegistry::snapshotSafeWithOddFiles()
{
    QFETCH(QString, odd);
    QFETCH(QByteArray, expected);
    writePhoneFile(User, "[u]\nName = U\n");
    writePhoneFile(System, "[s]\nName = S\n");
    const QString outside = m_root->filePath(QStringLiteral("outside"));
    // The same file as outside, reached by its phone path. It is the target of the link in one
    // row, and its five bytes must be untouched at the end.
    writePhoneFile(QStringLiteral("/outside"), "mine\n");
    const QString card = PhoneRoot::path(Card);
    const QString snapshot = Settings::registryFile();
    // Stays -1 unless a FIFO is held open, which decides whether there is something to close
    // afterwards.
    int writer = -1;
    if (odd == QLatin1String("fifo card")) {
        QVERIFY(QDir().mkpath(QFileInfo(card).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(card).constData(), 0600), 0);
        // Opening for both directions does not wait for a partner on Linux. While this end is open
        // a reader finds neither data nor an end, so a snapshot that simply read the FIFO would
        // hang.
        writer = ::open(QFile::encodeName(card).constData(), O_RDWR);
        QVERIFY(writer >= 0);
    } else if (odd == QLatin1String("huge card")) {
        // The file begins with a valid group and is then stretched to one byte past the limit.
        // Size is thus the only reason to leave it out, and "[c]" in the snapshot would show that
        // it was read.
        writePhoneFile(Card, "[c]\nName = C\n");
        QFile file(card);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(ZConfigFile::MaxFileSize + 1));
    } else if (odd == QLatin1String("link snapshot")) {
        // The snapshot's path becomes a symbolic link to outside; writing through it would
        // overwrite that file.
        QVERIFY(QFile::link(outside, snapshot));
    } else if (odd == QLatin1String("fifo snapshot")) {
        // No one holds the other end here, so a plain open for writing would wait for a reader
        // that never comes.
        QCOMPARE(::mkfifo(QFile::encodeName(snapshot).constData(), 0600), 0);
    }

    ApplicationRegistry::makeSnapshot();
    if (writer >= 0)
        ::close(writer);
    QCOMPARE(readSnapshot(), expected);
    // isFile() follows links and would be true for a link to a file, so the link itself is ruled
    // out separately.
    QVERIFY(QFileInfo(snapshot).isFile() && !QFileInfo(snapshot).isSymLink());
    // "mine" and its line end are five bytes.
    QCOMPARE(QFile(outside).size(), qint64(5));
}

void TestRegistry::readsGroupsInFileOrder()
{
    // The demo phone's registries, joined.
    const QString demo = QStringLiteral(LUMORA_SOURCE_DIR "/data/demo-phone");
    // The source paths are phone paths, so the same string finds the file below the demo folder
    // and its place below the test's root.
    for (const QString &source : ApplicationRegistry::sourcePaths()) {
        QFile file(demo + source);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(source));
        writePhoneFile(source, file.readAll());
    }
    ApplicationRegistry::makeSnapshot();

    const ApplicationRegistry registry;
    const QStringList ids = registry.ids();
    // Card registry first, system registry last.
    QCOMPARE(ids.first(), QStringLiteral("95016ecd-34e4-4eab-a337-a413895991eb"));
    QVERIFY(ids.indexOf(QStringLiteral("7046e800-3164-4c1d-9873-77bfee33b85c"))
            < ids.indexOf(QStringLiteral("c532bf25-7e66-4009-b068-1298d161d076")));
    const RegistryEntry music = registry.entry(QStringLiteral("ab6a9db5-5f71-488c-bbd5-8d05de57bd8b"));
    QCOMPARE(music.directory, QStringLiteral("/mmc/mmca1/.system/QTDownLoad/rockbox"));
    // The icon is a file below the entry's directory, so the two are joined into one absolute
    // path.
    QCOMPARE(music.iconSpec(),
             QStringLiteral("/mmc/mmca1/.system/QTDownLoad/rockbox/icons/rockbox_std.png"));
}

void TestRegistry::entryKeys()
{
    // Written directly, since reading needs only the snapshot. Group a has all the keys, b only a
    // name, and c an action with nothing after the equals sign.
    writePhoneFile(QStringLiteral("/tmp/AMmenu"),
                   "[a]\nName = Messages\nDirectory = /usr/msg\nBigIcon = messages_small\n"
                   "Type = 4\nAction = OpenMessageInbox\n"
                   "[b]\nName = Bare\n"
                   "[c]\nName = Empty action\nType = 4\nAction =\n");
    const ApplicationRegistry registry;
    const RegistryEntry a = registry.entry(QStringLiteral("a"));
    QCOMPARE(a.name, QStringLiteral("Messages"));
    QCOMPARE(a.bigIcon, QStringLiteral("messages_small"));
    QCOMPARE(a.type, QStringLiteral("4"));
    QCOMPARE(a.actionOr(QStringLiteral("-")), QStringLiteral("OpenMessageInbox"));
    QCOMPARE(registry.typeNumber(QStringLiteral("a")), 4);

    const RegistryEntry b = registry.entry(QStringLiteral("b"));
    QCOMPARE(b.type, QString());
    // A missing type reads as an empty string and as the number 0, so typeNumber() alone does not
    // tell it from a stored 0.
    QCOMPARE(registry.typeNumber(QStringLiteral("b")), 0);
    // The action is optional so that a missing key can be told from an empty one; only the missing
    // one makes actionOr() return its argument.
    QVERIFY(!b.action.has_value());
    QCOMPARE(b.actionOr(QStringLiteral("-")), QStringLiteral("-"));

    // Present but empty is not missing.
    QCOMPARE(registry.entry(QStringLiteral("c")).actionOr(QStringLiteral("-")), QString());
}

void TestRegistry::directoryRule_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Just "../.." is taken off the front; the slash after it stays and makes the path absolute.
    QTest::newRow("leading") << "../../usr/app" << "/usr/app";
    QTest::newRow("none") << "/usr/app" << "/usr/app";
    // A second "../.." further on leaves the whole value as it was, the leading one included.
    QTest::newRow("again later") << "../../a/../../b" << "../../a/../../b";
    QTest::newRow("only later") << "/x/../../y" << "/x/../../y";
    QTest::newRow("empty") << "" << "";
}

void TestRegistry::directoryRule()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(ApplicationRegistry::normaliseDirectory(stored), expected);
}

void TestRegistry::iconSpec_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("bigIcon");
    QTest::addColumn<QString>("expected");
    // The directory loses its leading "../.." first, then the icon's path is added: "/usr/app" and
    // "icons/a.png".
    QTest::newRow("relative file") << "../../usr/app" << "icons/a.png" << "/usr/app/icons/a.png";
    // A bare theme name passes unchanged; joined with the directory it would no longer be found in
    // the theme.
    QTest::newRow("theme icon") << "../../usr/app" << "a_small" << "a_small";
    QTest::newRow("absolute file") << "/usr/app" << "/pics/a.png" << "/pics/a.png";
    // No icon must give an empty result and not the directory with a slash after it.
    QTest::newRow("no icon") << "/usr/app" << "" << "";
}

void TestRegistry::iconSpec()
{
    QFETCH(QString, directory);
    QFETCH(QString, bigIcon);
    QFETCH(QString, expected);
    // The values go through a real snapshot file, so the test covers reading and the directory
    // rule together with iconSpec().
    writePhoneFile(QStringLiteral("/tmp/AMmenu"),
                   "[g]\nName = G\nDirectory = " + directory.toUtf8() + "\nBigIcon = "
                       + bigIcon.toUtf8() + "\n");
    QCOMPARE(ApplicationRegistry().entry(QStringLiteral("g")).iconSpec(), expected);
}

void TestRegistry::missingRegistryReadsEmpty()
{
    // init() makes the tmp folder but no snapshot, so the constructor finds no file. An unknown id
    // then gives an empty entry and type 0, with no error to handle.
    const ApplicationRegistry registry;
    QVERIFY(registry.ids().isEmpty());
    QCOMPARE(registry.entry(QStringLiteral("x")).name, QString());
    QCOMPARE(registry.typeNumber(QStringLiteral("x")), 0);
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
