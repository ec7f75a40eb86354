#include "sim/SimRoot.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

const QString Simulator = QStringLiteral(LUMORA_BINARY_DIR "/lumora-sim");
const QString ControlProgram = QStringLiteral(LUMORA_BINARY_DIR "/lumoractl");
const QString SkinProgram = QStringLiteral(LUMORA_BINARY_DIR "/lumora-skin");
const QString DemoPhone = QStringLiteral(LUMORA_SOURCE_DIR "/data/demo-phone");
const QString Backup = QStringLiteral(LUMORA_SOURCE_DIR "/data/ezxlumobackup.cfg");
const QString SettingsFile = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_lumora.cfg");
const QString Clock = QStringLiteral("2024-03-05 12:05:00");

const QString NotesFile = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_notepad.cfg");

// A fresh demo phone with the desktop's settings in place, and one note: the
// desktop shows its notes in turn, and the pictures of a window that waits
// (for a notice to go) are compared with screenshots taken at once.
QString makePhone(const QTemporaryDir &dir, const QString &name)
{
    QString error;
    const QString root = dir.path() + QLatin1Char('/') + name;
    if (!SimRoot::copyTree(DemoPhone, root, &error) || !QFile::copy(Backup, root + SettingsFile)
        || !QFile::setPermissions(root + SettingsFile, QFile::ReadOwner | QFile::WriteOwner))
        return QString();
    QFile notes(root + NotesFile);
    if (!notes.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || notes.write("[NOTES]\nCount = 1\nNote1flag = Yes\nNote1text = Call Mum back\n") < 0)
        return QString();
    return root;
}

// One note: the idle screen stays the same while the demo phone's notes
// would take turns.
bool keepOneNote(const QString &root)
{
    QFile notes(root + QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_notepad.cfg"));
    return notes.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && notes.write("[NOTES]\nCount = 1\nNote1flag = Yes\nNote1text = Call Mum back\n") > 0;
}

QProcessEnvironment environment(const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.remove(QStringLiteral("LUMORA_PHONE_ROOT"));
    return env;
}

struct Tool
{
    int exitCode = -1;
    QString out;
};

Tool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(XDOTOOL), arguments);
    Tool tool;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        tool.out = QStringLiteral("xdotool timed out");
        return tool;
    }
    tool.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    tool.out = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return tool;
}

// Share of the pixels whose colour differs noticeably (text edges drawn by
// two platforms may differ by a shade; a changed screen differs in blocks).
double differingShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = qAbs(qRed(p[col]) - qRed(q[col])) + qAbs(qGreen(p[col]) - qGreen(q[col]))
                          + qAbs(qBlue(p[col]) - qBlue(q[col]));
            if (d > 60)
                ++differing;
        }
    }
    return double(differing) / (x.width() * x.height());
}

} // namespace

// lumora-sim in a window on an X server, driven by real key events and clicks
// from xdotool as a person would: what the window shows is what the offscreen
// screenshot of the same keys shows, the voice key arrives on the phone's key
// broadcast, and the side panel's buttons play the phone's events and keys.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowMatchesScreenshots();
    void panelPlaysThePhone();
    void zoomAndSavedPicture();
    void keysFollowThePhysicalKey();
    void panelBoxKeepsItsKeys();
    void windowFitsTheScreen();
    void logPaneAndHelp();
    void phoneEventsInTheWindow();
    void skinPreviewKeepsOneWindow();
    void busMessage(const QDBusMessage &message);

private:
    // Starts the simulator in a window on the phone and finds the window.
    bool start(const QString &root, const QStringList &options);
    // The panel's widgets by name, in the window's coordinates, from the dump
    // of a window with the same options.
    QHash<QString, QRect> windowLayout(const QString &root, const QStringList &options);
    bool click(const QString &name);
    // The window's place and size on the X server.
    QRect windowGeometry() const;
    bool waitForBus(const QString &text, int ms = 10000);
    // The phone's screen as the X server shows it in the window, popups over
    // it included.
    QImage capture() const;
    // Offscreen: the same phone after the same keys.
    QImage screenshot(const QString &keys);
    bool waitForOutput(const QString &text, int ms = 30000);
    bool press(const QStringList &keys);
    // Whether the two pictures show the same screen; on a mismatch both are
    // kept for a person to look at.
    bool sameScreen(const QString &name, const QImage &window, const QImage &offscreen);
    // Whether the window comes to show that screen within a few seconds.
    bool settlesTo(const QString &name, const QImage &offscreen);
    // Ends the simulator as Ctrl+C would; its dump by window, then name.
    QHash<QString, QHash<QString, QJsonObject>> stopAndDump();
    // Runs lumoractl on the simulator's phone.
    bool control(const QString &root, const QStringList &arguments);

    QTemporaryDir m_dir;
    QProcess m_sim;
    QString m_out;
    QString m_window;
    QRect m_geometry;
    // Where the phone's screen is in the window; the panel's buttons.
    QRect m_screen;
    QHash<QString, QRect> m_layout;
    QStringList m_bus;
};

void TestWindow::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             qPrintable(QGuiApplication::platformName()));
    const Tool version = xdotool({QStringLiteral("version")});
    QVERIFY2(version.exitCode == 0, qPrintable(QStringLiteral("xdotool (scripts/setup installs it): ") + version.out));
    QVERIFY(m_dir.isValid());
}

void TestWindow::busMessage(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 3)
        m_bus << arguments.at(0).toString() + QLatin1Char(' ') + arguments.at(1).toString();
}

bool TestWindow::waitForBus(const QString &text, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!m_bus.contains(text) && !deadline.hasExpired())
        QTest::qWait(50);
    if (!m_bus.contains(text))
        qWarning() << "on the bus:" << m_bus;
    return m_bus.contains(text);
}

void TestWindow::cleanup()
{
    if (m_sim.state() != QProcess::NotRunning) {
        m_sim.terminate();
        if (!m_sim.waitForFinished(10000)) {
            m_sim.kill();
            m_sim.waitForFinished();
        }
    }
}

bool TestWindow::waitForOutput(const QString &text, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!m_out.contains(text) && !deadline.hasExpired() && m_sim.state() == QProcess::Running) {
        m_sim.waitForReadyRead(100);
        m_out += QString::fromLocal8Bit(m_sim.readAllStandardOutput());
    }
    m_out += QString::fromLocal8Bit(m_sim.readAllStandardOutput());
    return m_out.contains(text);
}

bool TestWindow::press(const QStringList &keys)
{
    const Tool focus = xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
    if (focus.exitCode != 0) {
        qWarning() << focus.out;
        return false;
    }
    for (const QString &key : keys) {
        const Tool sent = xdotool({QStringLiteral("key"), key});
        if (sent.exitCode != 0) {
            qWarning() << sent.out;
            return false;
        }
        // Let the key's effect (a popup, a repaint) reach the screen.
        QTest::qWait(400);
    }
    return true;
}

QImage TestWindow::capture() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    const QRect shown = m_screen.translated(m_geometry.topLeft());
    return screen->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()).toImage();
}

bool TestWindow::click(const QString &name)
{
    const QRect button = m_layout.value(name);
    if (button.isEmpty()) {
        qWarning() << "no" << name << "in the window";
        return false;
    }
    const QPoint at = m_geometry.topLeft() + button.center();
    const Tool clicked = xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    if (clicked.exitCode != 0) {
        qWarning() << clicked.out;
        return false;
    }
    QTest::qWait(400);
    return true;
}

QHash<QString, QRect> TestWindow::windowLayout(const QString &root, const QStringList &options)
{
    QProcess process;
    process.setProcessEnvironment(environment(QStringLiteral("xcb")));
    process.start(Simulator, QStringList{QStringLiteral("--root"), root, QStringLiteral("--dump"),
                                         QStringLiteral("--quit-after"), QStringLiteral("0")}
                                 + options);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    QHash<QString, QRect> layout;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QJsonObject e = QJsonDocument::fromJson(line).object();
        if (e.value(QStringLiteral("window")).toString() == QLatin1String("SimWindow")) {
            layout.insert(e.value(QStringLiteral("name")).toString(),
                          QRect(e.value(QStringLiteral("x")).toInt(), e.value(QStringLiteral("y")).toInt(),
                                e.value(QStringLiteral("w")).toInt(), e.value(QStringLiteral("h")).toInt()));
        }
    }
    return layout;
}

QRect TestWindow::windowGeometry() const
{
    const Tool where = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), m_window});
    QHash<QString, int> values;
    for (const QString &line : where.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() == 2)
            values.insert(pair.at(0), pair.at(1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

bool TestWindow::start(const QString &root, const QStringList &options)
{
    m_out.clear();
    m_sim.setProcessEnvironment(environment(QStringLiteral("xcb")));
    // Pictures it saves land in the test's folder.
    m_sim.setWorkingDirectory(m_dir.path());
    m_sim.start(Simulator, QStringList{QStringLiteral("--root"), root, QStringLiteral("--clock"), Clock}
                               + options);
    if (!m_sim.waitForStarted() || !waitForOutput(QStringLiteral("Ready"))) {
        qWarning() << m_out << m_sim.readAllStandardError();
        return false;
    }
    const Tool search = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(m_sim.processId())});
    m_window = search.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).trimmed();
    if (search.exitCode != 0) {
        qWarning() << search.out;
        return false;
    }
    m_geometry = windowGeometry();
    m_screen = m_layout.value(QStringLiteral("screen"), QRect(QPoint(0, 0), m_geometry.size()));
    return press({});
}

QImage TestWindow::screenshot(const QString &keys)
{
    static int run = 0;
    const QString root = makePhone(m_dir, QStringLiteral("offscreen%1").arg(++run));
    const QString png = m_dir.path() + QStringLiteral("/shot%1.png").arg(run);
    QStringList arguments{QStringLiteral("--root"), root, QStringLiteral("--clock"), Clock,
                          QStringLiteral("--screenshot"), png};
    if (!keys.isEmpty())
        arguments << QStringLiteral("--keys") << keys;
    QProcess process;
    // Off the bus: nothing it does reaches the simulator in the window.
    QProcessEnvironment env = environment(QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process.setProcessEnvironment(env);
    process.start(Simulator, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    return QImage(png);
}

bool TestWindow::sameScreen(const QString &name, const QImage &window, const QImage &offscreen)
{
    const double share = differingShare(window, offscreen);
    qInfo("%s: %.4f of the pixels differ", qPrintable(name), share);
    if (share < 0.02 && !qEnvironmentVariableIsSet("LUMORA_KEEP_CAPTURES"))
        return share < 0.02;
    const QString base = QDir::tempPath() + QStringLiteral("/lumora-window-") + name;
    window.save(base + QStringLiteral("-window.png"));
    offscreen.save(base + QStringLiteral("-offscreen.png"));
    qInfo("kept %s-window.png and %s-offscreen.png", qPrintable(base), qPrintable(base));
    return share < 0.02;
}

bool TestWindow::settlesTo(const QString &name, const QImage &offscreen)
{
    QDeadlineTimer deadline(10000);
    while (differingShare(capture(), offscreen) >= 0.02 && !deadline.hasExpired())
        QTest::qWait(200);
    return sameScreen(name, capture(), offscreen);
}

void TestWindow::windowMatchesScreenshots()
{
    const QString root = makePhone(m_dir, QStringLiteral("window"));
    QVERIFY(!root.isEmpty());
    // The screen alone: the window is the phone's screen, pixel for pixel.
    m_layout.clear();
    QVERIFY(start(root, {QStringLiteral("--no-panel"), QStringLiteral("--scale"), QStringLiteral("1")}));
    QCOMPARE(m_geometry.size(), QSize(240, 320));
    QTest::qWait(500);

    // The idle desktop, as the window shows it and as the screenshot does.
    const QImage idle = capture();
    const QImage idleShot = screenshot(QString());
    QCOMPARE(idleShot.size(), QSize(240, 320));
    QCOMPARE(idle.size(), idleShot.size());
    QVERIFY(sameScreen(QStringLiteral("idle"), idle, idleShot));

    // The voice key: never a key for the desktop, the phone's broadcast
    // instead, which starts the voice button's program.
    QVERIFY(press({QStringLiteral("F6")}));
    QVERIFY2(waitForOutput(QStringLiteral("/hardkey/bc <- keyMsg(int,int) 0x1035, 1")), qPrintable(m_out));
    QVERIFY2(waitForOutput(QStringLiteral("/hardkey/bc <- keyMsg(int,int) 0x1035, 0")), qPrintable(m_out));
    QVERIFY2(waitForOutput(QStringLiteral("/AM/Launcher <- launchApp {ce59717d-fb23-4b7c-8800-25ce613f4042}")),
             qPrintable(m_out));
    // The phone's notice of the launch shows over the desktop for a while.
    QVERIFY(differingShare(capture(), idleShot) > 0.05);
    QVERIFY(settlesTo(QStringLiteral("after the notice"), idleShot));

    // The left soft key opens the options menu over the desktop.
    QVERIFY(press({QStringLiteral("F9")}));
    const QImage menu = capture();
    const QImage menuShot = screenshot(QStringLiteral("F9"));
    QVERIFY(sameScreen(QStringLiteral("menu"), menu, menuShot));
    // The keys changed the screen: the comparison could have failed.
    QVERIFY2(differingShare(menu, idle) > 0.1, qPrintable(QString::number(differingShare(menu, idle))));

    // Down, Return: the menu's second item takes a photo; the menu goes, the
    // phone's notice of the camera shows and goes.
    QVERIFY(press({QStringLiteral("Down"), QStringLiteral("Return")}));
    QVERIFY2(waitForOutput(QStringLiteral("platform: AM_ActionData::invoke(\"TakingPhoto\")")), qPrintable(m_out));
    const QImage photo = capture();
    QVERIFY(sameScreen(QStringLiteral("photo"), photo, screenshot(QStringLiteral("F9,Down,Return"))));
    QVERIFY(differingShare(photo, idleShot) > 0.05);
    QVERIFY(settlesTo(QStringLiteral("back"), idleShot));

    // The camera key held for a second and a half, with the X server's own
    // key repeat sending its release and press pairs meanwhile: one long
    // press (the flash), not a row of short ones (the camera).
    const Tool focus = xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
    QVERIFY2(focus.exitCode == 0, qPrintable(focus.out));
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("F5")}).exitCode == 0);
    QTest::qWait(1500);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("F5")}).exitCode == 0);
    QVERIFY2(waitForOutput(QStringLiteral("phone: cameraflash turns the flash on")), qPrintable(m_out));
    QTest::qWait(500);
    m_out += QString::fromLocal8Bit(m_sim.readAllStandardOutput());
    QVERIFY2(!m_out.contains(QLatin1String("starts \"Camera\"")), qPrintable(m_out));
}

void TestWindow::panelPlaysThePhone()
{
    const QString root = makePhone(m_dir, QStringLiteral("panel"));
    QVERIFY(!root.isEmpty());
    QVERIFY(keepOneNote(root));
    const QStringList one{QStringLiteral("--scale"), QStringLiteral("1")};
    m_layout = windowLayout(root, one);
    QVERIFY2(m_layout.contains(QStringLiteral("screen")) && m_layout.contains(QStringLiteral("missed-call")),
             qPrintable(QStringList(m_layout.keys()).join(QLatin1Char(' '))));
    QCOMPARE(m_layout.value(QStringLiteral("screen")).size(), QSize(240, 320));
    QVERIFY(QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/lumora/QCop"),
                                                  QStringLiteral("org.lumora.QCop"), QStringLiteral("message"),
                                                  this, SLOT(busMessage(QDBusMessage))));
    QVERIFY(start(root, one + QStringList{QStringLiteral("--dump")}));
    QTest::qWait(500);
    const QImage idleShot = screenshot(QString());
    QVERIFY(sameScreen(QStringLiteral("panel-idle"), capture(), idleShot));

    // A missed call: the notice goes out on the bus and the desktop shows
    // its popup; the panel's red key closes it.
    QVERIFY(click(QStringLiteral("missed-call")));
    QVERIFY(waitForBus(QStringLiteral("UNS/Server addItem(int,...)")));
    QVERIFY(waitForOutput(QStringLiteral("UNS/Server <- addItem(int,...) 0, 1")));
    QTest::qWait(400);
    const QImage notice = capture();
    QVERIFY2(differingShare(notice, idleShot) > 0.1, qPrintable(QString::number(differingShare(notice, idleShot))));
    QVERIFY(click(QStringLiteral("key-red")));
    QVERIFY(sameScreen(QStringLiteral("panel-notice-closed"), capture(), idleShot));

    // The left soft key opens the options menu, over the desktop where the
    // screenshot has it. The menu holds the mouse, yet a click on the down
    // key moves in it and leaves it open; the red key closes it.
    QVERIFY(click(QStringLiteral("key-soft-left")));
    const QImage menu = capture();
    QVERIFY(sameScreen(QStringLiteral("panel-menu"), menu, screenshot(QStringLiteral("F9"))));
    QVERIFY(click(QStringLiteral("key-down")));
    const QImage down = capture();
    QVERIFY(sameScreen(QStringLiteral("panel-menu-down"), down, screenshot(QStringLiteral("F9,Down"))));
    QVERIFY(click(QStringLiteral("key-red")));
    QVERIFY(sameScreen(QStringLiteral("panel-menu-closed"), capture(), idleShot));

    // Display off: the screen goes dark, and stays dark through a lone Shift
    // and while Ctrl+S saves it (the PC's modifiers are not phone keys that
    // would wake it); display on brings the desktop back.
    QVERIFY(click(QStringLiteral("display")));
    QVERIFY(waitForBus(QStringLiteral("EZX/System LCDOff")));
    QTest::qWait(400);
    const QImage dark = capture();
    QVERIFY2(differingShare(dark, idleShot) > 0.002, qPrintable(QString::number(differingShare(dark, idleShot))));
    QVERIFY(press({QStringLiteral("shift"), QStringLiteral("ctrl+s")}));
    const QString saved = m_dir.path() + QStringLiteral("/lumora-screen-001.png");
    QVERIFY2(waitForOutput(QStringLiteral("Picture: ") + saved), qPrintable(m_out));
    const QImage savedDark = QImage(saved).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(savedDark.size(), QSize(240, 320));
    for (int y = 0; y < savedDark.height(); y += 4)
        for (int x = 0; x < savedDark.width(); x += 4)
            QVERIFY2(qGray(savedDark.pixel(x, y)) < 16, qPrintable(QStringLiteral("lit at %1,%2").arg(x).arg(y)));
    QVERIFY(!m_bus.contains(QStringLiteral("EZX/System LCDOn")));
    QFile::remove(saved);
    QVERIFY(click(QStringLiteral("display")));
    QVERIFY(waitForBus(QStringLiteral("EZX/System LCDOn")));
    QVERIFY(sameScreen(QStringLiteral("panel-display-on"), capture(), idleShot));

    // The slider closes: the phone's state and the desktop's message.
    QVERIFY(click(QStringLiteral("slider")));
    QVERIFY(waitForBus(QStringLiteral("EZX/Application/Lumora sliderStatusChanged(int)")));

    // The panel shows the phone's state as it is at the end.
    m_sim.terminate();
    QVERIFY(m_sim.waitForFinished(30000));
    m_out += QString::fromLocal8Bit(m_sim.readAllStandardOutput());
    QHash<QString, QString> shown;
    for (const QString &line : m_out.split(QLatin1Char('\n'))) {
        const QJsonObject e = QJsonDocument::fromJson(line.toUtf8()).object();
        if (e.value(QStringLiteral("window")).toString() == QLatin1String("SimWindow"))
            shown.insert(e.value(QStringLiteral("name")).toString(), e.value(QStringLiteral("text")).toString());
    }
    QCOMPARE(shown.value(QStringLiteral("state-slider")), QStringLiteral("closed"));
    QCOMPARE(shown.value(QStringLiteral("state-display")), QStringLiteral("on"));
    QCOMPARE(shown.value(QStringLiteral("slider")), QStringLiteral("Slider closed (on)"));
}

// Zoomed, each phone pixel is a square of the same colour; Ctrl - zooms back
// out and Ctrl+S saves the phone's screen itself, numbered, where it was started.
void TestWindow::zoomAndSavedPicture()
{
    const QString root = makePhone(m_dir, QStringLiteral("zoom"));
    QVERIFY(!root.isEmpty());
    QVERIFY(keepOneNote(root));
    m_layout.clear();
    QVERIFY(start(root, {QStringLiteral("--no-panel"), QStringLiteral("--scale"), QStringLiteral("2")}));
    QCOMPARE(m_geometry.size(), QSize(480, 640));
    QTest::qWait(500);

    const QImage zoomed = capture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(zoomed.size(), QSize(480, 640));
    QImage phonePixels(240, 320, QImage::Format_RGB32);
    int blurred = 0;
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 240; ++x) {
            const QRgb pixel = zoomed.pixel(2 * x, 2 * y);
            phonePixels.setPixel(x, y, pixel);
            if (zoomed.pixel(2 * x + 1, 2 * y) != pixel || zoomed.pixel(2 * x, 2 * y + 1) != pixel
                || zoomed.pixel(2 * x + 1, 2 * y + 1) != pixel)
                ++blurred;
        }
    }
    QCOMPARE(blurred, 0);
    const QImage idleShot = screenshot(QString());
    QVERIFY(sameScreen(QStringLiteral("zoomed"), phonePixels, idleShot));

    QVERIFY(press({QStringLiteral("ctrl+minus")}));
    QCOMPARE(windowGeometry().size(), QSize(240, 320));

    QVERIFY(press({QStringLiteral("ctrl+s")}));
    const QString saved = m_dir.path() + QStringLiteral("/lumora-screen-001.png");
    QVERIFY2(waitForOutput(QStringLiteral("Picture: ") + saved), qPrintable(m_out));
    QVERIFY(sameScreen(QStringLiteral("saved"), QImage(saved), idleShot));
}


QHash<QString, QHash<QString, QJsonObject>> TestWindow::stopAndDump()
{
    m_sim.terminate();
    m_sim.waitForFinished(30000);
    m_out += QString::fromLocal8Bit(m_sim.readAllStandardOutput());
    QHash<QString, QHash<QString, QJsonObject>> dump;
    for (const QString &line : m_out.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('{')))
            continue;
        const QJsonObject e = QJsonDocument::fromJson(line.toUtf8()).object();
        dump[e.value(QStringLiteral("window")).toString()].insert(e.value(QStringLiteral("name")).toString(), e);
    }
    return dump;
}

bool TestWindow::control(const QString &root, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment(QStringLiteral("offscreen")));
    process.start(ControlProgram, QStringList{QStringLiteral("--root"), root} + arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardOutput() << process.readAllStandardError();
        return false;
    }
    return true;
}

namespace {

QString text(const QHash<QString, QHash<QString, QJsonObject>> &dump, const QString &window, const QString &name)
{
    return dump.value(window).value(name).value(QStringLiteral("text")).toString();
}

bool shown(const QHash<QString, QHash<QString, QJsonObject>> &dump, const QString &window, const QString &name)
{
    return dump.value(window).value(name).value(QStringLiteral("visible")).toBool();
}

} // namespace

// Real keys as a person types them: "*" typed with Shift (Shift let go
// before the 8) is one "*"; a quick second press of a key is a second press;
// a key held while the keyboard goes to another window stops there.
void TestWindow::keysFollowThePhysicalKey()
{
    const QString root = makePhone(m_dir, QStringLiteral("keys"));
    QVERIFY(!root.isEmpty());
    m_layout.clear();
    QVERIFY(start(root, {QStringLiteral("--no-panel"), QStringLiteral("--scale"), QStringLiteral("1"),
                         QStringLiteral("--dump")}));
    QVERIFY(press({QStringLiteral("asterisk")}));
    const Tool quick = xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"),
                                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3")});
    QVERIFY2(quick.exitCode == 0, qPrintable(quick.out));
    QTest::qWait(600);

    // Another program's window takes the keyboard while 8 is down.
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(200, 100);
    other.move(600, 600);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("8")}).exitCode == 0);
    QTest::qWait(200);
    const Tool away = xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                               QString::number(other.winId())});
    QVERIFY2(away.exitCode == 0, qPrintable(away.out));
    QTest::qWait(1500);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("8")}).exitCode == 0);
    QVERIFY(press({}));
    QTest::qWait(500);

    const auto dump = stopAndDump();
    QCOMPARE(text(dump, QStringLiteral("zCalls"), QStringLiteral("popupInstruct")), QStringLiteral("*12238"));
}

// A click into the panel's Battery box gives it the keyboard: what is typed
// there is the battery's, not the phone's dial; Return gives the keyboard
// back to the phone.
void TestWindow::panelBoxKeepsItsKeys()
{
    const QString root = makePhone(m_dir, QStringLiteral("box"));
    QVERIFY(!root.isEmpty());
    const QStringList options{QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("--dump")};
    m_layout = windowLayout(root, options);
    QVERIFY(m_layout.contains(QStringLiteral("battery")));
    QVERIFY(start(root, options));
    QVERIFY(press({}));
    QVERIFY(click(QStringLiteral("battery")));
    QVERIFY(press({QStringLiteral("ctrl+a"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("Return")}));
    QVERIFY2(waitForOutput(QStringLiteral("Battery = 25")), qPrintable(m_out));
    // The phone has the keyboard again.
    QVERIFY(press({QStringLiteral("7")}));

    const auto dump = stopAndDump();
    QCOMPARE(text(dump, QStringLiteral("zCalls"), QStringLiteral("popupInstruct")), QStringLiteral("7"));
    QCOMPARE(text(dump, QStringLiteral("SimWindow"), QStringLiteral("state-battery")), QStringLiteral("25 %"));
}

// The window fits the PC's screen (1024 x 768 here): at first the largest
// scale that fits, the zoom buttons off at their limits; made smaller, the
// phone's screen takes the largest whole scale that fits; Ctrl + zooms to
// the limit and no further.
void TestWindow::windowFitsTheScreen()
{
    const QString root = makePhone(m_dir, QStringLiteral("fit"));
    QVERIFY(!root.isEmpty());
    m_layout.clear();
    QVERIFY(start(root, {QStringLiteral("--no-panel"), QStringLiteral("--dump")}));
    QCOMPARE(m_geometry.size(), QSize(480, 640));
    QVERIFY2(waitForOutput(QStringLiteral("the phone's screen at 2\u00d7 (2\u00d7 fits the PC's screen)")),
             qPrintable(m_out));
    const Tool smaller = xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), m_window,
                                  QStringLiteral("400"), QStringLiteral("500")});
    QVERIFY2(smaller.exitCode == 0, qPrintable(smaller.out));
    QVERIFY2(waitForOutput(QStringLiteral("the phone's screen at 1\u00d7")), qPrintable(m_out));
    QVERIFY(press({QStringLiteral("ctrl+plus"), QStringLiteral("ctrl+plus")}));
    QVERIFY2(waitForOutput(QStringLiteral("Window: 2\u00d7 is the largest that fits the screen")), qPrintable(m_out));
    QCOMPARE(windowGeometry().size(), QSize(480, 640));
    const auto dump = stopAndDump();
    QCOMPARE(text(dump, QStringLiteral("SimWindow"), QStringLiteral("screen")), QStringLiteral("2\u00d7"));

    // With the panel beside the screen, the whole window is on the screen.
    const QString panelRoot = makePhone(m_dir, QStringLiteral("fit-panel"));
    QVERIFY(start(panelRoot, {QStringLiteral("--dump")}));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(screen.contains(m_geometry), qPrintable(QStringLiteral("%1x%2").arg(m_geometry.width()).arg(m_geometry.height())));
    const auto withPanel = stopAndDump();
    const QJsonObject view = withPanel.value(QStringLiteral("SimWindow")).value(QStringLiteral("screen"));
    const QJsonObject panel = withPanel.value(QStringLiteral("SimWindow")).value(QStringLiteral("panel"));
    QVERIFY(panel.value(QStringLiteral("x")).toInt() >= view.value(QStringLiteral("x")).toInt() + view.value(QStringLiteral("w")).toInt());
    // At its largest scale, Zoom + says so.
    QVERIFY(text(withPanel, QStringLiteral("SimWindow"), QStringLiteral("zoom-in")).endsWith(QLatin1String("(off limits)")));
}

// What the simulator says shows in the window's log pane too, from its first
// line; the help button shows the keys, Ctrl+S among them.
void TestWindow::logPaneAndHelp()
{
    const QString root = makePhone(m_dir, QStringLiteral("log"));
    QVERIFY(!root.isEmpty());
    const QStringList options{QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("--dump")};
    m_layout = windowLayout(root, options);
    QVERIFY(start(root, options));
    QVERIFY(press({QStringLiteral("ctrl+s")}));
    QVERIFY(waitForOutput(QStringLiteral("Picture: ")));
    QVERIFY(click(QStringLiteral("help")));
    const Tool help = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QStringLiteral("Lumora simulator: keys")});
    QVERIFY2(help.exitCode == 0 && !help.out.trimmed().isEmpty(), qPrintable(help.out));
    const auto dump = stopAndDump();
    QVERIFY(shown(dump, QStringLiteral("SimWindow"), QStringLiteral("log-pane")));
    const QString log = text(dump, QStringLiteral("SimWindow"), QStringLiteral("log-pane"));
    QVERIFY2(log.startsWith(QLatin1String("Phone root: ")), qPrintable(log.left(200)));
    QVERIFY2(log.contains(QLatin1String("Ctrl+S ")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("Picture: ") + m_dir.path()), qPrintable(log.right(500)));
}

// The phone's events from the panel and lumoractl, in the window: a call
// rings with the caller's name and is answered and ended with the keys; one
// left ringing becomes the desktop's missed-call notice; a text message
// shows, then the desktop's notice; a missed call lights a dark display.
void TestWindow::phoneEventsInTheWindow()
{
    const QString root = makePhone(m_dir, QStringLiteral("events"));
    QVERIFY(!root.isEmpty());
    QVERIFY(keepOneNote(root));
    const QStringList options{QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("--dump")};
    m_layout = windowLayout(root, options);
    QVERIFY(start(root, options));
    QTest::qWait(500);
    const QImage idle = capture();

    QVERIFY(click(QStringLiteral("incoming-call")));
    QVERIFY2(waitForOutput(QStringLiteral("phone: Mum (+44 7700 900123) calls")), qPrintable(m_out));
    QTest::qWait(400);
    const QImage ringing = capture();
    QVERIFY(differingShare(ringing, idle) > 0.3);
    if (qEnvironmentVariableIsSet("LUMORA_WINDOW_PICTURE"))
        QGuiApplication::primaryScreen()->grabWindow(0, m_geometry.x(), m_geometry.y(), m_geometry.width(),
                                                     m_geometry.height()).save(qEnvironmentVariable("LUMORA_WINDOW_PICTURE"));
    QVERIFY(press({QStringLiteral("F1")}));
    QVERIFY2(waitForOutput(QStringLiteral("is answered")), qPrintable(m_out));
    QVERIFY(press({QStringLiteral("Escape")}));
    QVERIFY2(waitForOutput(QStringLiteral("phone: the call with Mum (+44 7700 900123) ends")), qPrintable(m_out));
    QVERIFY(settlesTo(QStringLiteral("after the call"), idle));
    QVERIFY(!m_out.contains(QLatin1String("UNS/Server <- addItem")));

    // Left ringing: missed, and the desktop's notice shows; the red key closes it.
    QVERIFY(control(root, {QStringLiteral("incoming-call"), QStringLiteral("555 0142"), QStringLiteral("1")}));
    QVERIFY2(waitForOutput(QStringLiteral("phone: the call of Ana Lima (555 0142) is missed")), qPrintable(m_out));
    QVERIFY(waitForOutput(QStringLiteral("UNS/Server <- addItem(int,...) 0, 1")));
    QTest::qWait(600);
    QVERIFY(differingShare(capture(), idle) > 0.1);
    QVERIFY(press({QStringLiteral("Escape")}));
    QVERIFY(settlesTo(QStringLiteral("missed call closed"), idle));

    // A message with its sender and text, then the desktop's notice.
    QVERIFY(click(QStringLiteral("message")));
    QVERIFY2(waitForOutput(QStringLiteral("phone: a message from Mum (+44 7700 900123): Running late")), qPrintable(m_out));
    QVERIFY(waitForOutput(QStringLiteral("UNS/Server <- addItem(int,...) 3, 1")));
    QTest::qWait(400);
    const QImage message = capture();
    QVERIFY(press({QStringLiteral("Down")}));
    QTest::qWait(400);
    const QImage notice = capture();
    QVERIFY(differingShare(message, notice) > 0.05);
    QVERIFY(differingShare(notice, idle) > 0.05);
    QVERIFY(press({QStringLiteral("Escape")}));
    QVERIFY(settlesTo(QStringLiteral("message notice closed"), idle));

    // The display off: a missed call lights it.
    QVERIFY(click(QStringLiteral("display")));
    QVERIFY(waitForOutput(QStringLiteral("EZX/System <- LCDOff")));
    QVERIFY(click(QStringLiteral("missed-call")));
    QVERIFY2(waitForOutput(QStringLiteral("phone: a missed call lights the display")), qPrintable(m_out));
    QTest::qWait(600);
    QVERIFY(differingShare(capture(), idle) > 0.1);

    const auto dump = stopAndDump();
    QCOMPARE(text(dump, QStringLiteral("SimWindow"), QStringLiteral("state-display")), QStringLiteral("on"));
    QCOMPARE(text(dump, QStringLiteral("SimWindow"), QStringLiteral("state-call")), QStringLiteral("none"));
}

// lumora-skin preview redraws in the one window it opened and never takes the
// keyboard from the window the author types in.
void TestWindow::skinPreviewKeepsOneWindow()
{
    const QString skin = m_dir.path() + QStringLiteral("/skin");
    QProcess make;
    make.setProcessEnvironment(environment(QStringLiteral("offscreen")));
    make.start(SkinProgram, {QStringLiteral("new"), skin});
    QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);

    QProcess preview;
    preview.setProcessEnvironment(environment(QStringLiteral("xcb")));
    preview.start(SkinProgram, {QStringLiteral("preview"), skin, QStringLiteral("--time"), QStringLiteral("09:05")});
    QVERIFY(preview.waitForStarted());
    QString out;
    const auto waitFor = [&](const QString &text, int count) {
        QDeadlineTimer deadline(30000);
        while (out.count(text) < count && !deadline.hasExpired() && preview.state() == QProcess::Running) {
            preview.waitForReadyRead(100);
            out += QString::fromLocal8Bit(preview.readAllStandardOutput());
        }
        return out.count(text) >= count;
    };
    QVERIFY2(waitFor(QStringLiteral("Drawn "), 1), qPrintable(out));
    const auto windows = [&] {
        const Tool search = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(preview.processId())});
        return search.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const QStringList first = windows();
    QCOMPARE(first.size(), 1);

    // The author's editor has the keyboard; the skin changes twice.
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("editor"));
    editor.resize(200, 100);
    editor.move(600, 500);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QString editorId = QString::number(editor.winId());
    QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), editorId}).exitCode == 0);
    for (int change = 1; change <= 2; ++change) {
        QFile settings(skin + QStringLiteral("/settings.cfg"));
        QVERIFY(settings.open(QIODevice::Append));
        settings.write("; edited\n");
        settings.close();
        QVERIFY2(waitFor(QStringLiteral("after the change"), change), qPrintable(out));
        QTest::qWait(300);
    }
    QCOMPARE(windows(), first);
    QCOMPARE(xdotool({QStringLiteral("getwindowfocus")}).out.trimmed(), editorId);
    preview.terminate();
    QVERIFY(preview.waitForFinished(30000));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
