/*
 * Exercises the settings store end to end, checking both the values it returns and the exact bytes
 * and file attributes left on disk. A test builds a throwaway phone folder, puts a settings file
 * in it, and reads or edits it through short-lived ZConfig objects. An edit stays pending inside
 * its store until flush() or the destructor writes it, so inner scopes and temporaries decide when
 * the file changes. The later tests bring in outside programs, killed processes, held locks and
 * faked clocks to reach the caching, locking and recovery paths. Several of those switches are
 * process-wide, so cleanup() puts them back between test cases.
 */
#include "platform/files/PhoneRoot.h"
#include "platform/store/ZConfig.h"
#include "platform/files/FileWatch.h"
#include "platform/files/ZConfigFile.h"
#include "platform/store/ZConfigCache.h"
#include "zconfig_rewriter.h"

#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Byte strings with embedded NULs keep their full length.
template <size_t N>
QByteArray raw(const char (&s)[N])
{
    // N counts the terminating NUL that the compiler adds to a literal, so N - 1 is the written
    // length. For "a\0b" N is 4 and three bytes are kept, where a constructor relying on strlen
    // would stop after the "a".
    return QByteArray(s, N - 1);
}

// Passed as the fallback of a read. It differs from the empty string, so a key that is present
// with no value ("") can be told from a key that is missing.
const QString Default = QStringLiteral("<default>");

// A private phone for one test case, with the settings folder in place.
class Phone
{
public:
    // m_dir is built before this body runs, so its path exists when it becomes the root. The root
    // has to be set before PhoneRoot::path() is called, since that is what places the setup folder
    // inside the temporary one.
    Phone()
    {
        PhoneRoot::setRoot(m_dir.path());
        QDir().mkpath(PhoneRoot::path(QStringLiteral("/ezxlocal/download/appwrite/setup")));
    }
    // The root is reset while the temporary folder still exists, because members are destroyed
    // only after this body. Objects declared after a Phone in a test are destroyed before it, so a
    // store still holding an edit can write it into the folder.
    ~Phone() { PhoneRoot::setRoot(QString()); }

    bool isValid() const { return m_dir.isValid(); }
    QString settingsPath() const
    {
        return PhoneRoot::path(QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_lumora.cfg"));
    }
    QString setupDir() const
    {
        return PhoneRoot::path(QStringLiteral("/ezxlocal/download/appwrite/setup"));
    }

private:
    QTemporaryDir m_dir;
};

// An unreadable file gives a marker rather than an empty array, so a comparison with an empty or
// expected content cannot pass by accident when the file is gone.
QByteArray contents(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

using TestFiles::writeFile;

// Follows symbolic links. If the call fails the structure stays zeroed, so a missing file shows
// inode 0 and mode 0 instead of random values.
struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Rewrites the file the way another program might: keeping the inode (in
// place) or putting a new file over it, optionally restoring the old mtime so
// only the finer parts of the stamp can tell the versions apart.
void rewrite(const QString &path, const QByteArray &bytes, bool inPlace, bool keepMtime)
{
    // Taken before the open below, because O_TRUNC already changes the modification time that
    // keepMtime has to put back.
    const struct stat before = statOf(path);
    const QByteArray native = QFile::encodeName(path);
    // The replacement is written next to the original, under another name, so that the rename at
    // the end stays within one file system and simply takes over the old name.
    const QByteArray target = inPlace ? native : native + ".other";
    // O_TRUNC empties the file but keeps its inode, which is what makes the in-place case differ
    // from the rename case.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The check macros return from this helper only. After a failure here the calling test goes on
    // to its next statement, with the failure already recorded.
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    if (keepMtime) {
        // The order is access time, then modification time. The inode change time cannot be set
        // this way: the call itself moves it to the present, so it is the part of the stamp that
        // still shows the rewrite.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::futimens(fd, times), 0);
    }
    ::close(fd);
    // The rename puts a different inode under the old name in one step, so a reader opening the
    // path sees the old file or the new one.
    if (!inPlace)
        QCOMPARE(::rename(target.constData(), native.constData()), 0);
}

} // namespace

// Qt Test calls the private slots as test functions. One whose name ends in _data fills the table
// for its partner, which then runs once for each row and takes its values with QFETCH under the
// column names. The names and types in the table must match those fetched, or the test aborts at
// run time.
class TestZConfig : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void valueSyntax_data();
    void valueSyntax();
    void refusedNames_data();
    void refusedNames();
    void readNumEntry_data();
    void readNumEntry();
    void readListEntry_data();
    void readListEntry();
    void badFiles_data();
    void badFiles();
    void rewriteKeepsUntouchedBytes_data();
    void rewriteKeepsUntouchedBytes();
    void sameStoreSeesItsOwnChanges();
    void groupsAndKeysInFileOrder();
    void groupOfAnySizeReadsEachKey_data();
    void groupOfAnySizeReadsEachKey();
    void missingFileIsNotCreated();
    void readOnlyStoreNeverWrites();
    void writeSeenByOtherStoresAfterFlushOrDestroy();
    void storesOpenTogetherDoNotLoseWrites();
    void rewriteIsSeenAtOnce_data();
    void rewriteIsSeenAtOnce();
    void onlySettledFilesAreTakenOnTheirStamp_data();
    void onlySettledFilesAreTakenOnTheirStamp();
    void rewriteOfSettledFileIsSeen_data();
    void rewriteOfSettledFileIsSeen();
    void keepsPermissions();
    void newFileFollowsUmask();
    void writesThroughSymbolicLink();
    void unreadablePathIsNeverReplaced_data();
    void unreadablePathIsNeverReplaced();
    void failedWriteKeepsTheChange();
    void unchangedValueDoesNotRewrite();
    void contentKeyFollowsContent();
    void hugeFile();
    void largeFileParsedOnce_data();
    void largeFileParsedOnce();
    void killedWriterLeavesOldOrNewFile();
    void concurrentWritersLoseNoKeys_data();
    void concurrentWritersLoseNoKeys();
    void leftoverTemporariesGoAtNextSave();
    void everyWriterRemovesItsLeftovers_data();
    void everyWriterRemovesItsLeftovers();
    void lockHeldForGoodDoesNotStopSave_data();
    void lockHeldForGoodDoesNotStopSave();
    void unreadableFileReadsFallbackAndSaveIsTold_data();
    void unreadableFileReadsFallbackAndSaveIsTold();
    void screenPutsOffSaveWhileLockIsTaken_data();
    void screenPutsOffSaveWhileLockIsTaken();
    void recordedReadsTellChanges_data();
    void recordedReadsTellChanges();
};

// Runs after each test case, and after each row of a table, also when the case failed half-way.
// The tests change these process-wide settings freely and mostly do not restore them, so a new
// switch used by a test needs its reset here.
void TestZConfig::cleanup()
{
    ZConfig::setFallback(QString(), QString());
    ZConfig::setSaveFailedHandler({});
    ZConfigFile::setTimestampGranularity(1);
    // An empty function takes away the fake clock. The lambdas installed by tests fix the time or
    // run it ahead, which would make later files look older than they are.
    ZConfigFile::setClock({});
    FileWatch::setEnabled(true);
    ZConfig::setSavesPutOff(false);
    // The same figure that lockHeldForGoodDoesNotStopSave() sets again after its short wait. The
    // two need to stay equal.
    ZConfigFile::SaveLock::setMaxWaitMs(5000);
}

void TestZConfig::roundTrip_data()
{
    QTest::addColumn<int>("kind"); // 0 QString, 1 int, 2 const char *
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << 0 << "Wallchanger" << "Wallchanger";
    QTest::newRow("empty") << 0 << "" << "";
    QTest::newRow("blanks at the ends") << 0 << "  /mmc/mmca1/Pics \t" << "  /mmc/mmca1/Pics \t";
    QTest::newRow("utf-8") << 0 << QString::fromUtf8("Música ☃ ñ") << QString::fromUtf8("Música ☃ ñ");
    QTest::newRow("equals signs") << 0 << "a=b = c" << "a=b = c";
    QTest::newRow("looks like header") << 0 << "[BUTTONS]" << "[BUTTONS]";
    QTest::newRow("looks like comment") << 0 << "# not a comment" << "# not a comment";
    // Written as it stands, this value would close the line and start a [BUTTONS] group with an
    // Exec1 entry. The group list checked at the end of roundTrip() is what shows that no such
    // group came into being.
    QTest::newRow("line breaks cannot add entries")
        << 0 << "x\n[BUTTONS]\r\nExec1 = {evil}\r" << "x\n[BUTTONS]\r\nExec1 = {evil}\r";
    QTest::newRow("file name with a line break") << 0 << "/mmc/c\nd.png" << "/mmc/c\nd.png";
    QTest::newRow("quotes at both ends") << 0 << "\"Pics\"" << "\"Pics\"";
    QTest::newRow("backslashes") << 0 << "a\\nb\\" << "a\\nb\\";
    QTest::newRow("quoted, escapes, blanks") << 0 << " \"a\\n\n\" " << " \"a\\n\n\" ";
    QTest::newRow("int") << 1 << "-1" << "-1";
    QTest::newRow("int max") << 1 << "2147483647" << "2147483647";
    QTest::newRow("char string") << 2 << "Yes" << "Yes";
    QTest::newRow("char string utf-8") << 2 << QString::fromUtf8("Ñandú") << QString::fromUtf8("Ñandú");
}

void TestZConfig::roundTrip()
{
    // The kind picks the writeEntry overload: QString, int or const char *. The text column serves
    // all three, converted at the call, and the value is always read back as text.
    QFETCH(int, kind);
    QFETCH(QString, written);
    QFETCH(QString, expected);
    Phone phone;
    QVERIFY(phone.isValid());
    const QString path = phone.settingsPath();
    {
        // The scope ends the store's life, which writes the edit. Without it the second store
        // would find no file yet.
        ZConfig config(path);
        if (kind == 0)
            config.writeEntry("AM", "Value", written);
        else if (kind == 1)
            config.writeEntry("AM", "Value", written.toInt());
        else
            config.writeEntry("AM", "Value", written.toUtf8().constData());
        // Read from the store's pending edit, as nothing has been flushed. The same comparison
        // below then goes through the file, so a value that only survives in memory is caught.
        QCOMPARE(config.readEntry("AM", "Value", Default), expected);
    }
    ZConfig again(path);
    QCOMPARE(again.readEntry("AM", "Value", Default), expected);
    QStringList groups;
    again.getGroupsKeyList(groups);
    // One group and no other: a value such as "[BUTTONS]" has been kept as a value and not read
    // back as a header.
    QCOMPARE(groups, QStringList{"AM"});
}

// How a value stands in the file: as it is when a plain line gives it back,
// else in quotes with its line breaks and backslashes escaped. A value the
// phone wrote reads as it stands, backslashes and all.
void TestZConfig::valueSyntax_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << "Wallchanger" << QByteArray("Value = Wallchanger");
    // The backslash followed by n stays two characters because escapes count only inside quotes.
    // Quoting every backslash would work too, but would change how plain paths look to other
    // programs.
    QTest::newRow("backslashes stay plain") << "C:\\new\\" << QByteArray("Value = C:\\new\\");
    QTest::newRow("quotes inside stay plain") << "say \"hi\" now" << QByteArray("Value = say \"hi\" now");
    // A single quote is both the first and the last character, yet it is not a pair. Taking it for
    // one would strip a character that is not there to strip.
    QTest::newRow("one quote") << "\"" << QByteArray("Value = \"");
    QTest::newRow("trailing blank") << "Pics " << QByteArray("Value = \"Pics \"");
    QTest::newRow("leading tab") << "\tx" << QByteArray("Value = \"\tx\"");
    QTest::newRow("line break") << "a\nb" << QByteArray("Value = \"a\\nb\"");
    // The value is a, CR, backslash, n. In the file the CR becomes \r and the backslash is
    // doubled, so that reading gives back a backslash and an n, not a line break.
    QTest::newRow("CR and backslash") << "a\r\\n" << QByteArray("Value = \"a\\r\\\\n\"");
    // The value already looks quoted, so a plain line would lose its quotes on reading. It gets a
    // second pair, and reading strips just the outer one: ""x"" gives "x" again.
    QTest::newRow("quotes at both ends") << "\"x\"" << QByteArray("Value = \"\"x\"\"");
}

void TestZConfig::valueSyntax()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, line);
    Phone phone;
    QVERIFY(phone.isValid());
    // The unnamed store is destroyed at the end of the statement, and that is when the file is
    // written. The next line can therefore look at the bytes straight away.
    ZConfig(phone.settingsPath()).writeEntry("AM", "Value", value);
    QCOMPARE(contents(phone.settingsPath()), "[AM]\n" + line + "\n");
    QCOMPARE(ZConfig(phone.settingsPath()).readEntry("AM", "Value", Default), value);
    // Written by another program, with its own spacing around the quotes.
    writeFile(phone.settingsPath(), "[AM]\r\n" + line.replace("Value = ", "Value=") + "  \r\n");
    // The blanks after the closing quote belong to the line and are dropped, while a blank inside
    // the quotes, as in "Pics ", is kept. The replace() above edits the fetched line itself, which
    // is why the exact comparison comes first.
    QCOMPARE(ZConfig(phone.settingsPath()).readEntry("AM", "Value", Default), value);
}

void TestZConfig::refusedNames_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");

    QTest::newRow("empty key") << "AM" << "";
    // A line "a=b = 1" is split at its first equals sign and would come back as key a with the
    // value "b = 1".
    QTest::newRow("key with =") << "AM" << "a=b";
    QTest::newRow("key with line break") << "AM" << "a\nb";
    QTest::newRow("key like a header") << "AM" << "[AM]";
    // A line starting with # is skipped as a comment, so the entry would vanish on the next read.
    QTest::newRow("key like a comment") << "AM" << "#Icons";
    // Blanks around a key are trimmed on reading, so " Icons" would come back as Icons and mix
    // with the entry that is already there.
    QTest::newRow("key with outer blanks") << "AM" << " Icons";
    // The text would become two headers, [AM] and [X], and the entry would land in X.
    QTest::newRow("group with line break") << "AM]\n[X" << "Icons";
}

// Names that could not be read back are not written at all.
void TestZConfig::refusedNames()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nIcons = 2\n");
    {
        ZConfig config(path);
        config.writeEntry(group, key, "1");
        // The refusal happens at the write, not at the flush: the store does not return the value
        // even while it would still be pending.
        QCOMPARE(config.readEntry(group, key, Default), Default);
    }
    // Compared after the store is destroyed, so a refused edit must not surface in the
    // destructor's save either.
    QCOMPARE(contents(path), QByteArray("[AM]\nIcons = 2\n"));
}

void TestZConfig::readNumEntry_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("digit") << QByteArray("2") << 2;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus sign") << QByteArray("+4") << 4;
    QTest::newRow("colour") << QByteArray("16777215") << 16777215;
    QTest::newRow("blanks") << QByteArray("\t 7 ") << 7;
    QTest::newRow("word") << QByteArray("Yes") << 99;
    QTest::newRow("trailing junk") << QByteArray("3x") << 99;
    QTest::newRow("hex is not a number here") << QByteArray("0x10") << 99;
    // Read as 10. Taking the leading zero for octal would give 8.
    QTest::newRow("leading zero is decimal") << QByteArray("010") << 10;
    // The number does not fit an int, whose largest value is 2147483647, so the fallback is
    // returned rather than a cut or clamped number.
    QTest::newRow("overflow") << QByteArray("99999999999") << 99;
    QTest::newRow("empty") << QByteArray("") << 99;
}

void TestZConfig::readNumEntry()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nBarStyle = " + stored + "\n");
    ZConfig config(path);
    // The fallback 99 is a number that no row stores, so getting it back means the text was
    // rejected and not parsed.
    QCOMPARE(config.readNumEntry("AM", "BarStyle", 99), expected);
    QCOMPARE(config.readNumEntry("AM", "Missing", 99), 99);
}

void TestZConfig::readListEntry_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("three") << QByteArray("[F]\nItems = a;b;c\n") << QStringList{"a", "b", "c"};
    QTest::newRow("one") << QByteArray("[F]\nItems = a\n") << QStringList{"a"};
    // Splitting ";a;;b;" at the semicolons gives five parts, of which the three empty ones are
    // left out.
    QTest::newRow("empty parts dropped") << QByteArray("[F]\nItems = ;a;;b;\n") << QStringList{"a", "b"};
    // An empty value and a missing key both give an empty list, so a caller cannot tell them apart
    // with this method.
    QTest::newRow("empty value") << QByteArray("[F]\nItems =\n") << QStringList();
    QTest::newRow("missing key") << QByteArray("[F]\nOther = a;b\n") << QStringList();
    QTest::newRow("missing group") << QByteArray("[G]\nItems = a;b\n") << QStringList();
}

void TestZConfig::readListEntry()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, file);
    // The second argument false opens the store read-only, so its destructor has nothing to write.
    ZConfig config(path, false);
    QCOMPARE(config.readListEntry("F", "Items", QLatin1Char(';')), expected);
}

void TestZConfig::badFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("crlf") << raw("[AM]\r\nWalltype = Animate\r\n") << "AM" << "Walltype" << "Animate";
    QTest::newRow("no final newline") << raw("[AM]\nWalltype=Animate") << "AM" << "Walltype" << "Animate";
    // The mark stands directly before the first bracket. If it were taken as part of the line, the
    // header would not be recognised and the whole first group would be lost.
    QTest::newRow("byte-order mark") << raw("\xEF\xBB\xBF[AM]\nWalltype = Animate\n") << "AM"
                                     << "Walltype" << "Animate";
    QTest::newRow("blanks everywhere")
        << raw("  [AM]\t \n\t Walltype \t=\t Anim ate \t\n") << "AM" << "Walltype" << "Anim ate";
    // The key is there, so the result is the empty string and not the fallback.
    QTest::newRow("empty value is not missing") << raw("[AM]\nWall =\n") << "AM" << "Wall" << "";
    QTest::newRow("duplicate key: last wins")
        << raw("[AM]\nIcons = 1\nIcons = 2\n") << "AM" << "Icons" << "2";
    QTest::newRow("duplicate group: last wins")
        << raw("[AM]\nIcons = 1\n[B]\nIcons = 7\n[AM]\nIcons = 3\n") << "AM" << "Icons" << "3";
    // Icons stands only in the first [AM] section and is still found after a second one has begun:
    // sections with the same name add up.
    QTest::newRow("duplicate group: keys merge")
        << raw("[AM]\nIcons = 1\n[B]\n[AM]\nMenu = 1\n") << "AM" << "Icons" << "1";
    // The broken header still ends the section above it. Otherwise Icons = 9 would count as a
    // later entry of AM and win over the 1.
    QTest::newRow("missing ] does not leak into group above")
        << raw("[AM]\nIcons = 1\n[BUTTONS\nIcons = 9\n") << "AM" << "Icons" << "1";
    // The entries under a broken header belong to no group, not even to the one whose name can be
    // made out.
    QTest::newRow("missing ] group is unreadable")
        << raw("[AM]\nIcons = 1\n[BUTTONS\nExec1 = 9\n") << "BUTTONS" << "Exec1" << Default;
    QTest::newRow("header with trailing junk")
        << raw("[AM] junk\nIcons = 1\n") << "AM" << "Icons" << Default;
    QTest::newRow("entry before any group")
        << raw("Icons = 4\n[AM]\nMenu = 1\n") << "AM" << "Icons" << Default;
    QTest::newRow("comments") << raw("[AM]\n#Icons = 1\n;Icons = 2\n") << "AM" << "Icons" << Default;
    QTest::newRow("case matters: key") << raw("[AM]\nicons = 1\n") << "AM" << "Icons" << Default;
    QTest::newRow("case matters: group") << raw("[am]\nIcons = 1\n") << "AM" << "Icons" << Default;
    // These bytes need raw(): as a plain C string the file would end inside the value of Wall, and
    // Icons would never reach the disk.
    QTest::newRow("nul bytes")
        << raw("[AM]\nWall = a\0b\n\0\0\0\nIcons = 5\n") << "AM" << "Icons" << "5";
    QTest::newRow("invalid utf-8 around")
        << raw("[AM]\n\xff\xfe\xc3\x28 = \x80\nIcons = 5\n\xc0\n") << "AM" << "Icons" << "5";
    // The byte 0xFF cannot occur in UTF-8. It is read as the replacement character U+FFFD, which
    // is EF BF BD in UTF-8, while the letters around it are kept.
    QTest::newRow("invalid utf-8 value")
        << raw("[AM]\nName = a\xffz\n") << "AM" << "Name" << QString::fromUtf8("a\xEF\xBF\xBDz");
    QTest::newRow("lone ] and [") << raw("]\n[\n[AM]\nIcons = 5\n") << "AM" << "Icons" << "5";
    QTest::newRow("empty key line") << raw("[AM]\n= 3\nIcons = 5\n") << "AM" << "Icons" << "5";
    QTest::newRow("only junk") << raw("\x01\x02\x03 garbage\n\n") << "AM" << "Icons" << Default;
    QTest::newRow("empty file") << QByteArray() << "AM" << "Icons" << Default;
}

// Bad lines never crash, never hide well-formed entries, and survive a write
// elsewhere in the file byte for byte.
void TestZConfig::badFiles()
{
    // The row is read, an unrelated group is added, and both are read again from a new store. The
    // second read shows that the save did not change how the odd lines are understood.
    QFETCH(QByteArray, file);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, file);
    {
        ZConfig config(path);
        QCOMPARE(config.readEntry(group, key, Default), expected);
        config.writeEntry("NEW", "Key", "1");
    }
    const QByteArray after = contents(path);
    // The new group goes to the end, so the old file must be an exact prefix of the new one. This
    // holds without a final newline too, since the missing line break is added after the old
    // bytes. Percent encoding makes control bytes visible in the failure message.
    QVERIFY2(after.startsWith(file), after.toPercentEncoding().constData());
    ZConfig again(path);
    QCOMPARE(again.readEntry(group, key, Default), expected);
    QCOMPARE(again.readEntry("NEW", "Key", Default), QString("1"));
}

void TestZConfig::rewriteKeepsUntouchedBytes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Only the value itself is replaced, from 0 to 1. The indent, the two blanks after the equals
    // sign and the trailing blank all stay.
    QTest::newRow("change keeps spacing and comments")
        << raw("# mine\n[AM]\nIcons=1\n  Menu =  0 \n") << false << "AM" << "Menu" << "1"
        << raw("# mine\n[AM]\nIcons=1\n  Menu =  1 \n");
    QTest::newRow("change in crlf file")
        << raw("[AM]\r\nIcons = 1\r\n; note\r\n") << false << "AM" << "Icons" << "2"
        << raw("[AM]\r\nIcons = 2\r\n; note\r\n");
    QTest::newRow("empty value filled")
        << raw("[AM]\nWall =\n") << false << "AM" << "Wall" << "/a.png"
        << raw("[AM]\nWall = /a.png\n");
    // The new line follows the last entry of the group and not the blank line, so the gap before
    // [BUTTONS] stays where it was.
    QTest::newRow("new key after last entry of its group")
        << raw("[AM]\nIcons=1\n\n[BUTTONS]\nExec1=\n") << false << "AM" << "Menu" << "1"
        << raw("[AM]\nIcons=1\nMenu = 1\n\n[BUTTONS]\nExec1=\n");
    QTest::newRow("new key in empty group")
        << raw("[AM]\n[BUTTONS]\n") << false << "AM" << "Menu" << "1"
        << raw("[AM]\nMenu = 1\n[BUTTONS]\n");
    // The last line has to be closed first, or the file would hold the single entry "Icons=1Menu =
    // 1".
    QTest::newRow("new key without final newline")
        << raw("[AM]\nIcons=1") << false << "AM" << "Menu" << "1"
        << raw("[AM]\nIcons=1\nMenu = 1\n");
    // The last section is chosen, right after its last entry Menu, so the comment "# end" remains
    // at the end of the file.
    QTest::newRow("new key goes to last section of a repeated group")
        << raw("[AM]\nIcons=1\n[B]\nx=1\n[AM]\nMenu=0\n# end\n") << false << "AM" << "Clock" << "Analog"
        << raw("[AM]\nIcons=1\n[B]\nx=1\n[AM]\nMenu=0\nClock = Analog\n# end\n");
    QTest::newRow("new group at the end")
        << raw("[AM]\nIcons=1\n") << false << "BUTTONS" << "Exec1" << "{x}"
        << raw("[AM]\nIcons=1\n\n[BUTTONS]\nExec1 = {x}\n");
    // The added lines, including the blank one between the groups, take the line ends the file
    // already uses, so it does not end up with a mixture.
    QTest::newRow("new group in crlf file")
        << raw("[AM]\r\nIcons=1\r\n") << false << "BUTTONS" << "Exec1" << "{x}"
        << raw("[AM]\r\nIcons=1\r\n\r\n[BUTTONS]\r\nExec1 = {x}\r\n");
    // The last entry is the one a read returns. Changing the first would leave the stored value at
    // 2 for every reader.
    QTest::newRow("duplicate key: last one changes")
        << raw("[AM]\nIcons=1\nIcons=2\n") << false << "AM" << "Icons" << "9"
        << raw("[AM]\nIcons=1\nIcons=9\n");
    // All entries of the key in the group must go. Dropping only the last, Icons=2, would bring
    // the earlier Icons=1 back to life. The Icons=5 of group B is not touched.
    QTest::newRow("remove drops every occurrence")
        << raw("[AM]\nIcons=1\n[B]\nIcons=5\n[AM]\nIcons=2\nMenu=3\n") << true << "AM" << "Icons" << ""
        << raw("[AM]\n[B]\nIcons=5\n[AM]\nMenu=3\n");
    QTest::newRow("remove missing key changes nothing")
        << raw("[AM]\nIcons=1\n") << true << "AM" << "Menu" << "" << raw("[AM]\nIcons=1\n");
    QTest::newRow("binary junk kept")
        << raw("[AM]\n\0\xff junk\nIcons=1\n\xc3\x28\n") << false << "AM" << "Icons" << "2"
        << raw("[AM]\n\0\xff junk\nIcons=2\n\xc3\x28\n");
    QTest::newRow("byte-order mark: first group found, mark kept")
        << raw("\xEF\xBB\xBF[AM]\nIcons=1\n") << false << "AM" << "Icons" << "2"
        << raw("\xEF\xBB\xBF[AM]\nIcons=2\n");
    QTest::newRow("byte-order mark: new key in the first group")
        << raw("\xEF\xBB\xBF[AM]\r\nIcons=1\r\n[B]\r\n") << false << "AM" << "Menu" << "1"
        << raw("\xEF\xBB\xBF[AM]\r\nIcons=1\r\nMenu = 1\r\n[B]\r\n");
    // The entry under [B belongs to no group. It must not be mistaken for the last Icons of AM, so
    // the first one changes and the second stays.
    QTest::newRow("section of broken header kept")
        << raw("[AM]\nIcons=1\n[B\nIcons=2\n") << false << "AM" << "Icons" << "3"
        << raw("[AM]\nIcons=3\n[B\nIcons=2\n");
}

void TestZConfig::rewriteKeepsUntouchedBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, remove);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, before);
    {
        ZConfig config(path);
        if (remove)
            config.removeEntry(group, key);
        else
            config.writeEntry(group, key, value);
    }
    // The whole file is compared, so a byte changed anywhere outside the edited entry fails the
    // row.
    QCOMPARE(contents(path), after);
    ZConfig again(path);
    // A removed key has to read as missing. For an edit that changed nothing this also holds,
    // since the key was not there before.
    QCOMPARE(again.readEntry(group, key, Default), remove ? Default : value);
}

void TestZConfig::sameStoreSeesItsOwnChanges()
{
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nIcons = 2\n");
    ZConfig config(path);
    config.writeEntry("AM", "Icons", 3);
    QCOMPARE(config.readNumEntry("AM", "Icons", 0), 3);
    config.removeEntry("AM", "Icons");
    // The file still holds 2 at this point. The fallback shows that a pending removal hides the
    // stored value instead of letting it through.
    QCOMPARE(config.readNumEntry("AM", "Icons", -5), -5);
    config.writeEntry("AM", "Icons", "4");
    QCOMPARE(config.readEntry("AM", "Icons"), QString("4"));
    // Not on disk before a flush.
    QCOMPARE(contents(path), QByteArray("[AM]\nIcons = 2\n"));
    QVERIFY(config.flush());
    // Three edits to one key were made, and only the outcome of the last reaches the file: the 3
    // and the removal leave no trace.
    QCOMPARE(contents(path), QByteArray("[AM]\nIcons = 4\n"));
}

void TestZConfig::groupsAndKeysInFileOrder()
{
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[B]\nx=1\n[A]\n[B]\ny=2\nx=3\n[C]\n");
    ZConfig config(path);
    // The lists start with an entry of their own to show that the store replaces their content and
    // does not append to it.
    QStringList groups{"stale"};
    config.getGroupsKeyList(groups);
    QCOMPARE(groups, (QStringList{"B", "A", "C"}));
    // A key repeated across sections of its group is listed once.
    QStringList keys{"stale"};
    config.getKeyList("B", keys);
    QCOMPARE(keys, (QStringList{"x", "y"}));
    config.getKeyList("A", keys);
    // An existing group without entries and an unknown group both give an empty list, so only the
    // group list can tell whether a group exists.
    QVERIFY(keys.isEmpty());
    config.getKeyList("missing", keys);
    QVERIFY(keys.isEmpty());
    config.writeEntry("B", "z", "1");
    config.removeEntry("B", "x");
    config.getKeyList("B", keys);
    // Removing x takes out both x=1 and x=3, and the pending z comes after the keys read from the
    // file.
    QCOMPARE(keys, (QStringList{"y", "z"}));

    config.writeEntry("E", "k", "1");
    config.writeEntry("D", "k", "1");
    config.writeEntry("A", "k", "1");
    config.removeEntry("F", "k");
    config.getGroupsKeyList(groups);
    // New groups follow in the order they were first written, E before D, not by name. A was in
    // the file and keeps its place, and removing a key from the unknown group F does not create
    // it.
    QCOMPARE(groups, (QStringList{"B", "A", "C", "E", "D"}));
    QVERIFY(config.flush());
    ZConfig again(path);
    again.getGroupsKeyList(groups);
    // The same order comes back from the file, so the list given before the flush already
    // described what the flush would write.
    QCOMPARE(groups, (QStringList{"B", "A", "C", "E", "D"}));
}

void TestZConfig::groupOfAnySizeReadsEachKey_data()
{
    QTest::addColumn<int>("keys");
    // Small groups are searched, large ones looked up in a table of their keys.
    for (const int keys : {3, 16, 17, 5000})
        QTest::addRow("%d keys", keys) << keys;
}

// Every key of a group reads its last value, whichever way it is found: the
// group given twice, keys that begin other keys ("k1", "k10"), the same names
// in other groups.
void TestZConfig::groupOfAnySizeReadsEachKey()
{
    // The file and the expected values are built side by side. Because inserting into the hash
    // replaces an earlier value, the second pass over the keys models the rule that the last entry
    // wins.
    QFETCH(int, keys);
    Phone phone;
    const QString path = phone.settingsPath();
    QHash<QString, QString> expected;
    QByteArray file = "[Other]\nk1 = other\n[G]\n";
    for (int i = 1; i <= keys; ++i) {
        file += "k" + QByteArray::number(i) + " = first" + QByteArray::number(i) + "\n";
        expected.insert("k" + QString::number(i), "first" + QString::number(i));
    }
    file += "[Other2]\nk2 = other\n[G]\n";
    // Every third key is given again: k1, k4, k7 and so on. With 3 keys that is k1 alone, so k2
    // and k3 must still be found in the earlier section.
    for (int i = 1; i <= keys; i += 3) {
        file += "k" + QByteArray::number(i) + " = again" + QByteArray::number(i) + "\n";
        expected.insert("k" + QString::number(i), "again" + QString::number(i));
    }
    writeFile(path, file);

    // A whole group visited gives each key once, with the value a read gives.
    const auto visited = [](const ZConfig &config) {
        QHash<QString, QString> seen;
        int calls = 0;
        config.visitGroup("G", [&](QByteArrayView key, QByteArrayView value) {
            ++calls;
            seen.insert(QString::fromUtf8(key), QString::fromUtf8(value));
        });
        // If a key is handed out twice, calls is larger than the number of distinct keys. The
        // empty hash returned then cannot equal the expected one, so the comparison in the test
        // fails.
        return calls == seen.size() ? seen : QHash<QString, QString>();
    };
    // Opens a new store at each call and holds expected by reference, so the second call below
    // compares the saved file with the values as changed in between.
    const auto check = [&] {
        const ZConfig config(path, false);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(config.readEntry("G", it.key(), Default), it.value());
        QCOMPARE(visited(config), expected);
        // Near misses on purpose: k0 and the number after the last are not in the group, and "k"
        // is the beginning of all the numbered keys. A lookup that compared only prefixes would
        // return one of their values.
        QCOMPARE(config.readEntry("G", "k0", Default), Default);
        QCOMPARE(config.readEntry("G", "k" + QString::number(keys + 1), Default), Default);
        QCOMPARE(config.readEntry("G", "k", Default), Default);
        QCOMPARE(config.readEntry("Other", "k1", Default), "other");
        QCOMPARE(config.readEntry("Other", "k3", Default), Default);
    };
    check();
    expected.insert("k2", "changed");
    expected.insert("new", "added");
    expected.remove("k1");
    {
        ZConfig config(path);
        config.writeEntry("G", "k2", "changed");
        config.writeEntry("G", "new", "added");
        config.removeEntry("G", "k1");
        // Visited while the edits are still pending: the changed value, the new key and the
        // removed one must already be merged into what the file holds.
        QCOMPARE(visited(config), expected);
    }
    check();
    QCOMPARE(ZConfig(path, false).readEntry("G", "k1", Default), Default);
}

void TestZConfig::missingFileIsNotCreated()
{
    Phone phone;
    const QString path = phone.settingsPath();
    {
        ZConfig config(path);
        QCOMPARE(config.readEntry("AM", "Walltype", "Default"), QString("Default"));
        QStringList groups{"x"};
        config.getGroupsKeyList(groups);
        QVERIFY(groups.isEmpty());
        config.removeEntry("AM", "Walltype");
        // Removing a key from a file that does not exist leaves nothing to do. The flush reports
        // success, and the check below makes sure that it created no file.
        QVERIFY(config.flush());
    }
    QVERIFY(!QFileInfo::exists(path));
    {
        ZConfig config(path);
        config.writeEntry("AM", "Walltype", "Animate");
    }
    QCOMPARE(contents(path), QByteArray("[AM]\nWalltype = Animate\n"));
    // Nothing but the settings file (and the saves' lock file) is left in the folder.
    QCOMPARE(QDir(phone.setupDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                              QDir::Name),
             (QStringList{".lumora.lock", "ezx_lumora.cfg"}));
}

// A read-only store ignores changes: they are neither written nor read back.
void TestZConfig::readOnlyStoreNeverWrites()
{
    // Two cases: a file that is absent and must stay absent, and one that is present and must not
    // be touched at all.
    Phone phone;
    const QString missing = phone.settingsPath() + ".none";
    {
        ZConfig config(missing, false);
        config.writeEntry("AM", "Icons", 1);
        QCOMPARE(config.readNumEntry("AM", "Icons", 7), 7);
        // The ignored edit is not kept as pending, so there is nothing to write and the flush
        // succeeds.
        QVERIFY(config.flush());
    }
    QVERIFY(!QFileInfo::exists(missing));

    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nIcons = 2\n");
    const struct stat before = statOf(path);
    {
        ZConfig config(path, false);
        config.writeEntry("AM", "Icons", 5);
        config.removeEntry("AM", "Icons");
        config.writeEntry("NEW", "k", "v");
        QCOMPARE(config.readNumEntry("AM", "Icons", 0), 2);
    }
    const struct stat after = statOf(path);
    QCOMPARE(contents(path), QByteArray("[AM]\nIcons = 2\n"));
    // A save that puts a new file in place would show in the inode number, and one that writes
    // into the old file would show in its change time. Equal content alone would miss a rewrite
    // with the same bytes.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

void TestZConfig::writeSeenByOtherStoresAfterFlushOrDestroy()
{
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nClock = Digital\n");
    {
        ZConfig writer(path);
        writer.writeEntry("AM", "Clock", "Analog");
        {
            ZConfig reader(path);
            // The edit is private to its store until it is flushed, so a second store on the same
            // path still gets the file's value.
            QCOMPARE(reader.readEntry("AM", "Clock"), QString("Digital"));
        }
        QVERIFY(writer.flush());
        ZConfig reader(path);
        QCOMPARE(reader.readEntry("AM", "Clock"), QString("Analog"));

        // Left pending on purpose: this value is to reach the file through the destructor, while
        // the one before went through flush().
        writer.writeEntry("AM", "Clock", "None");
    }
    ZConfig reader(path);
    QCOMPARE(reader.readEntry("AM", "Clock"), QString("None"));
}

// Each store applies its own changes to the file as it is when it writes, so
// one store does not undo what another wrote meanwhile.
void TestZConfig::storesOpenTogetherDoNotLoseWrites()
{
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nIcons = 1\nMenu = 0\n");
    {
        ZConfig first(path);
        ZConfig second(path);
        first.writeEntry("AM", "Icons", 2);
        second.writeEntry("AM", "Menu", 1);
        second.writeEntry("PROGRAMS", "Program1", "Camera");
        // The second store was opened when Icons was still 1. If it wrote back the file as it knew
        // it then, its flush would undo the 2 just saved.
        QVERIFY(first.flush());
        QVERIFY(second.flush());
    }
    ZConfig reader(path);
    QCOMPARE(reader.readNumEntry("AM", "Icons"), 2);
    QCOMPARE(reader.readNumEntry("AM", "Menu"), 1);
    QCOMPARE(reader.readEntry("PROGRAMS", "Program1"), QString("Camera"));
}

// Timestamps: the host's own, or whole seconds as on the phone's flash, where
// a same-size rewrite within one second keeps the very same stamp.
const qint64 HostTimes = 1;
// Counted in nanoseconds, like the 1 above, which keeps the full precision of the host's times.
const qint64 WholeSeconds = 1'000'000'000;

void TestZConfig::rewriteIsSeenAtOnce_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("keepMtime");
    QTest::addColumn<qint64>("granularity");

    QTest::newRow("in place") << true << false << HostTimes;
    QTest::newRow("in place, mtime restored") << true << true << HostTimes;
    QTest::newRow("new file, mtime restored") << false << true << HostTimes;
    QTest::newRow("in place, whole seconds") << true << false << WholeSeconds;
    QTest::newRow("new file, whole seconds") << false << true << WholeSeconds;
}

// Another program rewrites the file with the same size, many times within one
// second; every read after a rewrite gives the new value.
void TestZConfig::rewriteIsSeenAtOnce()
{
    // The numbers are padded to three digits, /w/000.png to /w/060.png, so the file size never
    // changes and cannot give the rewrite away.
    QFETCH(bool, inPlace);
    QFETCH(bool, keepMtime);
    QFETCH(qint64, granularity);
    ZConfigFile::setTimestampGranularity(granularity);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nWall = /w/000.png\n");
    for (int i = 1; i <= 60; ++i) {
        // This read loads the version of the previous round just before it is replaced. The read
        // after the rewrite would then return that old value if the cached copy were taken for
        // current.
        QCOMPARE(ZConfig(path).readEntry("AM", "Wall"), QString("/w/%1.png").arg(i - 1, 3, 10, QLatin1Char('0')));
        const QString next = QString("/w/%1.png").arg(i, 3, 10, QLatin1Char('0'));
        rewrite(path, "[AM]\nWall = " + next.toUtf8() + "\n", inPlace, keepMtime);
        QCOMPARE(ZConfig(path).readEntry("AM", "Wall"), next);
    }
}

void TestZConfig::onlySettledFilesAreTakenOnTheirStamp_data()
{
    // The reads column is the point of the table: 1 means the bytes were read again, 0 that the
    // cached copy was taken without opening the file's content.
    QTest::addColumn<bool>("watched"); // the folder watched for changes
    QTest::addColumn<qint64>("age");   // of the file's stamp when it is loaded again
    QTest::addColumn<int>("reads");    // of its bytes by that load
    const qint64 ms = 1'000'000;
    QTest::newRow("just written") << false << qint64(0) << 1;
    // One millisecond short of the threshold still counts as recent. The next row sits exactly on
    // it and counts as settled, so the bound itself belongs to the settled side.
    QTest::newRow("just under the threshold") << false << ZConfigFile::RecentNs - ms << 1;
    QTest::newRow("at the threshold") << false << ZConfigFile::RecentNs << 0;
    QTest::newRow("long settled") << false << 3600 * 1000 * ms << 0;
    // The watch tells that nothing was written since the read, whatever the stamp.
    QTest::newRow("watched, just written") << true << qint64(0) << 0;
    QTest::newRow("watched, long settled") << true << 3600 * 1000 * ms << 0;
}

// A file changed within the last few seconds may change again without its
// stamp changing, so where no watch tells otherwise it is read again on
// every load; after that the stamp alone tells that it is the same.
void TestZConfig::onlySettledFilesAreTakenOnTheirStamp()
{
    QFETCH(bool, watched);
    QFETCH(qint64, age);
    QFETCH(int, reads);
    // Set before the first load, so that the file is read under the same watching state in which
    // the second load is judged.
    FileWatch::setEnabled(watched);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nWall = /w/aaa.png\n");
    ZConfigFile::Stamp stamp;
    QVERIFY(ZConfigFile::stamp(QFile::encodeName(path), &stamp) == ZConfigFile::Status::Ok);
    // The fake time stands still at the given age, counted from the later of the two times in the
    // stamp. The result therefore does not depend on how long the test takes.
    const qint64 now = qMax(stamp.mtimeNs, stamp.ctimeNs) + age;
    ZConfigFile::setClock([now] { return now; });

    QCOMPARE(ZConfig(path).readEntry("AM", "Wall"), QString("/w/aaa.png"));
    // The load above fills the cache and is not counted. The difference taken after the next load
    // is the number of reads caused by that load alone.
    const quint64 before = ZConfigCache::fileReads();
    QCOMPARE(ZConfig(path).readEntry("AM", "Wall"), QString("/w/aaa.png"));
    QCOMPARE(ZConfigCache::fileReads() - before, quint64(reads));
}

void TestZConfig::rewriteOfSettledFileIsSeen_data()
{
    QTest::addColumn<qint64>("granularity");
    QTest::newRow("host times") << HostTimes;
    QTest::newRow("whole seconds") << WholeSeconds;
}

// Once a file has been left alone for a while, its stamp alone decides; a
// same-size rewrite that restores the mtime must still change the stamp.
void TestZConfig::rewriteOfSettledFileIsSeen()
{
    QFETCH(qint64, granularity);
    ZConfigFile::setTimestampGranularity(granularity);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nWall = /w/aaa.png\n");
    ZConfigFile::Stamp written;
    QVERIFY(ZConfigFile::stamp(QFile::encodeName(path), &written) == ZConfigFile::Status::Ok);
    // Settled: the clock runs ahead of the file's times by more than the threshold.
    ZConfigFile::setClock([] {
        // Milliseconds are turned into nanoseconds, then the threshold and one more second are
        // added. A file written just now therefore looks older than the threshold, while its real
        // times on disk are unchanged.
        return QDateTime::currentMSecsSinceEpoch() * 1'000'000 + ZConfigFile::RecentNs + 1'000'000'000;
    });

    QCOMPARE(ZConfig(path).readEntry("AM", "Wall"), QString("/w/aaa.png"));
    const quint64 reads = ZConfigCache::fileReads();
    QCOMPARE(ZConfig(path).readEntry("AM", "Wall"), QString("/w/aaa.png"));
    QCOMPARE(ZConfigCache::fileReads(), reads); // the stamp alone

    // A rewrite of a settled file comes at least a timestamp unit later (the
    // clock above only says that the file is old; the file system's times are
    // real ones, so the rewrite waits for the next unit).
    const QByteArray probe = QFile::encodeName(phone.setupDir() + QStringLiteral("/probe"));
    // Writes a probe file again and again until its change time is later than that of the settings
    // file. With whole seconds this can take up to about a second. Without the wait the rewrite
    // could get the same stamp as the original, and the loads below would rightly see no
    // difference.
    QVERIFY(QTest::qWaitFor([&] {
        ZConfigFile::Stamp now;
        return ZConfigFile::writeAtomically(probe, "x", &now) && now.ctimeNs > written.ctimeNs;
    }));
    rewrite(path, "[AM]\nWall = /w/bbb.png\n", true, true);
    QCOMPARE(ZConfig(path).readEntry("AM", "Wall"), QString("/w/bbb.png"));
    // Exactly one more read: the changed stamp causes the file to be loaded once, and the rewrite
    // is not noticed through some extra reading.
    QCOMPARE(ZConfigCache::fileReads(), reads + 1);
}

// Callers keep what they worked out from a store under its key: the key must
// change whenever what a read gives may have changed.
void TestZConfig::contentKeyFollowsContent()
{
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nWall = a\n");
    const quint64 first = ZConfig(path, false).contentKey();
    // Zero is set apart for a store with pending edits, as checked below, so a store that matches
    // its file must have some other key.
    QVERIFY(first != 0);
    QCOMPARE(ZConfig(path, false).contentKey(), first);

    {
        ZConfig writer(path);
        writer.writeEntry("AM", "Wall", "b");
        QCOMPARE(writer.contentKey(), quint64(0)); // its reads differ from the file's
        // The pending edit has no effect on other stores: they still read the old content and so
        // must keep the old key.
        QCOMPARE(ZConfig(path, false).contentKey(), first);
    }
    const quint64 second = ZConfig(path, false).contentKey();
    QVERIFY(second != first && second != 0);

    // Another program's rewrite, same size and time stamp.
    rewrite(path, "[AM]\nWall = c\n", true, true);
    // Kept as one object so that the value and the key come from the same load. The size and the
    // modification time are as before, so the key has to follow from something finer than those
    // two.
    const ZConfig reader(path, false);
    QCOMPARE(reader.readEntry("AM", "Wall"), QString("c"));
    QVERIFY(reader.contentKey() != second);
    // A missing file has a key of its own, so results worked out from an existing file are not
    // reused for one that is absent.
    QVERIFY(ZConfig(phone.settingsPath() + ".missing", false).contentKey() != reader.contentKey());
}

void TestZConfig::keepsPermissions()
{
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nIcons = 1\n");
    // A save puts a new file over the old one, and a new file would get its mode from the umask.
    // The mode 0640 must therefore be carried over from the file being replaced.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ZConfig(path).writeEntry("AM", "Icons", 2);
    QCOMPARE(contents(path), QByteArray("[AM]\nIcons = 2\n"));
    QCOMPARE(statOf(path).st_mode & 07777, mode_t(0640));
}

void TestZConfig::newFileFollowsUmask()
{
    Phone phone;
    const QString path = phone.settingsPath();
    // With this mask a new file asked for with 0666 ends up as 0640. The mask belongs to the whole
    // process, so it is put back before the check, whose failure would leave the function early.
    const mode_t old = ::umask(027);
    ZConfig(path).writeEntry("AM", "Icons", 2);
    ::umask(old);
    QCOMPARE(statOf(path).st_mode & 07777, mode_t(0640));
}

void TestZConfig::writesThroughSymbolicLink()
{
    Phone phone;
    const QString path = phone.settingsPath();
    const QString target = phone.setupDir() + "/real.cfg";
    writeFile(target, "[AM]\nIcons = 1\n");
    // The link is relative and so is resolved from the folder it stands in, where real.cfg lies.
    QVERIFY(QFile::link("real.cfg", path));
    ZConfig(path).writeEntry("AM", "Icons", 2);
    // A rename onto the path itself would replace the link by a plain file and leave real.cfg with
    // the old content. The save has to resolve the link first and replace its target.
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(contents(target), QByteArray("[AM]\nIcons = 2\n"));
    QCOMPARE(ZConfig(path).readNumEntry("AM", "Icons"), 2);
}

void TestZConfig::unreadablePathIsNeverReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
}

// What cannot be read reads as empty, but is never overwritten by a store
// that could not see its content.
void TestZConfig::unreadablePathIsNeverReplaced()
{
    // The FIFO has no writer. A plain blocking open for reading would wait for one for ever, so
    // the store has to find out what it is dealing with before it waits on it.
    QFETCH(QString, kind);
    Phone phone;
    const QString path = phone.settingsPath();
    if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ZConfig config(path);
    QCOMPARE(config.readEntry("AM", "Icons", Default), Default);
    config.writeEntry("AM", "Icons", 1);
    // The save reports failure instead of renaming a new file over the path. For the FIFO such a
    // rename would succeed and destroy it, which is why the type is checked afterwards.
    QVERIFY(!config.flush());
    const struct stat st = statOf(path);
    QVERIFY(kind == "folder" ? S_ISDIR(st.st_mode) : S_ISFIFO(st.st_mode));
}

void TestZConfig::failedWriteKeepsTheChange()
{
    Phone phone;
    // This folder does not exist yet, and the store does not make it, so the first flush has
    // nowhere to write.
    const QString dir = phone.setupDir() + "/later";
    const QString path = dir + "/x.cfg";
    ZConfig config(path);
    config.writeEntry("AM", "Icons", 3);
    QVERIFY(!config.flush());
    // The failed flush keeps the edit, both for reads and for another try. The second flush
    // succeeds without a new writeEntry() once the folder is there.
    QCOMPARE(config.readNumEntry("AM", "Icons"), 3);
    QVERIFY(QDir().mkdir(dir));
    QVERIFY(config.flush());
    QCOMPARE(contents(path), QByteArray("[AM]\nIcons = 3\n"));
}

void TestZConfig::unchangedValueDoesNotRewrite()
{
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nIcons = 3\n");
    // A save puts a new file in place, so the inode number tells whether one happened. Writing the
    // 3 that is already stored must leave it alone, while writing 4 must change it.
    const ino_t inode = statOf(path).st_ino;
    ZConfig(path).writeEntry("AM", "Icons", 3);
    QCOMPARE(statOf(path).st_ino, inode);
    ZConfig(path).writeEntry("AM", "Icons", 4);
    QVERIFY(statOf(path).st_ino != inode);
}

// A 10 MB registry-like file with junk: the last group reads, and a write in
// the middle changes exactly one line.
void TestZConfig::hugeFile()
{
    Phone phone;
    const QString path = phone.settingsPath();
    QByteArray file;
    int groups = 0;
    // Each group holds a junk line with a NUL and invalid UTF-8 between good entries, so the
    // parser meets such lines throughout the file and not only at its start.
    while (file.size() < 10 * 1024 * 1024) {
        file += "[app-" + QByteArray::number(groups) + "]\r\nName = Application "
            + QByteArray::number(groups) + "\r\nType = 2\r\n"
            + raw("junk \0\xff\xfe without equals\r\n") + "BigIcon = icons/big.png\r\n";
        ++groups;
    }
    writeFile(path, file);
    const QByteArray middle = "[app-" + QByteArray::number(groups / 2) + "]\r\nName = Application "
        + QByteArray::number(groups / 2) + "\r\nType = 2\r\n";
    QByteArray expected = file;
    // The closing bracket is part of the text searched for, so group 5 is not confused with 50.
    // The index is above 0 because the middle group is not the first.
    const qsizetype at = expected.indexOf(middle);
    QVERIFY(at > 0);
    // "Type = 2" and "Type = 4" have the same length, so the rest of the file must not shift by a
    // single byte.
    expected.replace(at, middle.size(), QByteArray(middle).replace("Type = 2", "Type = 4"));
    {
        ZConfig config(path);
        const QString last = "app-" + QString::number(groups - 1);
        QCOMPARE(config.readEntry(last, "Name"), "Application " + QString::number(groups - 1));
        QStringList names;
        config.getGroupsKeyList(names);
        QCOMPARE(names.size(), groups);
        config.writeEntry("app-" + QString::number(groups / 2), "Type", 4);
    }
    const QByteArray after = contents(path);
    QCOMPARE(after.size(), expected.size());
    // Compared inside QVERIFY, after the sizes, so that a failure does not try to print ten
    // megabytes of content.
    QVERIFY(after == expected);
}

// The writer is killed at random moments, many times; the file is always one
// complete version, never a mix, a cut or nothing.
void TestZConfig::largeFileParsedOnce_data()
{
    QTest::addColumn<QByteArray>("line"); // repeated to fill the file
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("readable");
    // 6 MB of ordinary lines: parsed once, then taken on its stamp.
    QTest::newRow("ordinary lines") << QByteArray("Note = a line of notes of about sixty bytes, ok\n")
                                    << 130000 << true;
    // 12 MB of three-byte entries: their index would hold over 100 MB. Refused
    // once, like an unreadable file: it reads empty and is never written over.
    QTest::newRow("index too large") << QByteArray("x=\n") << 4000000 << false;
    // As many lines that are no entries: nothing to index, read like any file.
    QTest::newRow("lines without entries") << QByteArray("x\n") << 4000000 << true;
}

// No file makes every read slow: a large one is parsed once, or refused once.
void TestZConfig::largeFileParsedOnce()
{
    QFETCH(QByteArray, line);
    QFETCH(int, lines);
    QFETCH(bool, readable);
    Phone phone;
    const QString path = phone.settingsPath();
    const QByteArray file = "[AM]\n" + line.repeated(lines) + "Last = here\n";
    writeFile(path, file);
    // Makes the fresh file count as settled. Otherwise it could be read again on every load merely
    // for being new, and the count below would say nothing about its size.
    ZConfigFile::setClock([] {
        return QDateTime::currentMSecsSinceEpoch() * 1'000'000 + ZConfigFile::RecentNs + 1'000'000'000;
    });

    const quint64 before = ZConfigCache::fileReads();
    // A new store at each turn, so what is kept between the loads must be shared and not held by
    // one store. A refused file reads as the fallback all three times.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ZConfig(path).readEntry("AM", "Last", Default), readable ? "here" : Default);
    // One read for three loads, also for the refused file: the refusal itself is remembered and
    // not worked out again.
    QCOMPARE(ZConfigCache::fileReads() - before, quint64(1));

    ZConfig(path).writeEntry("AM", "Added", "1");
    if (readable) {
        // Last is the final entry of the group, so the new line comes directly after it. The
        // refused file must come through the same write unchanged.
        QVERIFY(contents(path).endsWith("Last = here\nAdded = 1\n"));
    } else {
        QVERIFY(contents(path) == file);
    }
}

// A separate program saves over and over and is killed after a random delay. After each kill the
// file must equal one of two known versions, A or B, byte for byte. This holds only if a save
// writes elsewhere and then replaces the file in a single step.
void TestZConfig::killedWriterLeavesOldOrNewFile()
{
    Phone phone;
    const QString path = phone.settingsPath();
    const QString scratch = phone.setupDir() + "/scratch.cfg";
    // Both files begin as version A. The scratch file is then changed to version B through the
    // same kind of save, which gives the exact bytes to expect without touching the file under
    // test.
    for (const QString &p : {path, scratch}) {
        ZConfig config(p);
        for (int i = 0; i < Rewriter::KeyCount; ++i)
            config.writeEntry(Rewriter::group(), Rewriter::key(i), Rewriter::value(false, i));
    }
    const QByteArray versionA = contents(path);
    {
        ZConfig config(scratch);
        for (int i = 0; i < Rewriter::KeyCount; ++i)
            config.writeEntry(Rewriter::group(), Rewriter::key(i), Rewriter::value(true, i));
    }
    const QByteArray versionB = contents(scratch);
    QVERIFY(versionA != versionB);

    QElapsedTimer clock;
    clock.start();
    int kills = 0;
    int seenA = 0;
    int seenB = 0;
    while (kills < 200 && clock.elapsed() < 20000) {
        QProcess writer;
        writer.start(ZCONFIG_REWRITER, {path});
        // Output from the program shows that it has started, so the random delay below counts from
        // there and not from the start of the process.
        QVERIFY2(writer.waitForReadyRead(10000), qPrintable(writer.errorString()));
        // Up to 20 milliseconds, so that the kills fall at different points of a save.
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        // A program that ended by itself would not have been interrupted, and its round would
        // prove nothing about killed saves.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        ++kills;

        const QByteArray now = contents(path);
        if (now == versionA)
            ++seenA;
        else if (now == versionB)
            ++seenB;
        else
            QFAIL(qPrintable(QString("kill %1 left a file of %2 bytes that is neither version")
                                 .arg(kills).arg(now.size())));
        const bool b = now == versionB;
        ZConfig reader(path, false);
        // The last key is read through the store as well, to show that the surviving version also
        // parses to its end.
        QCOMPARE(reader.readEntry(Rewriter::group(), Rewriter::key(Rewriter::KeyCount - 1)),
                 Rewriter::value(b, Rewriter::KeyCount - 1));
    }
    qInfo("%d kills: %d times version A, %d times version B", kills, seenA, seenB);
    // Both versions turned up, so the kills did land while the writer was busy.
    QVERIFY(seenA > 0);
    QVERIFY(seenB > 0);

    // Whatever temporary files the killed saves left, the next save removes.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    // Takes off the three names expected in the folder: the lock file, the settings file and the
    // scratch file. What remains is counted for the log only and is not checked.
    qInfo("%lld files left behind", qint64(QDir(phone.setupDir()).entryList(all).size() - 3));
    ZConfig(path).writeEntry("AM", "Icons", 1);
    QCOMPARE(QDir(phone.setupDir()).entryList(all, QDir::Name),
             (QStringList{".lumora.lock", "ezx_lumora.cfg", "scratch.cfg"}));
}

void TestZConfig::concurrentWritersLoseNoKeys_data()
{
    QTest::addColumn<bool>("processes");
    QTest::newRow("processes") << true;
    QTest::newRow("threads") << false;
}

// Three writers save different keys of one file at the same time: each save
// re-reads, merges and replaces the file, and none may undo another's.
void TestZConfig::concurrentWritersLoseNoKeys()
{
    QFETCH(bool, processes);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nIcons = 1\n");
    constexpr int Writers = 3;
    constexpr int Keys = 60;
    const auto prefix = [](int w) { return QStringLiteral("w%1-").arg(w); };

    if (processes) {
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int w = 0; w < Writers; ++w) {
            writers.push_back(std::make_unique<QProcess>());
            // The program gets the path, its own key prefix and the number of keys. All the
            // writers are started before the first is waited for, since otherwise they would run
            // one after another and never meet.
            writers.back()->start(ZCONFIG_KEYWRITER, {path, prefix(w), QString::number(Keys)});
        }
        for (auto &writer : writers) {
            QVERIFY(writer->waitForFinished(120000));
            QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer->exitCode(), 0);
        }
    } else {
        std::vector<std::unique_ptr<QThread>> writers;
        for (int w = 0; w < Writers; ++w) {
            // The number w is captured by value because the loop changes it while the thread is
            // running. The rest is captured by reference, which needs those locals to outlive the
            // threads, and the wait below sees to that.
            writers.emplace_back(QThread::create([&, w] {
                // A new store for each key makes 60 separate saves per thread, so the three
                // threads have 180 occasions to get in each other's way.
                for (int i = 0; i < Keys; ++i)
                    ZConfig(path).writeEntry("W", prefix(w) + QString::number(i), i);
            }));
            writers.back()->start();
        }
        for (auto &writer : writers)
            QVERIFY(writer->wait(120000));
    }

    ZConfig reader(path, false);
    QStringList lost;
    for (int w = 0; w < Writers; ++w) {
        for (int i = 0; i < Keys; ++i) {
            // The fallback -1 is never a written value, so a lost key cannot pass for a stored
            // one. The names are gathered first, and a failure then lists them all at once.
            if (reader.readNumEntry("W", prefix(w) + QString::number(i), -1) != i)
                lost << prefix(w) + QString::number(i);
        }
    }
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 keys lost: %3")
                                            .arg(lost.size()).arg(Writers * Keys)
                                            .arg(lost.join(QLatin1Char(' ')))));
    // The entry that was there before the writers began must survive their saves too.
    QCOMPARE(reader.readNumEntry("AM", "Icons"), 1);
}

// Temporary files of this settings file that no save is writing any more
// (the saves are serialised) go at the next save; anything else stays.
void TestZConfig::leftoverTemporariesGoAtNextSave()
{
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nIcons = 1\n");
    // The names that count as ours are a dot, the file name, a hexadecimal part of any length and
    // .tmp.
    const QStringList ours{".ezx_lumora.cfg.1a2b3c4d.tmp", ".ezx_lumora.cfg.9.tmp"};
    // Each misses the pattern in one way: letters that are not hexadecimal, another file's name,
    // no leading dot, and something after .tmp.
    const QStringList others{".ezx_lumora.cfg.xyz.tmp", ".other.cfg.1a2b.tmp",
                             "ezx_lumora.cfg.1a2b.tmp", ".ezx_lumora.cfg.1a2b.tmp.keep"};
    for (const QString &name : ours + others)
        writeFile(phone.setupDir() + "/" + name, "[AM]\nIcons = 0\n");

    ZConfig(path).writeEntry("AM", "Icons", 2);
    QStringList expected = others;
    expected << "ezx_lumora.cfg" << ".lumora.lock";
    expected.sort();
    QCOMPARE(QDir(phone.setupDir())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             expected);
    QCOMPARE(ZConfig(path).readNumEntry("AM", "Icons"), 2);
}

void TestZConfig::everyWriterRemovesItsLeftovers_data()
{
    QTest::addColumn<QString>("phonePath");
    // The files the desktop and the simulated phone replace whole.
    for (const char *path : {"/ezxlocal/download/appwrite/setup/ezx_lumora_wall.png",
                             "/.simulator/bus", "/proc/meminfo", "/sys/mpm/op", "/tmp/BT.on",
                             "/tmp/rbcurrent"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

// A writer killed between writing its temporary file and the rename leaves it
// behind; the next write of the same file removes it, and nothing else.
void TestZConfig::everyWriterRemovesItsLeftovers()
{
    QFETCH(QString, phonePath);
    Phone phone;
    const QString file = PhoneRoot::path(phonePath);
    const QString folder = QFileInfo(file).path();
    const QString name = QFileInfo(file).fileName();
    // Built from the name under test, so a path without an extension, such as the one ending in
    // /bus, goes through the same pattern as a .png file.
    const QStringList ours{"." + name + ".1a2b3c4d.tmp", "." + name + ".9.tmp"};
    const QStringList others{"." + name + ".xyz.tmp", ".other.1a2b.tmp", name + ".1a2b.tmp",
                             "." + name + ".1a2b.tmp.keep"};
    for (const QString &leftover : ours + others)
        writeFile(folder + "/" + leftover, "half");
    // A folder with a temporary file's name is not one.
    QVERIFY(QDir().mkpath(folder + "/." + name + ".77.tmp"));

    // Takes the path as seen on the phone and not the one in the temporary folder, unlike the
    // ZConfig constructor in these tests.
    QVERIFY(ZConfigFile::writePhoneFile(phonePath, "whole\n"));
    QStringList expected = others;
    // The lock file appears beside the file that was written, so saves are serialised per folder.
    // The folder named like a temporary file must still be listed.
    expected << name << ".lumora.lock" << "." + name + ".77.tmp";
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                    QDir::Name),
             expected);
    QCOMPARE(contents(file), QByteArray("whole\n"));
}

void TestZConfig::lockHeldForGoodDoesNotStopSave_data()
{
    QTest::addColumn<QString>("held");
    // Whether the save gets its own lock in spite of the holder. Only then may it remove the
    // leftover temporary file.
    QTest::addColumn<bool>("locked");
    // Anyone who can read the folder can lock it: that lock is not ours.
    QTest::newRow("the folder") << "folder" << true;
    QTest::newRow("our lock file") << "lock" << false;
    QTest::newRow("a lock file others can open") << "shared lock" << false;
    QTest::newRow("a link at the lock file") << "link" << false;
}

// Someone holding the lock for good delays a save, but does not stop it;
// without the lock no temporary file can be told from a save in progress, so
// they are left alone. Only a lock file nobody else can open is waited for.
void TestZConfig::lockHeldForGoodDoesNotStopSave()
{
    QFETCH(QString, held);
    QFETCH(bool, locked);
    Phone phone;
    const QString path = phone.settingsPath();
    writeFile(path, "[AM]\nIcons = 1\n");
    const QString temporary = phone.setupDir() + "/.ezx_lumora.cfg.1a2b.tmp";
    writeFile(temporary, "[AM]\nIcons = 0\n");
    const QString lockFile = phone.setupDir() + "/.lumora.lock";
    const QString elsewhere = phone.setupDir() + "/elsewhere";
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner;
    // The link points to a file that does not exist. Creating the lock through it would make that
    // file, and the last check of the test makes sure this did not happen.
    if (held == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, lockFile));
    } else if (held != QLatin1String("folder")) {
        writeFile(lockFile, "");
        // The two rows differ in a single permission bit. With the file private to its owner the
        // save waits for the lock, and with read access for others it does not.
        QVERIFY(QFile::setPermissions(
            lockFile, held == QLatin1String("lock") ? own : own | QFile::ReadOther));
    }
    const QString holding = held == QLatin1String("folder") ? phone.setupDir() : lockFile;
    const int fd = ::open(QFile::encodeName(holding).constData(), O_RDONLY | O_CLOEXEC);
    // Only the dangling link cannot be opened, as there is nothing behind it. In that row fd stays
    // negative and no lock is held.
    QVERIFY(fd >= 0 || held == QLatin1String("link"));
    // A flock() lock belongs to the open file description and not to the process. This descriptor
    // therefore blocks the save's own one, although both are in the same program.
    if (fd >= 0)
        QCOMPARE(::flock(fd, LOCK_EX), 0);

    // Cuts the wait to a tenth of a second so that the held lock runs into its limit quickly. The
    // save takes place within the next statement, when the unnamed store is destroyed.
    ZConfigFile::SaveLock::setMaxWaitMs(100);
    ZConfig(path).writeEntry("AM", "Icons", 2);
    ZConfigFile::SaveLock::setMaxWaitMs(5000);
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(ZConfig(path).readNumEntry("AM", "Icons"), 2);
    // The temporary file is gone exactly when the save had the lock. Without it the file might
    // belong to a save in progress.
    QCOMPARE(QFileInfo::exists(temporary), !locked);
    QVERIFY(!QFileInfo::exists(elsewhere));
}

void TestZConfig::unreadableFileReadsFallbackAndSaveIsTold_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a file over the bound") << "huge";
}

// A file that exists but cannot be read reads as its fallback, not as an
// empty store; a save to it fails, is told, and leaves the thing alone.
void TestZConfig::unreadableFileReadsFallbackAndSaveIsTold()
{
    QFETCH(QString, kind);
    Phone phone;
    const QString path = phone.settingsPath();
    const QString defaults = phone.setupDir() + "/defaults.cfg";
    writeFile(defaults, "[AM]\nIcons = 5\n");
    const QByteArray native = QFile::encodeName(path);
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else {
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Sets only the length, one byte over the limit, without writing any content. The size
        // alone has to be enough for the refusal.
        QVERIFY(huge.resize(ZConfigFile::MaxFileSize + 1));
    }
    // Declared before the store further down, and so destroyed after it. The handler refers to
    // this list and may still be called while that store, with its edit unsaved, is destroyed.
    QStringList failed;
    ZConfig::setSaveFailedHandler([&](const QString &p) { failed << p; });

    // Without a fallback file the caller's own default is returned. The next lines name one, and
    // the same read then gives its 5.
    QCOMPARE(ZConfig(path).readNumEntry("AM", "Icons", -1), -1);
    ZConfig::setFallback(path, defaults);
    QCOMPARE(ZConfig(path).readNumEntry("AM", "Icons", -1), 5);
    // The fallback was set for one path, so another file that is missing does not borrow its
    // values.
    QCOMPARE(ZConfig(phone.setupDir() + "/other.cfg").readNumEntry("AM", "Icons", -1), -1);
    QVERIFY(failed.isEmpty());

    ZConfig config(path);
    config.writeEntry("AM", "Icons", 3);
    // A pending edit comes before the fallback's value, even though the file it is meant for
    // cannot be read.
    QCOMPARE(config.readNumEntry("AM", "Icons", -1), 3);
    QVERIFY(!config.flush());
    // The handler is told the path once for this one flush. The reads before it were no failures
    // in that sense and reported nothing.
    QCOMPARE(failed, QStringList{path});
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    // For the oversized file both type checks expect false, so it must still be neither a folder
    // nor a FIFO.
    QCOMPARE(S_ISDIR(st.st_mode), kind == "folder");
    QCOMPARE(S_ISFIFO(st.st_mode), kind == "fifo");
    // The fallback is a source for reads only: the edit must not end up in it when the real file
    // cannot be saved.
    QCOMPARE(contents(defaults), QByteArray("[AM]\nIcons = 5\n"));
}

void TestZConfig::screenPutsOffSaveWhileLockIsTaken_data()
{
    QTest::addColumn<bool>("givenBack");
    QTest::newRow("lock given back") << true;
    QTest::newRow("lock held for good") << false;
}

// The screen's saves never wait for another program's: one that finds the lock
// taken is kept, read back by every store meanwhile, and made once the lock is
// free, or without it after the longest wait, as a save that waited would be.
void TestZConfig::screenPutsOffSaveWhileLockIsTaken()
{
    QFETCH(bool, givenBack);
    Phone phone;
    const QString path = phone.settingsPath();
    const QByteArray before = "[AM]\nIcons = 1\n";
    writeFile(path, before);
    const QString lockFile = phone.setupDir() + "/.lumora.lock";
    writeFile(lockFile, "");
    // Owner-only access makes this a lock file that a save respects. With access for others the
    // save would go ahead without the lock, and there would be nothing to put off.
    QVERIFY(QFile::setPermissions(lockFile, QFile::ReadOwner | QFile::WriteOwner));
    int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    // Releases the lock when a failed check leaves the function early. The test sets fd to -1
    // after closing it itself, so the descriptor is not closed a second time.
    const auto closeLock = qScopeGuard([&] {
        if (fd >= 0)
            ::close(fd);
    });

    // Far longer than the checks below: a save that waited for the lock
    // would be made, unlocked, after it.
    ZConfigFile::SaveLock::setMaxWaitMs(givenBack ? 20'000 : 300);
    ZConfig::setSavesPutOff(true);
    // The store is gone after this statement, so its edit has to be kept outside it for the stores
    // opened below.
    ZConfig(path).writeEntry("AM", "Icons", 2);
    {
        ZConfig other(path);
        // This store was opened after the first one ended and sees the 2, though the file still
        // says 1. Its own edit is then added to the one already waiting.
        QCOMPARE(other.readNumEntry("AM", "Icons"), 2);
        other.writeEntry("AM", "Top", 7);
    }
    QCOMPARE(contents(path), before);
    // Read-only stores see the waiting edits too, so that all stores in the process agree while
    // the file is behind.
    QCOMPARE(ZConfig(path, false).readNumEntry("AM", "Icons"), 2);
    QCOMPARE(ZConfig(path, false).readNumEntry("AM", "Top"), 7);

    if (givenBack) {
        ::close(fd);
        fd = -1;
    }
    // Polls while events are processed, for up to five seconds by default, so that the put-off
    // save can take place. Both edits, made by different stores, must arrive together with the
    // rest of the file unchanged.
    QTRY_COMPARE(contents(path), QByteArray("[AM]\nIcons = 2\nTop = 7\n"));
    // Nothing is kept once saved: another program's change reads as it is.
    writeFile(path, "[AM]\nIcons = 5\n");
    QCOMPARE(ZConfig(path, false).readNumEntry("AM", "Icons"), 5);
    // Top is missing from the file just written. Getting 7 here would mean that the put-off edits
    // were still laid over the file after their save.
    QCOMPARE(ZConfig(path, false).readNumEntry("AM", "Top", -1), -1);
}

void TestZConfig::recordedReadsTellChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("another program rewrites the file") << "rewrite" << false;
    QTest::newRow("another program touches the file") << "touch" << false;
    QTest::newRow("a file read as missing appears") << "appear" << false;
    QTest::newRow("a save of this process") << "save" << false;
    QTest::newRow("a save put off while the lock is taken") << "put off" << false;
    QTest::newRow("another phone root") << "root" << false;
    // The only change that may go unnoticed: the file was not read during the recording and lies
    // in another folder.
    QTest::newRow("a file in another folder changes") << "elsewhere" << true;
    QTest::newRow("read where nothing is watched") << "unwatched" << false;
}

// Work that read only watched files is skipped while nothing it read can have
// changed; any change to those files, or a read that could not be watched,
// makes it read again.
void TestZConfig::recordedReadsTellChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, unchanged);
    Phone phone;
    const QString path = phone.settingsPath();
    const QString missing = phone.setupDir() + "/missing.cfg";
    writeFile(path, "[AM]\nWall = a\n");
    QVERIFY(QDir().mkpath(phone.setupDir() + "/../other"));
    const QString other = phone.setupDir() + "/../other/x.cfg";
    writeFile(other, "[AM]\n");
    // Has to come before the recording, because whether a read can be watched is settled when it
    // is made.
    FileWatch::setEnabled(change != "unwatched");

    FileWatch::Reads reads;
    // An empty record counts as changed, so work that has never run is not skipped the first time.
    QVERIFY(!reads.unchanged());
    {
        // The recording lasts as long as this object, so the reads have to happen inside its
        // scope. The missing file is read as well, since its later appearance must count as a
        // change.
        const FileWatch::Reads::Recording recording(reads);
        QCOMPARE(ZConfig(path, false).readEntry("AM", "Wall"), QString("a"));
        QCOMPARE(ZConfig(missing, false).readEntry("AM", "Wall", "none"), QString("none"));
    }
    // Checked before any change is made. Without a watch the record is no use from the start, as
    // nothing could tell that the files had stayed the same.
    QCOMPARE(reads.unchanged(), change != "unwatched");

    if (change == "rewrite") {
        writeFile(path, "[AM]\nWall = b\n");
    } else if (change == "touch") {
        // A null argument sets the times to the present and leaves the content alone. It still
        // counts as a change, because the watch reports that something happened and does not
        // compare the bytes.
        QVERIFY(::utimes(QFile::encodeName(path).constData(), nullptr) == 0);
    } else if (change == "appear") {
        writeFile(missing, "[AM]\nWall = c\n");
    } else if (change == "save") {
        ZConfig(path).writeEntry("AM", "Wall", "d");
    } else if (change == "put off") {
        const QString lockFile = phone.setupDir() + "/.lumora.lock";
        writeFile(lockFile, "");
        QVERIFY(QFile::setPermissions(lockFile, QFile::ReadOwner | QFile::WriteOwner));
        const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const auto closeLock = qScopeGuard([fd] { ::close(fd); });
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        // Reading the file again would not show the edit: only the store's own record does.
        const QByteArray before = contents(path);
        ZConfig::setSavesPutOff(true);
        ZConfig(path).writeEntry("AM", "Wall", "e");
        // The file is still the old one, so the change seen by the next check cannot have come
        // from the disk.
        QCOMPARE(contents(path), before);
        // Checked here, before the put-off edit is dealt with, because writing it would change the
        // file and hide what this row is about. The function then returns and does not reach the
        // common check at the end.
        QCOMPARE(reads.unchanged(), unchanged);
        ZConfig::savePutOff();
        return;
    } else if (change == "root") {
        // No file changes, but the same phone paths now lead to other files, so what was read
        // before no longer answers for them. Phone's destructor resets the root.
        PhoneRoot::setRoot(phone.setupDir());
    } else if (change == "elsewhere") {
        writeFile(other, "[AM]\nWall = f\n");
    }
    QCOMPARE(reads.unchanged(), unchanged);
}

// Creates a main() with a QCoreApplication and no graphical part. The application object is needed
// for the waits that process events. The moc file included below is there because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZConfig)
#include "tst_zconfig.moc"
