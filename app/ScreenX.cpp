/*
 * Builds the desktop window and ties its parts together: it owns the widgets and the shared state,
 * and passes references to them to the parts that do layout, wallpaper, clocks, icons, player and
 * keys. Parts that need one another mostly go through lambdas that call back into this class,
 * which is why many methods here just forward. The constructor prepares language and settings,
 * builds the widgets, shows the window and then starts listening to the phone's channels. After
 * that a timer calls Clocktick() for regular updates, while key events, channel messages and
 * repaints bring in the rest. Several methods process events or run popups in nested loops, so
 * other slots can run in the middle of them.
 */
#include "app/ScreenX.h"

#include "dialogs/MyMenu.h"
#include "dialogs/ZScreen.h"
#include "display/DialogLook.h"
#include "input/OptionsMenu.h"
#include "input/zMissed.h"
#include "launch/PhoneCommands.h"
#include "menu/ApplicationRegistry.h"
#include "platform/files/FileWatch.h"
#include "platform/files/PhoneRoot.h"
#include "platform/files/PictureCache.h"
#include "platform/phone/Clock.h"
#include "platform/phone/PhoneServices.h"
#include "platform/bus/QCopChannel.h"
#include "platform/application/ZApplication.h"
#include "platform/store/ZConfig.h"
#include "platform/widgets/SlideTimer.h"
#include "platform/widgets/WarmUp.h"
#include "platform/widgets/ZImage.h"
#include "platform/widgets/ZLabel.h"
#include "platform/widgets/ZMessageDlg.h"
#include "platform/widgets/ZOptionsMenu.h"
#include "platform/widgets/ZScrollPanel.h"
#include "platform/widgets/ZSoftKey.h"
#include "popups/PhoneInfoNotice.h"
#include "popups/zCalls.h"
#include "popups/zProfile.h"
#include "settings/Settings.h"
#include "settings/Texts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

// A QPointer turns null by itself when the desktop is destroyed, so users have to test it before
// each use.
QPointer<ScreenX> desktopWidget;

namespace {

// In milliseconds. It is also the step that the key lock is told has passed at each tick.
constexpr int TickInterval = 5000;
const char OwnChannel[] = "EZX/Application/Lumora";

} // namespace

// The parts receive references to members and lambdas that capture this, so they must not outlive
// the desktop. C++ initialises members in the order the class declares them, not in the order of
// this list, which matters when moving a part that uses another in its constructor.
ScreenX::ScreenX(const QString &programPath, ZApplication &app, PhoneServices &phone,
                 const Clock &clock)
    : ZKbMainWidget(2, nullptr, "ZMainWidget", 1)
    , m_app(app)
    , m_context{Settings::appDirFromProgramPath(programPath), Language(), QString(), phone, clock,
                m_iconReader}
    , m_layoutEngine(m_widgets, m_layout, m_context)
    , m_keyLock(m_lock, m_context)
    , m_wallpaper(m_context, m_widgets, m_layout, m_iconBar, m_wallpaperState,
                  {[this] { LeerDatos(); }, [this] { readWallClock(); }, [this] { AnalogClock(); }})
    , m_wallChanger(m_layout, {[this] { Recargar(); }, [this] { AnalogClock(); }})
    , m_clockText(m_context, m_widgets, m_layout, m_clockState,
                  {[this] { RecargarMenu(); }, [this] { Recargar(); }, [this] { AnalogClock(); },
                   [this] { readWallClock(); }, [this] { Walltimertick(); },
                   [this] { CheckAvion(); }, [this] { CheckBT(); }})
    , m_skinClock(m_context, m_widgets, m_clockState)
    , m_clockHands(m_context, m_widgets, m_wallpaperState)
    , m_systemInfo(m_widgets, m_layout)
    , m_nowPlayingPart(m_context, m_widgets, m_layout, m_iconBar, m_nowPlaying)
    , m_iconBarPart(m_context, m_widgets, m_layout, m_iconBar, m_nowPlaying, m_nowPlayingPart,
                    {[this] { CheckPositions(); }, [this] { return hasFocus(); }})
    , m_launcher(phone)
    , m_keys({m_layout, m_iconBar, m_nowPlaying, m_lock, m_notices}, m_context, *this)
{
    // The icon bar part takes the now-playing part in its constructor, so the link in the other
    // direction can only be made once both exist.
    m_nowPlayingPart.setIconBarRedraw([this] { RecargarIconos(); });
    m_layoutEngine.setAlbumArtLoader([this] { getAlbumArt(); });
    // From here on the layout measures the real header and soft-key bar; before this it falls back
    // to default heights.
    m_widgets.desktop = this;
    // A settings lock held by another program never stops keys or painting.
    ZConfig::setSavesPutOff(true);
    // The font list loads on another core meanwhile.
    startWarmUp();
    m_context.language = Language::fromSystem(m_context.appDir);
    ApplicationRegistry::makeSnapshot();
    // Has to come before the settings file is first read for the layout, so that a restored copy
    // is already in place.
    restoreSettings();
    m_saveFailed = std::make_unique<SaveFailedNotice>(m_context.language, this);
    m_context.currentSkin = Settings::currentSkin();
    // A photo decodes on another core while the widgets are built.
    m_wallpaper.prefetch();
    PictureCache::setKeptFolder(PhoneRoot::path(PhonePath::KeptPictures));

    // buildInterface() connects and starts this timer and also processes events, so both the timer
    // and the popups are made before it.
    m_widgets.clockTimer = new QTimer(this);
    createPopups();
    buildInterface();
    m_app.showMainWidget(this);

    if (phone.keypadLockStatus() == 1)
        phone.unlockKeyboard();

    // Comes after the interface is built, because the slots behind these channels write to labels
    // and restart the clock timer.
    createListeners();
    // Unlocked on the phone (its keylock program, say): the desktop follows
    // at once, painted or not.
    phone.watchKeypadLock(this, [this](int status) {
        // Status 0 means unlocked. The test of locked() makes a repeated report harmless, as the
        // soft keys are not set up a second time.
        if (status == 0 && m_lock.locked())
            DesbloquearAhora();
    });

    if (QFileInfo(Settings::windowServerMarker()).isFile())
        PhoneCommands::startWindowServer();
}

ScreenX::~ScreenX()
{
    delete m_softKeyBar;
    // Writes the saves that were put off since the constructor asked for that. The failure notice
    // is released after this, so it still exists while the last saves are tried.
    ZConfig::savePutOff();
    m_saveFailed.reset();
}

// The settings file comes back from the backup beside the program when it is
// missing; copied in-process so no file name ever reaches a shell.
void ScreenX::restoreSettings()
{
    const QString settings = Settings::settingsPath();
    const QString backup = Settings::backupSettingsPath(m_context.appDir);
    // One that cannot be read (a folder, a FIFO, a gigabyte) is not replaced:
    // the desktop shows the backup's settings instead, and says why.
    ZConfig::setFallback(settings, backup);
    // An empty result also covers a file that does not exist; that case goes on to the copy below.
    const QString problem = Settings::fileProblem(settings);
    if (!problem.isEmpty()) {
        qWarning().noquote() << QStringLiteral("lumora: cannot read the settings file %1: %2; "
                                               "showing the defaults, and changes cannot be saved")
                                    .arg(settings, problem);
        return;
    }
    if (QFileInfo(settings).isFile())
        return;
    // QFile::copy() does not overwrite an existing file. Its result is not used: if the copy
    // fails, the fallback registered above remains.
    QFile::copy(backup, settings);
}

// The outline colours come from the layout state, so LeerDatos() has to run before the first label
// is made.
ZLabel *ScreenX::createLabel(const char *name, QWidget *parent)
{
    auto *label = new ZLabel(parent, name, 0, 85);
    label->setObjectName(QLatin1String(name));
    label->setText(QString());
    m_layoutEngine.applyThemeOutline(label);
    return label;
}

// New images are parked at the hidden position and stay out of sight until the layout or another
// part moves them.
ZImage *ScreenX::createImage(const QString &name)
{
    auto *image = new ZImage(m_widgets.scrollPanel);
    image->setObjectName(name);
    m_widgets.scrollPanel->addChild(image, Position::Hidden, Position::Hidden);
    return image;
}

// The order counts: theme style before labels, all widgets before the first CheckPositions(), and
// that before the calls that fill the widgets with pictures and text.
void ScreenX::buildInterface()
{
    DesktopWidgets &w = m_widgets;
    w.scrollPanel = new ZScrollPanel(this, nullptr, 0, 4);
    w.scrollPanel->setObjectName(QStringLiteral("scrollPanel"));
    w.scrollPanel->resize(ScreenWidth, ScreenHeight);

    w.wallpaperImage = new ZImage(w.scrollPanel);
    w.wallpaperImage->setObjectName(QStringLiteral("wallpaperImage"));
    // The panel starts below the header, so a negative offset of one header height lets the
    // picture reach the top of the window. As the first child made, it lies beneath the siblings
    // that follow.
    w.scrollPanel->addChild(w.wallpaperImage, 0, -headerSize());

    LeerDatos();

    // Counted from 1 to match iconLeft, iconTop and iconSize in the layout state. The arrows are
    // counted from 0, though their object names start at 1.
    for (int n = 1; n <= 5; ++n)
        w.iconImages[n] = createImage(QStringLiteral("iconImages[%1]").arg(n));
    for (int n = 0; n < 2; ++n)
        w.arrowImages[n] = createImage(QStringLiteral("arrowImages[%1]").arg(n + 1));

    const auto themeFont = [this](ZLabel *label) { label->setFontPixelSize(m_layout.textSize); };

    w.iconTextLabel = createLabel("iconTextLabel", w.scrollPanel);
    w.iconTextLabel->setGeometry(Position::Hidden, Position::Hidden, 200, 40);
    w.iconTextLabel->setAlignment(Qt::AlignCenter);
    w.scrollPanel->addChild(w.iconTextLabel, Position::Hidden, Position::Hidden);
    themeFont(w.iconTextLabel);

    w.dateLabel = createLabel("dateLabel", w.scrollPanel);
    w.dateLabel->setAlignment(Qt::AlignLeft);
    w.dateLabel->setGeometry(100, 40, 100, 40);
    themeFont(w.dateLabel);

    // A child of the window rather than of the scroll panel, so its position is in window
    // coordinates and has to allow for the header.
    w.notesLabel = createLabel("notesLabel", this);
    w.notesLabel->setAlignment(Qt::AlignLeft);
    w.notesLabel->setGeometry(240, 30, 321, 321);
    themeFont(w.notesLabel);

    w.timeLabel = createLabel("timeLabel", w.scrollPanel);
    w.timeLabel->setAlignment(Qt::AlignRight);
    w.timeLabel->setGeometry(100, 40, 100, 40);
    themeFont(w.timeLabel);

    // moveChild() works on children that have been added to the panel, so each panel label needs
    // this step before the layout can place it.
    w.scrollPanel->addChild(w.dateLabel, Position::Hidden, Position::Hidden);
    w.scrollPanel->addChild(w.timeLabel, Position::Hidden, Position::Hidden);

    for (int n = 0; n < 3; ++n) {
        const QByteArray name = "sysInfoLabels[" + QByteArray::number(n + 1) + "]";
        w.sysInfoLabels[n] = createLabel(name.constData(), w.scrollPanel);
        w.sysInfoLabels[n]->setAlignment(Qt::AlignLeft);
    }

    w.trackLabel = createLabel("trackLabel", w.scrollPanel);
    w.trackLabel->setGeometry(Position::Hidden, Position::Hidden, 146, 30);
    w.trackLabel->setFontPixelSize(13);
    w.scrollPanel->addChild(w.trackLabel, Position::Hidden, Position::Hidden);
    for (ZLabel *line : w.sysInfoLabels)
        w.scrollPanel->addChild(line, Position::Hidden, Position::Hidden);

    connect(&m_app, &ZApplication::sliderStatusChanged, this, &ScreenX::Slider);
    connect(&m_app, &ZApplication::askReturnToIdle, this, &ScreenX::Salir);
    // Qt calls slots in the order they were connected, so a theme change first returns the desktop
    // to idle and then restyles the dialogs.
    connect(&m_app, &ZApplication::signalThemeChange, this, &ScreenX::Salir);
    // Also right after the first frame (paintEvent): start-up does not wait for it.
    connect(&m_app, &ZApplication::signalThemeChange, this, &ScreenX::followTheme);
    connect(&m_app, &ZApplication::signalLanguageChange, this, &ScreenX::chLanguage);

    setContentWidget(w.scrollPanel);
    // The menu is built without icons to show the window sooner; paintEvent() has them loaded
    // after the first frame.
    buildSoftKeys(false);
    m_afterFirstFrame = true;

    w.albumArtImage = createImage(QStringLiteral("albumArtImage"));
    for (int n = 0; n < 8; ++n)
        w.skinClockImages[n] = createImage(QStringLiteral("skinClockImages[%1]").arg(n));

    connect(w.clockTimer, &QTimer::timeout, this, &ScreenX::Clocktick);
    w.clockTimer->start(TickInterval);
    m_clockState.redraw = Flag::Yes;
    m_clockState.start(m_context.clock.now());

    OptionsMenu(m_context).updateBluetoothItem(m_optionsMenu);
    setFocus(Qt::OtherFocusReason);

    w.iconTimer = SlideTimer::make(this);
    connect(w.iconTimer, &QTimer::timeout, this, &ScreenX::timerTick);

    // Delivers waiting layout and resize events first, because CheckPositions() measures the
    // soft-key bar's actual geometry.
    QCoreApplication::processEvents();
    CheckPositions();
    Recargar();
    RecargarIconos();
    Clocktick();
}

// OptionsMenu here is a short-lived helper; the menu it builds lives on in m_optionsMenu and is
// later updated through fresh helpers.
void ScreenX::buildSoftKeys(bool withIcons)
{
    m_softKeyBar = new ZSoftKey(nullptr, this, this);
    m_softKeyBar->setObjectName(QStringLiteral("softKeyBar"));
    const OptionsMenu menu(m_context);
    m_optionsMenu = menu.build(m_softKeyBar, this, withIcons);
    m_optionsMenu->setObjectName(QStringLiteral("optionsMenu"));
    menu.setUpSoftKeys(m_softKeyBar, m_optionsMenu, this);
    setSoftKey(m_softKeyBar);
}

void ScreenX::createListeners()
{
    const auto listen = [this](const char *channel) -> QCopChannel * {
        // A channel that nobody has registered yields null, and its slot is then left unconnected.
        // Registration is checked once, here, so a channel that appears later is not picked up.
        if (!QCopChannel::isRegistered(channel))
            return nullptr;
        return new QCopChannel(channel, this);
    };
    m_hardKeys = listen("/hardkey/bc");
    if (m_hardKeys)
        connect(m_hardKeys, &QCopChannel::received, this, &ScreenX::Presionado);
    m_noticeListener = listen("UNS/Server");
    if (m_noticeListener)
        connect(m_noticeListener, &QCopChannel::received, this, &ScreenX::NotiNueva);
    m_notices.missedCall = 0;
    m_notices.newMessage = 0;
    m_system = listen("EZX/System");
    if (m_system)
        connect(m_system, &QCopChannel::received, this, &ScreenX::nLCD);
    // The desktop's own channel; its messages are passed on to the now-playing part.
    m_ownChannel = listen(OwnChannel);
    if (m_ownChannel)
        connect(m_ownChannel, &QCopChannel::received, this, &ScreenX::MDstatus);
}

void ScreenX::LeerDatos()
{
    m_layoutEngine.readThemeStyle();
}

void ScreenX::CheckPositions()
{
    m_layoutEngine.checkPositions();
}

// Runs the settings editor and then rebuilds everything it may have changed. The editor sits in
// its own block so that it is destroyed, and its window gone, before the focus is checked.
void ScreenX::ScreenOptions()
{
    QCoreApplication::processEvents();
    {
        ZScreen editor(m_context);
        editor.exec();
    }
    // The desktop's window takes the keys back before the menu checks for them.
    QCoreApplication::processEvents();
    m_clockState.redraw = Flag::Yes;
    // RecargarMenu() is the step that stores the new theme name, so this comparison has to come
    // before it.
    if (Settings::currentSkin() != m_context.currentSkin)
        RecargarMenu();
    LeerDatos();
    m_layoutEngine.applyThemeOutline(m_widgets.iconTextLabel);
    // Puts the icon bar back to shown and active with its animation at the start, as the editor
    // may have been opened halfway through a slide.
    m_iconBar.iconBarActive = 1;
    m_iconBar.iconBarHidden = 0;
    m_iconBar.animationStep = 0;
    QCoreApplication::processEvents();
    // Without this CheckPositions() would refresh the theme style and stop, and edited settings
    // would not show.
    m_layoutEngine.invalidate();
    CheckPositions();
    Recargar();
    RecargarIconos();
    Clocktick();
    if (m_layout.analogClockOn == 1)
        AnalogClock();
}

// Back at idle: the application's own event loop is the idle loop. A further
// loop run from here would sit above whatever loop is below (a dialog's), and
// that dialog's caller would not go on until the application quits; nor would
// the slots connected after this one get the signal.
void ScreenX::Salir()
{
    // Drops the selection first; the reload then draws the bar without a selected icon.
    m_iconBar.noSelection = 1;
    RecargarIconos();
}

void ScreenX::followTheme()
{
    DialogLook::apply(Settings::currentSkin(), m_context.phone);
}

void ScreenX::chLanguage()
{
    // Comes before the relabelling below, which reads its texts from this same object.
    m_context.language.reload(m_context.appDir);
    m_iconBar.noSelection = 1;
    RecargarIconos();
    // Relabelled in place: an open options menu stays open under the user's
    // keys, and a locked desktop keeps its locked keys.
    const OptionsMenu menu(m_context);
    menu.retranslate(m_optionsMenu);
    if (m_lock.locked())
        m_keyLock.showLocked(m_softKeyBar);
    else
        menu.labelSoftKeys(m_softKeyBar);
    // So does an open popup, as it follows a theme change.
    if (m_callsPopup && m_callsPopup->isRunning())
        m_callsPopup->relabel(m_context.language);
    if (m_profilePopup && m_profilePopup->isRunning())
        m_profilePopup->relabel(m_context.language);
    // Missed-call notices live on the stack of NotiNueva() and no member points to them, so they
    // are found as children of the desktop.
    for (zMissed *notice : findChildren<zMissed *>())
        notice->relabel(m_context.language);
}

// Without focus nothing is stored, so currentSkin keeps the old name and the theme change can
// still be noticed at a later call.
void ScreenX::RecargarMenu()
{
    if (!hasFocus())
        return;
    m_context.currentSkin = Settings::currentSkin();
    OptionsMenu(m_context).refreshThemeItems(m_optionsMenu);
}

void ScreenX::CheckAvion()
{
    OptionsMenu(m_context).updateAirplaneItem(m_optionsMenu);
}

void ScreenX::CheckBT()
{
    QCoreApplication::processEvents();
    OptionsMenu(m_context).updateBluetoothItem(m_optionsMenu);
}

void ScreenX::ModoAvion()
{
    QCoreApplication::processEvents();
    PhoneServices &phone = m_context.phone;
    // A toggle: a status of 1 switches the mode off, and any other value switches it on.
    phone.setAirplaneMode(phone.isAirplaneModeOn() != 1);
    CheckAvion();
}

void ScreenX::Bluetooth()
{
    QCoreApplication::processEvents();
    if (OptionsMenu::bluetoothOn()) {
        m_context.phone.bluetoothPowerOff();
        PhoneCommands::removeBluetoothMarker();
    } else {
        m_context.phone.bluetoothPowerOn();
        // Remembered until the next repaint with focus, when afterRepaint() clears it and finishes
        // the job.
        m_bluetoothStarted = 1;
    }
    CheckBT();
}

void ScreenX::CamButton()
{
    m_launcher.invokeAction(QStringLiteral("TakingPhoto"));
}

void ScreenX::Alarm()
{
    QCoreApplication::processEvents();
    m_launcher.launchById(QStringLiteral("{6aff7618-c940-48d9-ad3b-3106d9a884c2}"));
}

void ScreenX::CreateSMS()
{
    m_context.phone.composeMessage();
}

void ScreenX::bloquear()
{
    m_keyLock.lockNow(m_softKeyBar);
    // Refreshes the lines at once instead of leaving them for the next tick, up to five seconds
    // away.
    if (m_layout.sysInfoFlag == Flag::Yes)
        SystemInfo();
}

// The lock is released before the normal soft keys are put back in place of the locked ones. The
// callers in this class test locked() first.
void ScreenX::DesbloquearAhora()
{
    m_keyLock.unlock();
    OptionsMenu(m_context).setUpSoftKeys(m_softKeyBar, m_optionsMenu, this);
    QCoreApplication::processEvents();
}

void ScreenX::Slider()
{
    if (m_context.phone.sliderStatus() == 0 && m_lock.locked())
        DesbloquearAhora();
}

// The regular update, also called directly wherever the display should catch up at once. Each part
// is refreshed only if its flag says it is shown, except the clock text, which is refreshed at
// every call.
void ScreenX::Clocktick()
{
    {
        // One look at what changed for all the files the tick reads.
        const FileWatch::Moment moment;
        if (m_layout.sysInfoFlag == Flag::Yes)
            SystemInfo();
        if (m_nowPlaying.nowPlayingOn == 1)
            getTrackInfo();
        // The skin's album art follows the player whether the remote is shown or not.
        if (m_layout.albumArtOn == 1)
            getAlbumArt();
        ShowClock();
    }
    // Runs after the block above has ended, so the shared look at the files does not stretch over
    // whatever these events do.
    QCoreApplication::processEvents();
    // Tested after the events, since they may have moved the focus. The key lock counts time only
    // while the desktop has it, in steps of the timer's interval, here 5000.
    if (!hasFocus())
        return;
    m_keyLock.tick(m_softKeyBar, m_widgets.clockTimer->interval());
}

void ScreenX::Recargar()
{
    m_wallpaper.reload();
}

void ScreenX::Walltimertick()
{
    m_wallChanger.step();
}

void ScreenX::ShowClock()
{
    m_clockText.showClock();
}

void ScreenX::readWallClock()
{
    m_skinClock.readWallClock();
}

void ScreenX::AnalogClock()
{
    m_clockHands.paint();
}

void ScreenX::SystemInfo()
{
    m_systemInfo.refresh();
}

void ScreenX::CargarProgramas()
{
    m_iconBarPart.loadPrograms();
}

void ScreenX::RecargarIconos()
{
    m_iconBarPart.reloadIcons();
}

void ScreenX::timerTick()
{
    m_iconBarPart.timerTick();
}

// While the player is shown, left and right change the track; otherwise they move along the icon
// bar.
void ScreenX::Izquierda()
{
    if (m_nowPlaying.nowPlayingOn == 1)
        m_nowPlayingPart.previous();
    else
        m_iconBarPart.moveLeft();
}

void ScreenX::Derecha()
{
    if (m_nowPlaying.nowPlayingOn == 1)
        m_nowPlayingPart.next();
    else
        m_iconBarPart.moveRight();
}

void ScreenX::getTrackInfo()
{
    m_nowPlayingPart.getTrackInfo();
}

void ScreenX::getAlbumArt()
{
    m_nowPlayingPart.getAlbumArt();
}

void ScreenX::MDstatus(const QByteArray &message, const QByteArray &data)
{
    m_nowPlayingPart.status(message, data);
}

// Popups: the dial and alert-profile popups live as long as the desktop and are
// made anew after each run; they call back through these hooks.
PopupHooks ScreenX::popupHooks()
{
    return {[this] { cancelcall(); }, [this] { showIMEI(); }, [this] { showFLEX(); }};
}

void ScreenX::createPopups()
{
    // A copy of the language as it is now. Each run passes the current one to prepare(), so a
    // change made in between still reaches the popup.
    m_popupState.popupLanguage = m_context.language;
    m_callsPopup = new zCalls(m_popupState, m_context.phone, m_iconReader, popupHooks(), this);
    m_profilePopup = new zProfile(m_popupState, m_context.phone, popupHooks(), this);
}

void ScreenX::openDialPopup(const QString &typed)
{
    m_callsPopup->prepare(m_context.language);
    m_callsPopup->start(typed);
    // exec() runs its own event loop, so a language change or one of the hooks can arrive while
    // the popup is open. The popup is deleted and replaced after exec() has returned, when its own
    // code is no longer running.
    m_callsPopup->exec();
    delete m_callsPopup;
    m_callsPopup = new zCalls(m_popupState, m_context.phone, m_iconReader, popupHooks(), this);
}

void ScreenX::openProfilePopup()
{
    m_profilePopup->prepare(m_context.language);
    m_profilePopup->exec();
    delete m_profilePopup;
    m_profilePopup = new zProfile(m_popupState, m_context.phone, popupHooks(), this);
}

void ScreenX::showIMEI()
{
    // Called from inside the dial popup's own key handler: end its run, and
    // let openDialPopup() replace it once exec() has returned.
    if (m_callsPopup && m_callsPopup->isRunning())
        m_callsPopup->done(ZPopup::Rejected);
    PhoneInfoNotice::showImei(m_context.phone, this);
    // Reset after the notice has been shown, as the dial popup that set off this call is already
    // finished.
    m_notices.popupOpen = 0;
}

void ScreenX::showFLEX()
{
    if (m_callsPopup && m_callsPopup->isRunning())
        m_callsPopup->done(ZPopup::Rejected);
    PhoneInfoNotice::showVersions(m_context.phone, m_context.language, m_iconReader, this);
    m_notices.popupOpen = 0;
}

void ScreenX::cancelcall()
{
    m_notices.popupOpen = 0;
}

void ScreenX::clearNoti()
{
    m_notices.missedCall = 0;
    m_notices.newMessage = 0;
}

// Updates the flags from one notice and shows a popup if something is waiting.
void ScreenX::NotiNueva(const QByteArray &message, const QByteArray &data)
{
    if (m_layout.sysInfoFlag == Flag::Yes)
        SystemInfo();
    // The lines and the clock are refreshed even when the message turns out not to be a readable
    // notice.
    ShowClock();
    zMissed::Notice notice;
    if (!zMissed::readNotice(message, data, &notice))
        return;
    // Kinds other than missed calls and new messages have no flag and change nothing here.
    int *flag = notice.kind == zMissed::MissedCallKind  ? &m_notices.missedCall
                : notice.kind == zMissed::NewMessageKind ? &m_notices.newMessage
                                                         : nullptr;
    if (flag)
        *flag = notice.added ? 1 : 0;
    // Looks at both flags, not just the one changed: if a message is withdrawn while a missed call
    // still waits, the popup opens for the call. Without focus the flags stay set and the next
    // notice received with focus shows them.
    if ((m_notices.missedCall == 1 || m_notices.newMessage == 1) && hasFocus()) {
        zMissed popup(m_context.language, m_notices.missedCall, m_notices.newMessage, m_launcher,
                      m_iconReader, [this] { clearNoti(); }, this);
        popup.exec();
    }
}

// Stops the updates while the display is off and catches up when it comes back.
void ScreenX::nLCD(const QByteArray &message, const QByteArray &)
{
    if (message == "LCDOff") {
        m_notices.displayOff = 1;
        m_widgets.clockTimer->stop();
        // The texts are emptied so that the display does not light up again with an old time
        // before the first refresh.
        m_widgets.timeLabel->setText(QString());
        m_widgets.dateLabel->setText(QString());
        for (ZLabel *line : m_widgets.sysInfoLabels)
            line->setText(QString());
    } else if (message == "LCDOn" && m_notices.displayOff == 1) {
        m_notices.displayOff = 0;
        // The restarted timer first fires after a full interval, so the refreshes that follow are
        // made by hand. An LCDOn without an earlier LCDOff skips all this.
        m_widgets.clockTimer->start(TickInterval);
        if (m_layout.sysInfoFlag == Flag::Yes)
            SystemInfo();
        ShowClock();
        if (m_layout.analogClockOn == 1)
            AnalogClock();
        if (m_nowPlaying.nowPlayingOn == 1) {
            getTrackInfo();
            getAlbumArt();
        }
    }
}

void ScreenX::Presionado(const QByteArray &message, const QByteArray &data)
{
    m_keys.hardKey(message, data);
}

void ScreenX::RunProg(int n)
{
    m_keys.runProg(n);
}

void ScreenX::keyPressEvent(QKeyEvent *event)
{
    m_keys.keyPress(event->key(), event->modifiers() == Qt::NoModifier);
}

void ScreenX::keyReleaseEvent(QKeyEvent *event)
{
    // Qt sends release events for a held key too, marked as auto-repeat. Dropping them means that
    // the key handler sees one release, when the key is really let go.
    if (event->isAutoRepeat())
        return;
    m_keys.keyRelease(event->key());
}

// Nothing to draw (the desktop is made of its children): a repaint is the
// moment to notice what other programs changed while the desktop was covered.
void ScreenX::paintEvent(QPaintEvent *)
{
    if (m_afterFirstFrame) {
        m_afterFirstFrame = false;
        // A zero timer fires once control is back in the event loop, so this slower work starts
        // after the first paint has finished. With this as context it is cancelled if the desktop
        // is destroyed.
        QTimer::singleShot(0, this, [this] {
            followTheme();
            if (m_optionsMenu)
                OptionsMenu(m_context).loadIcons(m_optionsMenu);
        });
    }
    // One check is queued at a time, so a burst of repaints leads to a single run of
    // afterRepaint().
    if (!hasFocus() || m_repaintCheckPending)
        return;
    // Unlocking redraws the soft keys: from inside a paint that is a
    // recursive repaint. The checks run right after this paint instead.
    m_repaintCheckPending = true;
    QTimer::singleShot(0, this, &ScreenX::afterRepaint);
}

void ScreenX::afterRepaint()
{
    // Cleared before the events are processed, so that a repaint among them can queue a check of
    // its own.
    m_repaintCheckPending = false;
    QCoreApplication::processEvents();
    // Catches an unlock made elsewhere while the desktop was covered, in addition to the watch set
    // up in the constructor.
    if (m_context.phone.keypadLockStatus() == 0 && m_lock.locked())
        DesbloquearAhora();
    if (m_bluetoothStarted == 1) {
        m_bluetoothStarted = 0;
        PhoneCommands::killBluetooth();
    }
    // A registered channel is taken as the sign that the address book is still running.
    if (QCopChannel::isRegistered("EZX/Application/addrbk"))
        PhoneCommands::killAddressBook();
}

void ScreenX::mainmenu()
{
    CargarMenu(QStringLiteral("Principal"));
}

void ScreenX::CargarMenu(const QString &folder)
{
    // Read at each opening, so a changed style takes effect at once. Style 0 opens the phone's own
    // menu and 1 the desktop's, starting in the given folder; other values open nothing.
    const int style = Settings::read(ZConfig(Settings::settingsPath(), false), Am::Menu);
    if (style == 0) {
        m_context.phone.showMainMenu();
    } else if (style == 1) {
        QCoreApplication::processEvents();
        MyMenu menu(m_context, folder);
        menu.exec();
    }
    Clocktick();
}

int ScreenX::detectPlayer()
{
    return m_nowPlayingPart.detectPlayer();
}

void ScreenX::playPause()
{
    m_nowPlayingPart.playPause();
}

void ScreenX::musicVolume(bool up)
{
    if (up)
        m_nowPlayingPart.volumeUp();
    else
        m_nowPlayingPart.volumeDown();
}

void ScreenX::startSlide()
{
    m_iconBarPart.startSlide();
}

// iconTimer is made in buildInterface(), so this must not be asked before then.
bool ScreenX::isSliding() const
{
    return m_widgets.iconTimer->isActive();
}

void ScreenX::runExec(const QString &exec)
{
    m_launcher.runExec(exec);
}

void ScreenX::launchEntry(const QString &exec)
{
    m_launcher.launchRegistryEntry(exec);
}

void ScreenX::launchById(const QString &id)
{
    m_launcher.launchById(id);
}

// Blocks until the question is answered; any non-zero result counts as yes.
bool ScreenX::confirmExit()
{
    ZMessageDlg question(QStringLiteral("Lumora"),
                         QStringLiteral("%1").arg(m_context.language.text(Texts::Text::ExitText)),
                         ZMessageDlg::YesNo, 0, nullptr);
    question.setObjectName(QStringLiteral("ZMessageDlg"));
    const Language &language = m_context.language;
    question.setSoftkeyText(language.text(Texts::Common::MenuYes), language.text(Texts::Common::MenuNo));
    question.setTitleIcon(m_context.iconReader.getIcon(QStringLiteral("action_required_pop"), false));
    return question.exec() != 0;
}

void ScreenX::quit()
{
    // Ends the event loop but destroys nothing itself; saves that are still put off are written by
    // the destructor.
    QApplication::quit();
}
