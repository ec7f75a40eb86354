/*
 * Keeps a demo desktop showing one skin and draws it again after each burst of file changes.
 * Watcher events restart a quiet timer; when it fires, the skin is placed on the stage again, a
 * new desktop replaces the old one, and after a settling pause the optional screenshot is written
 * and a second process of this same program checks the skin. The phone and the clock are made once
 * and serve each desktop in turn. run() prepares the stage and holds it in use before the first
 * drawing; later drawings are driven by the application's event loop.
 */
#include "skinkit/SkinPreview.h"

#include "app/ScreenX.h"
#include "platform/application/ZApplication.h"
#include "platform/phone/Clock.h"
#include "platform/phone/SimulatedPhone.h"
#include "settings/Settings.h"
#include "sim/PhoneWindows.h"
#include "sim/QuitOnSignals.h"
#include "sim/ScreenView.h"
#include "sim/SimScreen.h"
#include "skinkit/SkinStage.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace SkinPreview {

namespace {

// An editor's save comes as several events: one drawing once they stop.
constexpr int QuietMs = 50;
// Time for the new desktop's first paint.
constexpr int SettleMs = 150;

// Flushed each time because stdout is fully buffered when it goes to a pipe or a file, and the
// lines would then arrive late.
void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// One drawing passes through redraw(), a single-shot timer, drawn() and runCheck(). A newer
// drawing may cut in during the waits: replacing the desktop drops a pending drawn(), and starting
// a check kills the one still running.
class Previewer : public QObject
{
public:
    Previewer(const Options &options, const SkinStage &stage, ZApplication &app)
        : m_options(options), m_stage(stage), m_app(app)
    {
        // In a window, each desktop drawn is shown in the same one, which is
        // never raised again: the author's editor keeps the keyboard.
        if (options.screenshot.isEmpty()) {
            SimScreen::watchWindows();
            m_windows = std::make_unique<PhoneWindows>();
            m_window = std::make_unique<QWidget>();
            SimScreen::excludeWindow(m_window.get());
            m_window->setWindowTitle(QStringLiteral("Lumora skin preview: ") + options.skinDir);
            // Made without a parent; adding it to the layout below hands it to m_window, which
            // deletes it, so m_view is a plain pointer.
            m_view = new ScreenView(nullptr, 1);
            m_view->setObjectName(QStringLiteral("screen"));
            auto *layout = new QVBoxLayout(m_window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_view);
            connect(m_windows.get(), &PhoneWindows::changed, m_view, &ScreenView::scheduleCapture);
            m_windows->setHost(m_window.get());
            // Closing it ends the preview, as closing the desktop did.
            m_window->installEventFilter(this);
        }
        if (options.moment.isValid())
            m_clock = std::make_unique<SetClock>(options.moment, true);
        else
            m_clock = std::make_unique<SystemClock>();
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(QuietMs);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &Previewer::changed);
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &Previewer::changed);
        connect(&m_quiet, &QTimer::timeout, this, &Previewer::redrawAfterChange);
        connect(&m_check, &QProcess::readyReadStandardOutput, this, &Previewer::printCheck);
        connect(&m_check, &QProcess::finished, this, [this](int status) {
            printCheck();
            say(status == 0 ? QStringLiteral("Check: no problems found")
                            : QStringLiteral("Check: the problems above"));
        });
    }

    ~Previewer() override { stopCheck(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window.get() && event->type() == QEvent::Close)
            QCoreApplication::quit();
        // The event is passed on, so the window still closes in the normal way.
        return false;
    }

    void start()
    {
        watch();
        redraw();
    }

private:
    // The first event of a burst starts the stopwatch, and each one restarts the quiet timer. With
    // events at 0, 20 and 40 ms the redraw begins near 90 ms, yet the time reported counts from 0.
    void changed()
    {
        if (!m_changed.isValid())
            m_changed.start();
        m_quiet.start();
    }

    void printCheck()
    {
        // Takes whole lines only; a line received in part stays in the process's buffer until the
        // rest arrives.
        while (m_check.canReadLine())
            say(QStringLiteral("  ") + QString::fromLocal8Bit(m_check.readLine()).trimmed());
    }

    // The skin's folders and files, watched anew each time: a file an editor
    // saves by renaming a new one over it is a new file to watch.
    void watch()
    {
        // removePaths() prints a warning when given an empty list, as it would be on the first
        // call.
        if (!m_watcher.files().isEmpty())
            m_watcher.removePaths(m_watcher.files());
        if (!m_watcher.directories().isEmpty())
            m_watcher.removePaths(m_watcher.directories());
        QStringList paths{m_options.skinDir};
        QDirIterator it(m_options.skinDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        m_watcher.addPaths(paths);
    }

    void redrawAfterChange()
    {
        // Done before the drawing, so that a save made while it is under way is noticed and brings
        // another one.
        watch();
        redraw();
    }

    void redraw()
    {
        // Takes the stopwatch over and clears it, so that a change arriving during this drawing is
        // timed on its own. For the first drawing no change has started it, and timing begins
        // here.
        m_since = m_changed;
        m_changed.invalidate();
        if (!m_since.isValid())
            m_since.start();
        QString error;
        // On failure the previous desktop stays up and no new drawn() is scheduled; the next
        // change tries again.
        if (!m_stage.placeSkin(&error)) {
            say(QStringLiteral("lumora-skin: ") + error);
            return;
        }
        if (!m_options.bar.isEmpty())
            m_stage.setBar(m_options.bar);
        // The new desktop first: the window must never be the last one closed.
        std::unique_ptr<ScreenX> next = m_stage.desktop(m_app, m_phone, *m_clock);
        // The window and the view move to the new desktop before the assignment to m_desktop
        // deletes the old one. Both are null in screenshot mode.
        if (m_windows) {
            m_windows->setDesktop(next.get());
            m_view->setDesktop(next.get());
        }
        m_desktop = std::move(next);
        if (m_window && !m_window->isVisible())
            m_window->show();
        // The desktop is the timer's context object: if another drawing replaces it during the
        // pause, this call is dropped with it.
        QTimer::singleShot(SettleMs, m_desktop.get(), [this] { drawn(); });
    }

    void drawn()
    {
        if (!m_options.screenshot.isEmpty()) {
            // QSaveFile writes to a temporary file and renames it in commit(), so a viewer never
            // reads half a picture and a failed write leaves the previous one in place.
            QSaveFile file(m_options.screenshot);
            if (!file.open(QIODevice::WriteOnly) || !m_desktop->grab().save(&file, "PNG")
                || !file.commit()) {
                say(QStringLiteral("lumora-skin: cannot write ") + m_options.screenshot);
            } else {
                say(QStringLiteral("Screenshot: ") + m_options.screenshot);
            }
        }
        say(QStringLiteral("Drawn %1 ms after the %2")
                .arg(m_since.elapsed())
                .arg(m_first ? QStringLiteral("start") : QStringLiteral("change")));
        m_first = false;
        runCheck();
    }

    // The check runs beside, off-screen, so the drawing never waits for it.
    void runCheck()
    {
        stopCheck();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_check.setProcessEnvironment(environment);
        m_check.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Below the preview's own priority: the next drawing never waits for it.
        m_check.setChildProcessModifier([] { [[maybe_unused]] const int niced = ::nice(10); });
        m_check.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("check"), m_options.skinDir});
    }

    void stopCheck()
    {
        if (m_check.state() == QProcess::NotRunning)
            return;
        // Blocked so that the killed run does not reach the finished handler and print a verdict.
        // Waiting leaves the process ready for the next start().
        m_check.blockSignals(true);
        m_check.kill();
        m_check.waitForFinished();
        m_check.blockSignals(false);
    }

    const Options &m_options;
    const SkinStage &m_stage;
    ZApplication &m_app;
    // Declared before m_desktop, as the clock is, so that the desktop built on them is destroyed
    // first.
    SimulatedPhone m_phone;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<PhoneWindows> m_windows;
    std::unique_ptr<QWidget> m_window;
    ScreenView *m_view = nullptr;
    std::unique_ptr<ScreenX> m_desktop;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    QElapsedTimer m_changed; // since the first event of a change not drawn yet
    QElapsedTimer m_since;   // of the drawing under way
    bool m_first = true;
    QProcess m_check;
};

} // namespace

// Reads only the raw arguments and the environment, so it needs no application object.
bool opensWindow(int argc, char **argv)
{
    if (argc < 2 || qstrcmp(argv[1], "preview") != 0)
        return false;
    for (int i = 2; i < argc; ++i) {
        if (qstrcmp(argv[i], "--screenshot") == 0)
            return false;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int run(const Options &options, const QString &programDir, ZApplication &app)
{
    if (options.screenshot.isEmpty() && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fputs("lumora-skin: preview: no display; give --screenshot FILE to preview without one\n",
                   stderr);
        return 2;
    }
    SkinStage stage;
    QString error;
    if (!stage.prepare(options.skinDir, programDir, &error)) {
        std::fprintf(stderr, "lumora-skin: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    quitOnSignals(0);
    const SkinStage::Use use(stage);
    // An absolute path keeps the watched files and the check independent of the current directory.
    // Previewer holds references to this copy and to the stage, so both must be declared before
    // it.
    Options absolute = options;
    absolute.skinDir = QFileInfo(options.skinDir).absoluteFilePath();
    say(QStringLiteral("Watching %1 (Ctrl+C ends)").arg(absolute.skinDir));
    Previewer previewer(absolute, stage, app);
    previewer.start();
    return app.exec();
}

} // namespace SkinPreview
