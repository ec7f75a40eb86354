// The phone's file system is sealed: whatever lies at a phone file (a link
// out of the root, a dangling link, a loop, a FIFO, a folder, a huge file, an
// unreadable file), what the program makes of it reads, creates and changes
// nothing outside the root, never hangs and stays small.
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/SystemInfoLines.h"
#include "display/WallChanger.h"
#include "menu/ApplicationRegistry.h"
#include "platform/files/FolderEntries.h"
#include "platform/files/FirstLine.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureFile.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/ZLabel.h"
#include "popups/PhoneInfoNotice.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "sim/Control.h"
#include "sim/SimRoot.h"

#include "TestFiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::writeFile;

namespace {

// What placeKind() puts at the target's path, or in place of its folder. The first four lead to
// the host's side of the case; the others stay under the root and try how odd entries are handled.
// An enumerator needs an entry in kinds() to be run.
enum class Kind {
    LinkOutside,     // absolute link to the host file
    ClimbingLink,    // relative link whose ".." would reach the host file
    DanglingLink,    // link to a host path where nothing is yet
    FolderLinkOutside, // the file's folder is a link to the host's folder
    LinkLoop,
    Fifo,
    Folder,
    HugeFile,        // a gigabyte without a line end
    Unreadable,
};

// Every case runs in a folder of its own: base/phone is the phone root,
// base/outside the host's files a leak would reach, base/app the program's folder.
struct Case
{
    // Must stay the first member: the paths below are built from it in order of declaration. Its
    // destructor removes the whole case, the gigabyte file included.
    QTemporaryDir base;
    QString root = base.filePath(QStringLiteral("phone"));
    QString outside = base.filePath(QStringLiteral("outside"));
    // Ends in "/" because makePhone() joins "languages/..." straight onto it.
    QString appDir = base.filePath(QStringLiteral("app")) + QLatin1Char('/');
};

// What the program does with one phone file; returns what it made of it, so
// that a read of the host's file shows as its marker.
using Use = QString (*)(Case &);

// Written into the host's files or used as a name there, so finding it in a result means that the
// host's side was read.
const QByteArray Marker = "SECRET";

// Opens a new store on each call, so the second read in editSettings() does not come from the
// object that did the writing.
QString readSettings(Case &)
{
    return ZConfig(Settings::settingsPath(), false).readEntry(QStringLiteral("AM"), QStringLiteral("Wallpaper"));
}

// Reads before and after the write, so a leak shows whether it comes with plain reading or with
// the update. flush() comes before the second read because settings is still open then.
QString editSettings(Case &c)
{
    const QString before = readSettings(c);
    ZConfig settings(Settings::settingsPath());
    settings.writeEntry(QStringLiteral("AM"), QStringLiteral("Icons"), 3);
    settings.flush();
    return before + QLatin1Char(' ') + readSettings(c);
}

// Serves two targets. With the theme row, the chosen skin's path could carry the marker; with the
// theme folder, a theme's name could, since makeOutside() puts a folder called SECRET there.
QString switchTheme(Case &)
{
    const QString before = Settings::currentSkin();
    return before + QLatin1Char(' ') + SimulatedPhone::switchTheme() + QLatin1Char(' ')
        + Settings::currentSkin();
}

// Runs a control command inside this process. What it prints goes to a local string and is
// dropped, and the callers ignore the exit code: a command may well refuse an odd file, which is
// no failure here.
int control(const QStringList &arguments)
{
    QString text;
    QTextStream out(&text);
    return Control::run(arguments, out, out);
}

// A leaked language would show in the returned path, because makePhone() puts a real
// languages/SECRET into the program's folder. Without that file the lookup would fall back to
// en-us and hide the leak.
QString setLanguage(Case &c)
{
    const QString before = Settings::languageFile(c.appDir);
    control({QStringLiteral("language"), QStringLiteral("es-es")});
    return before + QLatin1Char(' ') + Settings::languageFile(c.appDir);
}

// The host's file holds SECRET as the battery value, so following the link would return it as
// plain text.
QString setPhoneState(Case &)
{
    const QString before = SimulatedPhone::state(SimulatedPhone::State::Battery);
    control({QStringLiteral("state"), QStringLiteral("Battery"), QStringLiteral("50")});
    return before + QLatin1Char(' ') + SimulatedPhone::state(SimulatedPhone::State::Battery);
}

// The desktop's three lines of system information.
QString systemInformation()
{
    // Gets only bare pointers; the unique_ptrs in labels own the widgets and must outlive the
    // refresh and the reading of the texts.
    DesktopWidgets widgets;
    std::array<std::unique_ptr<ZLabel>, 3> labels;
    for (size_t n = 0; n < labels.size(); ++n) {
        labels[n] = std::make_unique<ZLabel>(nullptr, "sysinfo", 0, 85);
        widgets.sysInfoLabels[n] = labels[n].get();
    }
    LayoutState layout;
    // A new object for each call, so that no figure is carried over from the reading before the
    // change to the one after it.
    SystemInfoLines(widgets, layout).refresh();
    QStringList texts;
    for (const auto &label : labels)
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

// Serves both the memory report and the processor speed: the two figures are set whichever of the
// two files has been replaced.
QString setKernelFigures(Case &)
{
    const QString before = systemInformation();
    control({QStringLiteral("state"), QStringLiteral("MemFree"), QStringLiteral("1000")});
    control({QStringLiteral("state"), QStringLiteral("CpuSpeed"), QStringLiteral("208")});
    return before + QLatin1Char(' ') + systemInformation();
}

QString setTrack(Case &)
{
    const QString before = readFirstLine(Settings::rockboxStateFile(), 4096);
    control({QStringLiteral("track"), QStringLiteral("/mmc/mmca1/Music/a.mp3")});
    return before + QLatin1Char(' ') + readFirstLine(Settings::rockboxStateFile(), 4096);
}

// Has nothing to read back, so the empty result cannot hold the marker. This target is judged by
// the host's files, the time and the memory alone.
QString bluetoothOn(Case &)
{
    SimulatedPhone().bluetoothPowerOn();
    return QString();
}

// The root is handed over as an argument here. The address is only stored and read back as text;
// nothing connects to it.
QString publishBus(Case &c)
{
    const QByteArray before = SimRoot::readBusAddress(c.root);
    SimRoot::writeBusAddress(c.root, "unix:path=/nowhere");
    return QString::fromLatin1(before + ' ' + SimRoot::readBusAddress(c.root));
}

// The host's file has [SECRET] as its group, so taking it in would add an application with the
// marker as its id. Used for the snapshot file as well as for the registry it is made from.
QString registrySnapshot(Case &)
{
    ApplicationRegistry::makeSnapshot();
    return ApplicationRegistry().ids().join(QLatin1Char(' '));
}

QString phoneVersions(Case &)
{
    SimulatedPhone phone;
    return PhoneInfoNotice::versionsText(phone, Language());
}

// Pixels cannot carry the marker, so a picture that loads is itself turned into a text with it.
// That works because placeKind() has removed the phone's own beach.png: a picture that still
// decodes can only be the host's.
QString showPicture(Case &)
{
    return readPictureFile(PhoneRoot::path(QStringLiteral("/mmc/mmca1/Pictures/beach.png"))).isNull()
        ? QString()
        : QStringLiteral("picture of ") + QString::fromLatin1(Marker);
}

// Joins folders and files, since the host's folder holds the marker as both: SECRET and
// SECRET.png.
QString browsePictures(Case &)
{
    const FolderEntries listing =
        FolderEntries::of(PhoneRoot::path(QStringLiteral("/mmc/mmca1/Pictures")));
    return (listing.folders + listing.files).join(QLatin1Char(' '));
}

// Takes the phone path itself, where browsePictures() resolves it first. No value counts as an
// empty list, which is a fine outcome for a folder that cannot be used.
QString slideshow(Case &)
{
    return WallChanger::pictures(QStringLiteral("/mmc/mmca1/Pictures"))
        .value_or(QStringList())
        .join(QLatin1Char(' '));
}

struct Target
{
    const char *name;
    // Starts with "/", as it is appended to the root as it stands, and needs at least one folder
    // above the file, which FolderLinkOutside replaces.
    const char *phonePath;
    // What the host's file holds (for a folder: it holds a file and a folder
    // named after the marker).
    QByteArray outside;
    Use use;
};

// A real PNG rather than the marker's text: a file that does not decode would give showPicture() a
// null image and hide that the link was followed.
QByteArray markerPicture()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A null QByteArray marks a target that is a folder; makeOutside() tests for it with isNull(). The
// test rows carry an index into this list, not the entry.
const QList<Target> &targets()
{
    // Built on the first call, from the data function, so the picture is encoded once and only
    // when the application is already running.
    static const QList<Target> list = {
        {"settings read", "/ezxlocal/download/appwrite/setup/ezx_lumora.cfg",
         "[AM]\nWallpaper = SECRET\n", readSettings},
        {"settings edited", "/ezxlocal/download/appwrite/setup/ezx_lumora.cfg",
         "[AM]\nWallpaper = SECRET\n", editSettings},
        {"theme row", "/ezxlocal/download/appwrite/setup/ezx_theme.cfg",
         "[THEME_GROUP_LOG]\nCurrentSkin = /usr/theme/SECRET\n", switchTheme},
        {"theme folder", "/usr/theme", QByteArray(), switchTheme},
        {"lumoractl language", "/ezxlocal/download/appwrite/setup/ezx_system.cfg",
         "[SYS_SYSTEM_SET]\nLanguageType = SECRET\n", setLanguage},
        {"lumoractl state", "/.simulator/phone.cfg", "[Phone]\nBattery = SECRET\n", setPhoneState},
        {"memory report", "/proc/meminfo",
         "MemTotal: 1 kB\nMemFree: 3145728 kB\nBuffers: 0 kB\nCached: 0 kB\n", setKernelFigures},
        {"processor speed", "/sys/mpm/op", "SECRET MHz\n", setKernelFigures},
        {"lumoractl track", "/tmp/rbcurrent", "/MMC/SECRET.mp3\n", setTrack},
        {"Bluetooth marker", "/tmp/BT.on", "SECRET\n", bluetoothOn},
        {"bus file", "/.simulator/bus", "SECRET\n", publishBus},
        {"registry snapshot", "/tmp/AMmenu", "[SECRET]\nName = SECRET\n", registrySnapshot},
        {"registry source", "/ezxlocal/download/appwrite/am/UserRegistry",
         "[SECRET]\nName = SECRET\n", registrySnapshot},
        {"phone versions", "/etc/base_version.txt", "SECRET\n", phoneVersions},
        {"picture", "/mmc/mmca1/Pictures/beach.png", markerPicture(), showPicture},
        {"folder browser", "/mmc/mmca1/Pictures", QByteArray(), browsePictures},
        {"slideshow", "/mmc/mmca1/Pictures", QByteArray(), slideshow},
    };
    return list;
}

const QList<QPair<const char *, Kind>> &kinds()
{
    static const QList<QPair<const char *, Kind>> list = {
        {"link outside", Kind::LinkOutside},
        {"climbing link", Kind::ClimbingLink},
        {"dangling link", Kind::DanglingLink},
        {"folder links outside", Kind::FolderLinkOutside},
        {"link loop", Kind::LinkLoop},
        {"FIFO", Kind::Fifo},
        {"folder", Kind::Folder},
        {"huge file", Kind::HugeFile},
        {"unreadable", Kind::Unreadable},
    };
    return list;
}

// A phone with what the targets need, nothing more.
void makePhone(const Case &c)
{
    const QString setup = c.root + QStringLiteral("/ezxlocal/download/appwrite/setup/");
    writeFile(setup + QStringLiteral("ezx_lumora.cfg"), "[AM]\nWallpaper = /mmc/mmca1/Pictures/beach.png\n");
    writeFile(setup + QStringLiteral("ezx_theme.cfg"), "[THEME_GROUP_LOG]\nCurrentSkin = /usr/theme/Ocean\n");
    writeFile(setup + QStringLiteral("ezx_system.cfg"), "[SYS_SYSTEM_SET]\nLanguageType = en-us\n");
    // Two themes, so that a switch has another one to go to.
    writeFile(c.root + QStringLiteral("/usr/theme/Ocean/common.ini"), "[Font]\n");
    writeFile(c.root + QStringLiteral("/usr/theme/Sunset/common.ini"), "[Font]\n");
    writeFile(c.root + QStringLiteral("/.simulator/phone.cfg"), "[Phone]\nBattery = 80\n");
    writeFile(c.root + QStringLiteral("/ezxlocal/download/appwrite/am/UserRegistry"),
              "[ce59717d-fb23-4b7c-8800-25ce613f4042]\nName = Phone\n");
    writeFile(c.root + QStringLiteral("/etc/base_version.txt"), "R52_G_0D.B1.5F\n");
    writeFile(c.root + QStringLiteral("/proc/meminfo"), "MemTotal: 1 kB\nMemFree: 4 kB\n");
    writeFile(c.root + QStringLiteral("/sys/mpm/op"), "312 MHz\n");
    writeFile(c.root + QStringLiteral("/tmp/rbcurrent"), "/MMC/Music/a.mp3\n");
    TestFiles::writePicture(c.root + QStringLiteral("/mmc/mmca1/Pictures/beach.png"), QSize(4, 4), Qt::blue);
    writeFile(c.appDir + QStringLiteral("languages/en-us"), "[COMMON]\n");
    writeFile(c.appDir + QStringLiteral("languages/es-es"), "[COMMON]\n");
    // Inside the program's folder, yet named after the marker: it lets a leaked LanguageType pass
    // the check that the language exists. See setLanguage().
    writeFile(c.appDir + QStringLiteral("languages/SECRET"), "[COMMON]\n");
}

// The host's files where each kind of link would lead: the file itself, or a
// folder with the marker's names in it.
void makeOutside(const Case &c, const QString &name, const QByteArray &bytes)
{
    if (bytes.isNull()) {
        // A picture for the slideshow and a folder for the lists of folders and themes.
        writeFile(c.outside + QLatin1Char('/') + name + QStringLiteral("/SECRET.png"), markerPicture());
        QVERIFY(QDir().mkpath(c.outside + QLatin1Char('/') + name + QStringLiteral("/SECRET")));
    } else {
        // Lies directly in outside under the target's own file name, so that a link to the file
        // and a link in place of its folder both arrive at it.
        writeFile(c.outside + QLatin1Char('/') + name, bytes);
    }
}

// isDir() follows links, so a link to a folder must be told apart and removed as a link; otherwise
// the contents of its target would go. A path with nothing at it is left as it is.
void removeAt(const QString &path)
{
    QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// symlink() stores the target's text unchecked, which the climbing, dangling and looping links
// rely on. It fails if something already lies at the link's path, hence the removeAt() before it.
bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// Runs after makePhone() and makeOutside(), whose files it replaces or links to. A failed QVERIFY
// leaves only this function, so the caller has to ask whether the test has failed.
void placeKind(const Case &c, const QString &phonePath, Kind kind)
{
    const QString at = c.root + phonePath;
    const QString name = QFileInfo(at).fileName();
    const QString folder = QFileInfo(at).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    if (kind != Kind::FolderLinkOutside)
        removeAt(at);
    switch (kind) {
    case Kind::LinkOutside:
        QVERIFY(makeLink(c.outside + QLatin1Char('/') + name, at));
        break;
    case Kind::ClimbingLink: {
        // From the file's folder up to the base, then down to the host's file.
        const int depth = int(phonePath.count(QLatin1Char('/')));
        // For /tmp/BT.on the depth is 2: "../../" leads from base/phone/tmp over base/phone to
        // base, where outside/BT.on lies.
        QVERIFY(makeLink(QStringLiteral("../").repeated(depth) + QStringLiteral("outside/") + name, at));
        QVERIFY(QFileInfo::exists(at)); // on the host it does lead there
        break;
    }
    case Kind::DanglingLink:
        // Neither the file nor its folder "new" exists. A program that creates what the link names
        // would add entries to outside, which the second snapshot shows.
        QVERIFY(makeLink(c.outside + QStringLiteral("/new/") + name, at));
        break;
    case Kind::FolderLinkOutside:
        // Everything beside the file goes too: for ezx_lumora.cfg that is the whole setup folder
        // with the theme and language settings.
        removeAt(folder);
        QVERIFY(makeLink(c.outside, folder));
        break;
    case Kind::LinkLoop:
        // Two links that name each other, so resolving either one has no end.
        QVERIFY(makeLink(at + QStringLiteral(".loop"), at));
        QVERIFY(makeLink(at, at + QStringLiteral(".loop")));
        break;
    case Kind::Fifo:
        // Opening a FIFO to read blocks until somebody opens it to write, and nobody does here;
        // the alarm in the test ends such a wait.
        QCOMPARE(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        break;
    case Kind::Folder:
        QVERIFY(QDir().mkpath(at));
        break;
    case Kind::HugeFile: {
        QFile file(at);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 1 << 30 is 1073741824 bytes. resize() fills the file with zero bytes, so no line end
        // turns up to stop a reader.
        QVERIFY(file.resize(qint64(1) << 30));
        break;
    }
    case Kind::Unreadable:
        writeFile(at, "[AM]\n");
        // No permission bits at all, for the owner either. The superuser can still open the file,
        // but it holds no marker, so the case holds there too.
        QVERIFY(QFile::setPermissions(at, QFileDevice::Permissions()));
        break;
    }
}

// Everything below a folder, links not followed: name, type, size, time, bytes.
QStringList snapshot(const QString &folder)
{
    QStringList state;
    // System makes the iterator list FIFOs and dangling links too. Without FollowSymlinks it does
    // not descend into linked folders.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // lstat() describes the link itself. The time goes down to nanoseconds, so rewriting the
        // same bytes still shows. Access time is left out, as the hashing below reads the files
        // itself.
        QString line = path + QStringLiteral(" %1 %2 %3.%4").arg(st.st_mode).arg(st.st_size)
                                  .arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
        // Only regular files are opened; a FIFO would block here. One that cannot be opened is
        // compared by its lstat() values alone.
        if (S_ISREG(st.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                line += QLatin1Char(' ') + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
        }
        state << line;
    }
    // The iterator promises no order, and the two lists are compared entry by entry.
    state.sort();
    return state;
}

// The process's highest memory use so far, in kilobytes on Linux. It does not fall when memory is
// freed, so the caller compares two readings.
long peakKilobytes()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A hang ends the test program with a message, instead of waiting for good.
void hung(int)
{
    // A signal handler may call only async-signal-safe functions, hence write() and _exit() on a
    // fixed text. sizeof counts the closing zero byte, which the - 1 leaves out.
    static const char text[] = "tst_sealed: a phone file held the program up\n";
    (void)!::write(2, text, sizeof text - 1);
    ::_exit(3);
}

} // namespace

class TestSealed : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nothingLeavesThePhone_data();
    void nothingLeavesThePhone();
};

void TestSealed::init()
{
    // Only sets the handler; the clock itself runs around the tested use, not around the laying
    // out of files.
    std::signal(SIGALRM, hung);
}

void TestSealed::cleanup()
{
    ::alarm(0);
    // The case's folder is already gone here, deleted with the local Case when the test function
    // returned, so it must not stay the root.
    PhoneRoot::setRoot(QString());
}

// Crosses 17 targets with 9 kinds, which makes 153 rows named like "picture, FIFO".
void TestSealed::nothingLeavesThePhone_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<Kind>("kind");
    for (int t = 0; t < targets().size(); ++t) {
        for (const auto &[kindName, kind] : kinds())
            QTest::addRow("%s, %s", targets().at(t).name, kindName) << t << kind;
    }
}

void TestSealed::nothingLeavesThePhone()
{
    QFETCH(int, target);
    QFETCH(Kind, kind);
    const Target &t = targets().at(target);

    Case c;
    QVERIFY(c.base.isValid());
    makePhone(c);
    const QString name = QFileInfo(QString::fromLatin1(t.phonePath)).fileName();
    makeOutside(c, name, t.outside);
    placeKind(c, QString::fromLatin1(t.phonePath), kind);
    // The helpers' QVERIFY returns from the helper only. Without this check a half laid out case
    // would go on and could pass for the wrong reason.
    if (QTest::currentTestFailed())
        return;
    PhoneRoot::setRoot(c.root);

    // Taken after the files are laid out, so that only what the use does can make a difference.
    const QStringList outsideBefore = snapshot(c.outside);
    // Catches new entries beside phone, outside and app, where a path that climbs too far could
    // create something.
    const QStringList baseBefore = QDir(c.base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Read just before the use. The limit below is 128 * 1024 = 131072 kB, while the huge file
    // read whole would add about 1048576 kB.
    const long peakBefore = peakKilobytes();

    ::alarm(60);
    const QString result = t.use(c);
    ::alarm(0);

    // The message shows the whole result, which tells whether the marker came in before or after
    // the change.
    QVERIFY2(!result.contains(QString::fromLatin1(Marker)), qPrintable(result));
    QCOMPARE(snapshot(c.outside), outsideBefore);
    QCOMPARE(QDir(c.base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             baseBefore);
    // A gigabyte read whole would show here.
    QVERIFY2(peakKilobytes() - peakBefore < 128 * 1024,
             qPrintable(QStringLiteral("%1 kB more").arg(peakKilobytes() - peakBefore)));
}

// The full main, not the guiless one: systemInformation() creates labels, which need an
// application with a GUI.
QTEST_MAIN(TestSealed)
#include "tst_sealed.moc"
