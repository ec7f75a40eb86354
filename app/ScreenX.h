#pragma once

#include "desktop/DesktopContext.h"
#include "app/DesktopLayout.h"
#include "desktop/DesktopWidgets.h"
#include "desktop/LayoutState.h"
#include "display/ClockHands.h"
#include "display/ClockState.h"
#include "display/ClockText.h"
#include "display/IconBar.h"
#include "display/IconBarState.h"
#include "display/NowPlaying.h"
#include "display/NowPlayingState.h"
#include "display/SkinClock.h"
#include "display/SystemInfoLines.h"
#include "display/WallChanger.h"
#include "display/Wallpaper.h"
#include "display/WallpaperState.h"
#include "input/DesktopActions.h"
#include "input/KeyHandler.h"
#include "input/KeyLock.h"
#include "input/NoticeState.h"
#include "launch/Launcher.h"
#include "popups/PopupState.h"
#include "popups/SaveFailedNotice.h"
#include "popups/zCalls.h"
#include "popups/zProfile.h"
#include "platform/phone/RES_ICON_Reader.h"
#include "platform/widgets/ZKbMainWidget.h"

#include <QPointer>

class QCopChannel;
class ZApplication;
class ZOptionsMenu;
class ZSoftKey;

// The desktop: one full-screen window whose slots are the desktop's behaviour.
// Each slot hands its work to the part that owns it; ScreenX only builds the
// widgets, owns the shared state and connects the parts.
class ScreenX : public ZKbMainWidget, private DesktopActions
{
    Q_OBJECT
public:
    // programPath: the program's own path (argv[0]); its folder holds the
    // languages, skins and pictures.
    ScreenX(const QString &programPath, ZApplication &app, PhoneServices &phone,
            const Clock &clock);
    ~ScreenX() override;

    const DesktopContext &context() const { return m_context; }
    const LayoutState &layoutState() const { return m_layout; }
    const DesktopWidgets &widgets() const { return m_widgets; }
    const LockState &lockState() const { return m_lock; }
    const NoticeState &noticeState() const { return m_notices; }
    const IconBarState &iconBarState() const { return m_iconBar; }
    const NowPlayingState &nowPlayingState() const { return m_nowPlaying; }
    const WallpaperState &wallpaperState() const { return m_wallpaperState; }
    zCalls *callsPopup() const { return m_callsPopup; }
    zProfile *profilePopup() const { return m_profilePopup; }

    // The QCop listeners that exist (only those whose channel was registered at start-up).
    QCopChannel *hardKeyListener() const { return m_hardKeys; }
    QCopChannel *noticeListener() const { return m_noticeListener; }
    QCopChannel *systemListener() const { return m_system; }
    QCopChannel *ownChannelListener() const { return m_ownChannel; }

public slots:
    void LeerDatos();
    void CheckPositions();
    void ScreenOptions();
    void Salir();
    void chLanguage();

    void RecargarMenu();
    void CheckAvion();
    void CheckBT() override;
    void ModoAvion();
    void Bluetooth();
    void CamButton();
    void CreateSMS();

    void CargarProgramas();
    void RecargarIconos() override;
    void timerTick();
    void Izquierda() override;
    void Derecha() override;
    void getTrackInfo() override;
    void getAlbumArt() override;
    void MDstatus(const QByteArray &message, const QByteArray &data);
    void Alarm();

    void Recargar() override;
    void Walltimertick();
    void ShowClock() override;
    void readWallClock();
    void AnalogClock() override;
    void SystemInfo() override;

    void bloquear();
    void DesbloquearAhora() override;
    void Slider();
    void Clocktick();

    void RunProg(int n);
    void Presionado(const QByteArray &message, const QByteArray &data);
    void NotiNueva(const QByteArray &message, const QByteArray &data);
    void nLCD(const QByteArray &message, const QByteArray &data);
    void clearNoti();
    void cancelcall();
    void showIMEI();
    void showFLEX();
    void mainmenu();
    void CargarMenu(const QString &folder);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the keys make the desktop do, beyond its slots.
    int detectPlayer() override;
    void playPause() override;
    void musicVolume(bool up) override;
    void startSlide() override;
    bool isSliding() const override;
    void runExec(const QString &exec) override;
    void launchEntry(const QString &exec) override;
    void launchById(const QString &id) override;
    void openDialPopup(const QString &typed) override;
    void openProfilePopup() override;
    bool confirmExit() override;
    void quit() override;

    void createPopups();
    PopupHooks popupHooks();
    void restoreSettings();
    void buildInterface();
    // Dialogs, popups and menus wear the theme in force (DialogLook).
    void followTheme();
    ZLabel *createLabel(const char *name, QWidget *parent);
    ZImage *createImage(const QString &name);
    void createListeners();
    void buildSoftKeys(bool withIcons = true);
    // What a repaint of the focused desktop checks, run once the paint is over.
    void afterRepaint();

    ZApplication &m_app;
    RES_ICON_Reader m_iconReader;
    DesktopContext m_context;
    LayoutState m_layout;
    DesktopWidgets m_widgets;
    DesktopLayout m_layoutEngine;
    LockState m_lock;
    KeyLock m_keyLock;

    IconBarState m_iconBar;
    NowPlayingState m_nowPlaying;
    NoticeState m_notices;
    WallpaperState m_wallpaperState;
    ClockState m_clockState;

    Wallpaper m_wallpaper;
    WallChanger m_wallChanger;
    ClockText m_clockText;
    SkinClock m_skinClock;
    ClockHands m_clockHands;
    SystemInfoLines m_systemInfo;
    NowPlaying m_nowPlayingPart;
    IconBar m_iconBarPart;
    Launcher m_launcher;
    std::unique_ptr<SaveFailedNotice> m_saveFailed;
    KeyHandler m_keys;

    PopupState m_popupState;
    QPointer<zCalls> m_callsPopup;
    QPointer<zProfile> m_profilePopup;

    QPointer<ZSoftKey> m_softKeyBar;
    QPointer<ZOptionsMenu> m_optionsMenu;

    QCopChannel *m_hardKeys = nullptr;
    QCopChannel *m_noticeListener = nullptr;
    QCopChannel *m_system = nullptr;
    QCopChannel *m_ownChannel = nullptr;

    // Set when Bluetooth was switched on from here: the next repaint ends the
    // stack's helper process.
    int m_bluetoothStarted = 0;
    // The dialogs' look and the options menu's icons are not on the first
    // frame: their pictures are decoded right after it.
    bool m_afterFirstFrame = false;
    bool m_repaintCheckPending = false;
};

// The one desktop, for the popups that reach it.
extern QPointer<ScreenX> desktopWidget;
