#pragma once

// platform/application: the phone application object, which joins the widgets to the bus.

#include <QApplication>

#include <functional>

class QCopChannel;
class QKeyEvent;

// The phone application object. Keys reach every widget as phone key codes
// (PhoneKey), and the application listens on its own channel
// "EZX/Application/" + name, where the phone tells it about the slider, the
// theme, the language and asks it to go back to idle:
//
//   "sliderStatusChanged(int)"  data: int32 status (0 open, 1 closed)
//   "askReturnToIdle(int)"      data: int32 reason
//   "signalThemeChange()"
//   "signalLanguageChange()"
//   "raise()"                   brings the main widget to the front
//
// Integers are big-endian 32-bit, as QDataStream writes them.
class ZApplication : public QApplication
{
    Q_OBJECT
public:
    enum Type { GuiClient, GuiServer };

    // An empty name takes QCoreApplication::applicationName(); a given one
    // becomes the application name.
    ZApplication(int &argc, char **argv, Type type = GuiClient,
                 const QString &name = QString());
    ~ZApplication() override;

    Type type() const { return m_type; }

    // "EZX/Application/" + the application name.
    QString getAppChannelName() const;

    // Shows the widget as the application's screen and gives it the keyboard.
    void showMainWidget(QWidget *widget);
    QWidget *mainWidget() const;

    bool notify(QObject *receiver, QEvent *event) override;

    // Sees every key press and release, already in phone codes, before any
    // widget does; returning true takes the key away from the widgets. This is
    // where a phone's own keypad handling (a key lock, keys that are only
    // broadcast) sits. An empty hook removes it.
    using KeyHook = std::function<bool(QKeyEvent *event)>;
    void setKeyHook(KeyHook hook);

    // Receivers (widgets, windows) that are not the phone's, such as a
    // simulator's own controls, get the PC's keys as they are: no phone
    // codes, no hook. Empty: every receiver is the phone's.
    using ReceiverTest = std::function<bool(const QObject *receiver)>;
    void setForeignReceivers(ReceiverTest isForeign);

signals:
    void sliderStatusChanged(int status);
    void askReturnToIdle(int reason);
    void signalThemeChange();
    void signalLanguageChange();

private slots:
    void channelMessage(const QByteArray &message, const QByteArray &data);

private:
    Type m_type;
    QString m_channelName;
    QCopChannel *m_channel = nullptr;
    KeyHook m_keyHook;
    ReceiverTest m_isForeign;
};
