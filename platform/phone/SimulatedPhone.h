#pragma once

#include "platform/phone/PhoneServices.h"

#include <QObject>
#include <QStringList>

class KeypadLockWatch;

// A phone for the PC: its state lives in a small settings file under the phone
// root, so the desktop and the control command (another process) share it, and
// every call the desktop makes is recorded and announced.
class SimulatedPhone : public QObject, public PhoneServices
{
    Q_OBJECT
public:
    // Keys of the state file, group "Phone".
    struct State
    {
        static const char *const Slider;        // 0 open, 1 closed
        static const char *const KeypadLock;    // 0/1
        static const char *const InCall;        // 0/1
        static const char *const Airplane;      // 0/1
        static const char *const AlertStyle;    // platform alert style number
        static const char *const Imei;          // "" = query fails
        static const char *const Baseband;      // baseband version text
        static const char *const ThemeWallpaper; // theme element 10
        static const char *const Flash;         // 0/1, the camera's flash lamp
        static const char *const Signal;        // 0..5 bars
        static const char *const Battery;       // 0..100 percent
        static const char *const Charging;      // 0/1, the charger is in
        static const char *const MemFree;       // kB free (and cached); unset: moving
        static const char *const CpuSpeed;      // MHz; unset: moving
    };

    explicit SimulatedPhone(QObject *parent = nullptr);

    // The state file (under the phone root).
    static QString stateFile();

    // Read and change the state (the control command uses these too).
    static QString state(const char *key, const QString &defaultValue = QString());
    static int stateNumber(const char *key, int defaultValue = 0);
    static void setState(const char *key, const QString &value);

    // The theme program's work: the next theme folder under ThemeFolder (by
    // name, wrapping) becomes the current theme, its wallpaper.png (when it
    // has one) the theme's wallpaper. The new theme's phone path; empty, with
    // the reason in *error, when there is none or the choice cannot be stored.
    static const QString ThemeFolder;
    static QString switchTheme(QString *error = nullptr);

    // Every call so far, one text each, e.g. makeCall("5551234", 0).
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    void invokeAction(const QString &action) override;
    void showMainMenu() override;
    void composeMessage() override;
    int isAirplaneModeOn() override;
    void setAirplaneMode(bool on) override;
    int alertStyle() override;
    void setActiveAlertStyle(int style) override;
    QString themeValue(int element) override;
    // Plays the person's choice in the theme program (switchTheme()), then
    // says how it went (themeSetupDone).
    void runThemeSetup() override;
    int keypadLockStatus() override;
    int phoneInCall() override;
    int sliderStatus() override;
    void lockKeyboard() override;
    void unlockKeyboard() override;
    void watchKeypadLock(QObject *receiver, std::function<void(int)> changed) override;
    void mediaPause() override;
    void mediaNext() override;
    void mediaPrevious() override;
    void bluetoothPowerOn() override;
    void bluetoothPowerOff() override;
    void makeCall(const QByteArray &number) override;
    int imei(QByteArray &imei) override;
    QByteArray basebandVersion() override;

signals:
    void called(const QString &call);
    // What the phone starts for the desktop: a voice call to a number, or a
    // program (an action's name, the message editor, the main menu).
    void callPlaced(const QString &number);
    void started(const QString &program);
    // The theme program has ended: the new theme, or "" and why not.
    void themeSetupDone(const QString &theme, const QString &error);

private:
    void record(const QString &call);

    QStringList m_calls;
    KeypadLockWatch *m_keypadLock = nullptr;
};
