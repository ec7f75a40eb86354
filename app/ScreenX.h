#pragma once

#include "app/DesktopContext.h"
#include "app/DesktopLayout.h"
#include "app/DesktopWidgets.h"
#include "app/LayoutState.h"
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
#include "input/KeyLock.h"
#include "input/NoticeState.h"
#include "launch/Launcher.h"
#include "platform/RES_ICON_Reader.h"
#include "platform/ZKbMainWidget.h"

#include <QPointer>

class QCopChannel;
class ZApplication;
class ZOptionsMenu;
class ZSoftKey;

// The desktop: one full-screen window whose slots are the desktop's behaviour.
// Each slot hands its work to the part that owns it; ScreenX only builds the
// widgets, owns the shared state and connects the parts.
class ScreenX : public ZKbMainWidget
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

    // The QCop listeners that exist (only those whose channel was registered at start-up).
    QCopChannel *hardKeyListener() const { return m_hardKeys; }
    QCopChannel *noticeListener() const { return m_noticeListener; }
    QCopChannel *systemListener() const { return m_system; }
    QCopChannel *ownChannelListener() const { return m_ownChannel; }

    // Depth of the nested idle loop run by Salir/chLanguage (0 or 1).
    int idleLoopDepth() const { return m_idleLoopDepth; }

public slots:
    void LeerDatos();
    void CheckPositions();
    void ScreenOptions();
    void Salir();
    void chLanguage();

    void RecargarMenu();
    void CheckAvion();
    void CheckBT();
    void ModoAvion();
    void Bluetooth();
    void CamButton();
    void CreateSMS();

    void CargarProgramas();
    void RecargarIconos();
    void timerTick();
    void Izquierda();
    void Derecha();
    void getTrackInfo();
    void getAlbumArt();
    void MDstatus(const QByteArray &message, const QByteArray &data);
    void Alarm();

    void Recargar();
    void Walltimertick();
    void ShowClock();
    void readWallClock();
    void AnalogClock();
    void SystemInfo();

    void bloquear();
    void DesbloquearAhora();
    void Slider();
    void Clocktick();

private:
    void restoreSettings();
    void buildInterface();
    ZLabel *createLabel(const char *name, QWidget *parent);
    ZImage *createImage(const QString &name);
    void createListeners();
    void buildSoftKeys();
    void runIdleLoop();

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

    QPointer<ZSoftKey> m_softKeyBar;
    QPointer<ZOptionsMenu> m_optionsMenu;

    QCopChannel *m_hardKeys = nullptr;
    QCopChannel *m_noticeListener = nullptr;
    QCopChannel *m_system = nullptr;
    QCopChannel *m_ownChannel = nullptr;

    int m_idleLoopDepth = 0;
    // Set when Bluetooth was switched on from here: the next repaint ends the
    // stack's helper process.
    int m_bluetoothStarted = 0;
};

// The one desktop, for the popups that reach it.
extern QPointer<ScreenX> desktopWidget;
