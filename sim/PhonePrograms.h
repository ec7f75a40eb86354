#pragma once

#include "platform/phone/ShellRunner.h"

#include <QByteArray>
#include <QObject>

// The phone's programs as the simulator plays them. Every command line the
// desktop hands to the phone's shell is printed; the ones the desktop is known
// to run are played on the simulated phone (its state file, its files under the
// phone root, its bus), and nothing is ever run on the host.
class PhonePrograms : public QObject, public ShellRunner
{
    Q_OBJECT
public:
    // What the simulated "ps" reports for the phone application.
    static constexpr int PhoneApplicationPid = 412;

    // desktopChannel: where the theme program announces a new theme.
    explicit PhonePrograms(const QByteArray &desktopChannel, QObject *parent = nullptr);

    // 0 for a command that was played, 127 (the shell's "not found") for any
    // other text, which is only printed.
    int run(const QString &command) override;

public slots:
    // The phone's theme program has ended (SimulatedPhone::themeSetupDone):
    // like the phone's own, it tells the desktop about a new theme.
    void themeSetupDone(const QString &theme, const QString &error);

signals:
    void line(const QString &text);
    // Something the phone's status bar shows may have changed.
    void phoneChanged();
    // A program that shows itself ran: a short text for the phone's screen.
    void notice(const QString &text);
    // One of the phone's programs started, by its name ("Inbox").
    void started(const QString &program);

private:
    void say(const QString &text);
    void toggleFlash();
    void lockKeypad();
    void killAll(const QString &process);
    void writePidFile(bool header);
    void remove(const QString &phonePath);

    QByteArray m_desktopChannel;
};
