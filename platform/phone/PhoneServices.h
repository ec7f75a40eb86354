#pragma once

// platform/phone: the phone's services, the simulated phone, theme icons, shell and clock.

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

// The phone's own services, as the desktop calls them. Each call stands for a
// short-lived platform object or a plain C call; only the keypad lock calls back.
class PhoneServices
{
public:
    // Element of the theme whose value is the wallpaper's path.
    static constexpr int ThemeWallpaper = 10;

    virtual ~PhoneServices() = default;

    // Application manager: run a named action ("TakingPhoto", registry actions),
    // show the phone's own main menu.
    virtual void invokeAction(const QString &action) = 0;
    virtual void showMainMenu() = 0;

    // Message editor, opened empty.
    virtual void composeMessage() = 0;

    // Setup utility.
    virtual int isAirplaneModeOn() = 0;
    virtual void setAirplaneMode(bool on) = 0;
    virtual int alertStyle() = 0;
    virtual void setActiveAlertStyle(int style) = 0;

    // Theme setup: a text that changes when the theme's element changes.
    virtual QString themeValue(int element) = 0;
    // The phone's theme program (the person picks a theme there); returns when it ends.
    virtual void runThemeSetup() = 0;

    // Utility queries: 1 = keypad locked; non-zero during a call; 0 = slider open, 1 = closed.
    virtual int keypadLockStatus() = 0;
    virtual int phoneInCall() = 0;
    virtual int sliderStatus() = 0;

    // Keyboard lock client (connect, lock or unlock, disconnect).
    virtual void lockKeyboard() = 0;
    virtual void unlockKeyboard() = 0;
    // The keypad-lock service's notice: `changed` gets the new keypadLockStatus()
    // whenever the keypad is locked or unlocked, by whatever program, for as
    // long as `receiver` lives.
    virtual void watchKeypadLock(QObject *receiver, std::function<void(int)> changed) = 0;

    // Media player client.
    virtual void mediaPause() = 0;
    virtual void mediaNext() = 0;
    virtual void mediaPrevious() = 0;

    // Bluetooth power.
    virtual void bluetoothPowerOn() = 0;
    virtual void bluetoothPowerOff() = 0;

    // Voice call to a Latin-1 number.
    virtual void makeCall(const QByteArray &number) = 0;

    // Telephony queries, bracketed by client init and fini. imei() returns 0 on
    // success and fills the text; a failed query leaves it empty.
    virtual int imei(QByteArray &imei) = 0;
    virtual QByteArray basebandVersion() = 0;
};
