// lumora-sim: the desktop on a simulated phone, in a window or headless.
#include "app/ScreenX.h"
#include "platform/phone/Clock.h"
#include "platform/application/HeadlessStart.h"
#include "platform/application/Installation.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureFile.h"
#include "platform/phone/ShellRunner.h"
#include "platform/phone/SimulatedPhone.h"
#include "platform/application/ZApplication.h"
#include "settings/SettingsKeys.h"
#include "sim/Console.h"
#include "sim/Control.h"
#include "sim/HeldKeys.h"
#include "sim/KeyHelp.h"
#include "sim/KeyScript.h"
#include "sim/PhoneEvents.h"
#include "sim/PhoneKeypad.h"
#include "sim/PhonePrograms.h"
#include "sim/PhoneScreen.h"
#include "sim/PhoneSide.h"
#include "sim/PhoneStatusSource.h"
#include "sim/PhoneWindows.h"
#include "sim/QuitOnSignals.h"
#include "sim/PhoneSystemFiles.h"
#include "sim/SimOptions.h"
#include "sim/SimRoot.h"
#include "sim/SimPanel.h"
#include "sim/SimClock.h"
#include "sim/SimScreen.h"
#include "sim/SimWindow.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QTimer>

#include <memory>

namespace {

// Time for the first paints and the messages queued at start-up.
constexpr int SettleMs = 300;

// The phone of this run: the one given, or a fresh copy of the demo phone of
// its own, so that simulators started side by side never share or wipe a phone.
QString prepareRoot(const SimOptions &options, bool *own)
{
    *own = false;
    if (!options.root.isEmpty())
        return QFileInfo(options.root).absoluteFilePath();
    QString error;
    const QString root = SimRoot::instanceRoot(QCoreApplication::applicationPid());
    if (!SimRoot::ensureUserFolder(&error)) {
        std::fprintf(stderr, "lumora-sim: %s\n", error.toLocal8Bit().constData());
        return QString();
    }
    SimRoot::removeStaleRoots();
    *own = true;
    if (!SimRoot::copyTree(SimRoot::demoPhone(), root, &error)) {
        std::fprintf(stderr, "lumora-sim: %s\n", error.toLocal8Bit().constData());
        QDir(root).removeRecursively();
        return QString();
    }
    return root;
}

// Publishes where lumoractl finds this simulator's bus.
void publishBus(const QString &root)
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (QDBusConnection::sessionBus().isConnected() && !address.isEmpty()) {
        if (!SimRoot::writeBusAddress(root, address)) {
            consoleLine(QStringLiteral("warning: cannot write ") + SimRoot::busFile(root));
            return;
        }
        consoleLine(QStringLiteral("Bus: ") + QString::fromLocal8Bit(address) + QStringLiteral(
                        " (lumoractl finds it in ") + SimRoot::busFile(root) + QLatin1Char(')'));
        return;
    }
    SimRoot::writeBusAddress(root, QByteArray());
    consoleLine(QStringLiteral("Bus: none, messages stay inside the simulator "
                               "(run it under dbus-run-session to use lumoractl)"));
}

// Headless there is no stacking of windows, and Qt raises every popup and
// tool window it shows: the platform's notice of that, once per window, says
// nothing to the person running the simulator.
QtMessageHandler previousHandler = nullptr;

void withoutRaiseNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text == QLatin1String("This plugin does not support raise()"))
        return;
    previousHandler(type, context, text);
}

// Help and the version need no display, so they are answered before the
// application exists.
bool given(int argc, char **argv, const char *shortName, const char *longName)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], shortName) == 0 || qstrcmp(argv[i], longName) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (given(argc, argv, "-h", "--help")) {
        const QString help = SimOptions::helpText() + QLatin1Char('\n')
                             + KeyHelp::lines().join(QLatin1Char('\n')) + QLatin1Char('\n');
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (given(argc, argv, "-v", "--version")) {
        std::printf("lumora-sim %s\n", qPrintable(Installation::version()));
        return 0;
    }

    if (HeadlessStart::displayMissing(argc, argv)) {
        // A picture or a dump needs no screen; a window does.
        if (!SimOptions::drawsOnly(argc, argv)) {
            std::fputs("lumora-sim: no display (DISPLAY and WAYLAND_DISPLAY are unset) to open the "
                       "window on. Run it in a desktop session, or under xvfb-run, or give "
                       "--screenshot FILE or --dump to draw off-screen without a window.\n",
                       stderr);
            return 1;
        }
        HeadlessStart::drawOffscreen();
    }

    // Qt takes its own options (-platform ...) out of the arguments.
    ZApplication app(argc, argv, ZApplication::GuiClient, QStringLiteral("Lumora"));
    const QString platformName = QGuiApplication::platformName();
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal"))
        previousHandler = qInstallMessageHandler(withoutRaiseNotice);
    SimOptions options;
    QString error;
    if (!options.parse(QCoreApplication::arguments(), &error)) {
        std::fprintf(stderr, "lumora-sim: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    std::optional<QList<KeyNames::Step>> steps;
    if (!options.keys.isEmpty()) {
        steps = KeyNames::parseScript(options.keys, &error);
        if (!steps) {
            std::fprintf(stderr, "lumora-sim: --keys: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
    }

    bool ownRoot = false;
    const QString root = prepareRoot(options, &ownRoot);
    if (root.isEmpty())
        return 1;
    quitOnSignals(1);
    PhoneRoot::setRoot(root);
    consoleLine(QStringLiteral("Phone root: ") + root);
    publishBus(root);
    for (const QString &line : KeyHelp::lines())
        consoleLine(line);

    // The phone's programs are played, never run on the host.
    PhonePrograms programs(app.getAppChannelName().toUtf8());
    QObject::connect(&programs, &PhonePrograms::line, [](const QString &text) { consoleLine(text); });
    ShellRunner::setInstance(&programs);

    PhoneKeypad keypad;
    QObject::connect(&keypad, &PhoneKeypad::line, [](const QString &text) { consoleLine(text); });

    // The platform's channels must be registered before the desktop looks for them.
    PhoneSide phoneSide;
    QObject::connect(&phoneSide, &PhoneSide::line, [](const QString &text) { consoleLine(text); });

    SimulatedPhone phone;
    QObject::connect(&phone, &SimulatedPhone::called,
                     [](const QString &call) { consoleLine(QStringLiteral("platform: ") + call); });

    // The phone's clock: the panel and lumoractl set it and speed it up.
    auto clock = std::make_unique<SimClock>(options.clock, !options.stillClock);

    // The phone's kernel reports its memory and processor speed.
    PhoneSystemFiles systemFiles(*clock);

    // The header shows the simulated phone's state and follows its changes.
    PhoneStatusSource status;
    QObject::connect(&programs, &PhonePrograms::phoneChanged, &status, &PhoneStatusSource::refresh);
    QObject::connect(&keypad, &PhoneKeypad::unlocked, &status, &PhoneStatusSource::refresh);
    QObject::connect(&phone, &SimulatedPhone::called, &status, &PhoneStatusSource::refresh);
    QObject::connect(&phone, &SimulatedPhone::themeSetupDone, &programs,
                     &PhonePrograms::themeSetupDone);

    SimScreen::watchWindows();
    // On a display the phone's windows are drawn in the simulator's window;
    // headless they are the screen themselves.
    const QString platform = QGuiApplication::platformName();
    std::unique_ptr<PhoneWindows> phoneWindows;
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        phoneWindows = std::make_unique<PhoneWindows>();
    const QString dataFolder = Installation::dataFolder(AppFile::LanguagesFolder);
    desktopWidget = new ScreenX(dataFolder + QStringLiteral("lumora-sim"), app, phone, *clock);
    ScreenX *desktop = desktopWidget;
    systemFiles.refreshWith(desktop->widgets().clockTimer);
    // A still moment whatever the machine's speed: the desktop ticked once as
    // it started; a later tick would turn the note (and count the key lock
    // down) on a machine slow enough, as under emulation, to reach it.
    if (options.stillClock)
        desktop->widgets().clockTimer->stop();
    // The keylock's screen goes away: the desktop under it is drawn again.
    QObject::connect(&keypad, &PhoneKeypad::unlocked, desktop, [desktop] { desktop->update(); });

    // What the phone itself shows over the desktop, and the keys it takes first.
    PhoneScreen phoneScreen(desktop);
    QObject::connect(&phoneScreen, &PhoneScreen::line, [](const QString &text) { consoleLine(text); });
    phoneScreen.follow(phoneSide, phone, programs, keypad);
    // What lumoractl asks of the phone itself.
    PhoneEvents events;
    QObject::connect(&events, &PhoneEvents::line, [](const QString &text) { consoleLine(text); });
    QObject::connect(&events, &PhoneEvents::incomingCall, &phoneScreen.calls(), &PhoneCalls::incomingCall);
    QObject::connect(&events, &PhoneEvents::textMessage, &phoneScreen, &PhoneScreen::showMessage);
    // A fast clock gets a tick each phone minute, so clocks, the slideshow
    // and the key lock follow it.
    QTimer fastTicks;
    QObject::connect(&fastTicks, &QTimer::timeout, desktop, &ScreenX::Clocktick);
    const auto clockChanged = [&] {
        if (clock->speed() > 1)
            fastTicks.start(qMax(100, 60000 / clock->speed()));
        else
            fastTicks.stop();
        // The desktop's clock shows the new time at once.
        QMetaObject::invokeMethod(desktop, &ScreenX::Clocktick, Qt::QueuedConnection);
        status.refresh();
    };
    QObject::connect(&events, &PhoneEvents::clockSet, desktop, [&](const QDateTime &moment) {
        clock->set(moment);
        consoleLine(QStringLiteral("phone: the clock is set to ") + moment.toString(Control::ClockFormat));
        clockChanged();
    });
    QObject::connect(&events, &PhoneEvents::clockSpeed, desktop, [&](int speed) {
        clock->setSpeed(speed);
        consoleLine(speed == 0 ? QStringLiteral("phone: the clock stands still")
                               : QStringLiteral("phone: the clock runs at %1 times the PC's pace").arg(speed));
        clockChanged();
    });
    HeldKeys heldKeys(desktop);
    app.setKeyHook([&](QKeyEvent *event) {
        return heldKeys.handle(event) || phoneScreen.handleKey(event) || keypad.handle(event);
    });

    // A key of the phone's keypad from lumoractl, pressed and let go.
    QObject::connect(&events, &PhoneEvents::keyPressed, desktop, [&](int code) {
        const QString text = code < 0x1000 ? QString(QChar(code)) : QString();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            auto *key = new QKeyEvent(type, code, Qt::NoModifier, text);
            if (phoneWindows)
                phoneWindows->postKey(key);
            else
                QCoreApplication::postEvent(KeyScript::keyTarget(desktop), key);
        }
    });

    SimWindow *window = nullptr;
    if (phoneWindows) {
        phoneWindows->setDesktop(desktop);
        SimPanel *panel = options.panel ? new SimPanel(*phoneWindows, status) : nullptr;
        if (panel) {
            const auto showClock = [&, panel] { panel->setClock(clock->now(), clock->speed()); };
            QObject::connect(desktop->widgets().clockTimer, &QTimer::timeout, panel, showClock);
            QObject::connect(&fastTicks, &QTimer::timeout, panel, showClock);
            QObject::connect(&status, &PhoneStatusSource::changed, panel, showClock);
            showClock();
        }
        window = new SimWindow(desktop, *phoneWindows, panel, options.scale);
        consoleLine(QStringLiteral("Window: Ctrl + and Ctrl - zoom, Ctrl+S saves the phone's "
                                   "screen as a numbered PNG in the current folder, F12 shows the keys"));
    }

    // The simulator's own windows keep the PC's keys: its help, and its main
    // window while a box of the panel has the keyboard.
    app.setForeignReceivers([&](const QObject *receiver) {
        const QWidget *widget = nullptr;
        if (receiver->isWidgetType()) {
            widget = static_cast<const QWidget *>(receiver)->window();
        } else if (auto *handle = qobject_cast<const QWindow *>(receiver)) {
            for (const QWidget *top : QApplication::topLevelWidgets()) {
                if (top->windowHandle() == handle)
                    widget = top;
            }
        }
        if (!widget || SimScreen::isPhoneWindow(widget))
            return false;
        return widget != window || window->keyboardControl();
    });

    int exitCode = 0;
    bool dumped = false;
    const auto dumpOnce = [&] {
        if (!options.dump || dumped || !desktop)
            return;
        dumped = true;
        QStringList lines = SimScreen::dump(desktop);
        if (window)
            lines += window->dump();
        for (const QString &line : std::as_const(lines))
            consoleLine(line);
    };
    // Ctrl+C or a kill: the dump sees the screen as it is, popups open.
    setBeforeQuitOnSignal(dumpOnce);
    if (window) {
        window->setOnClose(dumpOnce);
        window->show();
    }
    bool shot = false;
    const auto screenshotOnce = [&] {
        if (options.screenshot.isEmpty() || shot || !desktop)
            return;
        shot = true;
        if (SimScreen::capture(desktop).save(options.screenshot, "PNG")) {
            consoleLine(QStringLiteral("Screenshot: ") + options.screenshot);
        } else {
            std::fprintf(stderr, "lumora-sim: cannot write %s\n",
                         options.screenshot.toLocal8Bit().constData());
            exitCode = 1;
        }
    };
    const auto finish = [&] {
        screenshotOnce();
        dumpOnce();
        QCoreApplication::exit(exitCode);
    };
    // Headless, a dump is all there is to see: it is made once the keys are
    // done, and the run ends there instead of going on unseen.
    const bool quits = !options.screenshot.isEmpty() || options.quitAfterMs >= 0
                       || (options.dump && !window);
    const auto afterKeys = [&] {
        if (quits)
            QTimer::singleShot(qMax(0, options.quitAfterMs), desktop,
                               [&] { SimScreen::whenStill(desktop, finish); });
    };

    KeyScript *script = nullptr;
    if (steps) {
        script = new KeyScript(*steps, desktop, options.keyIntervalMs, desktop);
        QObject::connect(script, &KeyScript::pressed,
                         [](const QString &key) { consoleLine(QStringLiteral("key: ") + key); });
        QObject::connect(script, &KeyScript::finished, afterKeys);
    }
    const auto ready = [&] {
        consoleLine(QStringLiteral("Ready"));
        if (script)
            script->start();
        else
            afterKeys();
    };
    // Keys and pictures see the settled screen, with the photos it was still
    // decoding: the desktop is told of each through the event loop, before this.
    QTimer::singleShot(SettleMs, desktop, [&] {
        waitForPictures();
        QMetaObject::invokeMethod(desktop, ready, Qt::QueuedConnection);
    });

    // Closing the window: the dump still sees the screen as it was.
    struct CloseWatch : QObject
    {
        std::function<void()> onClose;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Close)
                onClose();
            return false;
        }
    } closeWatch;
    closeWatch.onClose = dumpOnce;
    desktop->installEventFilter(&closeWatch);

    int result = app.exec();
    // The desktop ended the run itself (Yes at its exit question): what was
    // asked for is still written, the screen as the desktop left it.
    if (!shot && !options.screenshot.isEmpty()) {
        consoleLine(QStringLiteral("The desktop quit"));
        screenshotOnce();
        result = qMax(result, exitCode);
    }
    dumpOnce();
    setBeforeQuitOnSignal({});
    desktop->removeEventFilter(&closeWatch);
    app.setForeignReceivers({});
    delete window;
    delete desktopWidget;
    app.setKeyHook({});
    ShellRunner::setInstance(nullptr);
    if (ownRoot)
        QDir(root).removeRecursively();
    return result;
}
