#pragma once

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class PhoneStatusSource;
class PhoneWindows;
class QCopChannel;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

// The simulator's side panel: the simulated phone's state as it changes,
// whoever changes it, the phone's events (the commands of lumoractl, run by
// the same code) and the phone's keys, each given to the phone as its key on
// the PC's keyboard is.
class SimPanel : public QWidget
{
    Q_OBJECT
public:
    SimPanel(PhoneWindows &windows, PhoneStatusSource &status, QWidget *parent = nullptr);

public slots:
    // Reads the phone's state into the panel.
    void showState();
    // The phone's clock as it stands, at its pace.
    void setClock(const QDateTime &now, int speed);

private:
    QWidget *stateBox();
    QWidget *eventsBox();
    QWidget *keysBox();
    QWidget *clockBox();
    QLineEdit *editBox(const QString &name, const QString &text, const QString &tip);
    QToolButton *button(const QString &name, const QString &text);
    QToolButton *toggle(const QString &name, const QString &text,
                        const QStringList &command, const QString &off, const QString &on);
    QToolButton *commandButton(const QString &name, const QString &text, const QStringList &command);
    QToolButton *keyButton(const QString &keyName, const QString &text);
    QSpinBox *levelBox(const QString &name, const char *stateKey, int maximum, int step);
    // A lumoractl command line; what it says goes to the console.
    void run(const QStringList &command);
    void setRockbox(bool running);
    void pressKey(int code, bool press, bool repeat);

    PhoneWindows &m_windows;
    QHash<QString, QLabel *> m_values;
    QHash<QString, QToolButton *> m_toggles;
    QSpinBox *m_signal = nullptr;
    QSpinBox *m_battery = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_text = nullptr;
    QDateTimeEdit *m_clockEdit = nullptr;
    QDateTime m_clockNow;
    int m_clockSpeed = 1;
    QCopChannel *m_system = nullptr;
    QPointer<QCopChannel> m_rockbox;
    bool m_displayOn = true;
    int m_track = -1;
    // A key button held down repeats as a held key on the keyboard does.
    QTimer m_repeat;
    int m_heldKey = 0;
};
