#include "sim/SimRoot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Simulator = QStringLiteral(LUMORA_BINARY_DIR "/lumora-sim");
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

// lumora-sim in a window on an X server, driven by real key events from
// xdotool as a person's keyboard would: what the window shows is what the
// offscreen screenshot of the same keys shows, and the voice key arrives on
// the phone's key broadcast.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowMatchesScreenshots();

private:
    // The window's picture as the X server shows it, popups over it included.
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

    QTemporaryDir m_dir;
    QProcess m_sim;
    QString m_out;
    QString m_window;
    QRect m_geometry;
};

void TestWindow::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             qPrintable(QGuiApplication::platformName()));
    const Tool version = xdotool({QStringLiteral("version")});
    QVERIFY2(version.exitCode == 0, qPrintable(QStringLiteral("xdotool (scripts/setup installs it): ") + version.out));
    QVERIFY(m_dir.isValid());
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
    return screen->grabWindow(0, m_geometry.x(), m_geometry.y(), m_geometry.width(), m_geometry.height())
        .toImage();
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
    m_sim.setProcessEnvironment(environment(QStringLiteral("xcb")));
    m_sim.start(Simulator, {QStringLiteral("--root"), root, QStringLiteral("--clock"), Clock});
    QVERIFY(m_sim.waitForStarted());
    QVERIFY2(waitForOutput(QStringLiteral("Ready")),
             qPrintable(m_out + QString::fromLocal8Bit(m_sim.readAllStandardError())));

    const Tool search = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(m_sim.processId())});
    QVERIFY2(search.exitCode == 0, qPrintable(search.out));
    m_window = search.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).trimmed();
    const Tool where = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), m_window});
    QVERIFY2(where.exitCode == 0, qPrintable(where.out));
    QHash<QString, int> values;
    for (const QString &line : where.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() == 2)
            values.insert(pair.at(0), pair.at(1).toInt());
    }
    m_geometry = QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                       values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    QCOMPARE(m_geometry.size(), QSize(240, 320));
    QVERIFY(press({}));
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

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
