#pragma once

#include "sim/PhoneKeypad.h"
#include "sim/PhoneTexts.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QWidget>

class PhonePrograms;
class PhoneSide;
class QKeyEvent;
class QLabel;
class SimulatedPhone;

// One of the phone's own windows over the desktop (named in a dump by this class).
class PhoneOverlay : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// What the simulated phone itself shows over the desktop: the dark of a
// display that is off, the keylock's prompt, the call screen of a placed
// call, a short notice when a program starts, and the key help. Each is a
// frameless top-level window of the phone's screen that never takes the
// keyboard, so the screen's capture composes it like a popup; the desktop
// under it goes on as before.
class PhoneScreen : public QObject
{
    Q_OBJECT
public:
    static constexpr int NoticeMs = 3000;
    static constexpr int PromptMs = PhoneKeypad::PromptMs;
    // The phone's boxes (prompt, notice, key help) and its call screen.
    static constexpr QRgb BoxColour = 0x202020;
    static constexpr QRgb CallColour = 0x103050;

    explicit PhoneScreen(QWidget *desktop, QObject *parent = nullptr);
    ~PhoneScreen() override;

    // Shows what these parts of the simulated phone do: the display switched
    // and programs launched on the bus, calls and programs the desktop asks
    // the phone for, the phone's programs, the keylock.
    void follow(PhoneSide &side, SimulatedPhone &phone, PhonePrograms &programs,
                PhoneKeypad &keypad);

    // The application's key hook: true when the phone's screen took the key.
    // A key lights a dark display (and does nothing else, as on the phone);
    // the key help takes the key that closes it; during a call the call
    // screen takes every key, and the red key ends the call.
    bool handleKey(QKeyEvent *event);

public slots:
    void setDisplayOn(bool on);
    // The keylock's prompt after `matched` keys of its combination; it goes
    // when the keypad unlocks or after PromptMs without a key.
    void showUnlockPrompt(int matched);
    void hideUnlockPrompt();
    void placeCall(const QString &number);
    void showNotice(const QString &text);
    void showKeyHelp();

signals:
    void line(const QString &text);

private:
    QWidget *makeWindow(const char *name, const QRect &place, const QColor &background);
    QLabel *makeLabel(QWidget *window, const char *name, const QRect &place, int pixelSize,
                      const QString &text = QString());
    // Keeps a window over its place when the desktop's window moves.
    void moveOver(QWidget *window);
    void present(QWidget *window);
    void endCall();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QWidget> m_desktop;
    QWidget *m_dark = nullptr;
    QWidget *m_prompt = nullptr;
    PhoneTexts m_texts;
    QLabel *m_promptText = nullptr;
    QWidget *m_call = nullptr;
    QLabel *m_callNumber = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    QWidget *m_help = nullptr;
    QTimer m_promptTimer;
    QTimer m_noticeTimer;
    // Keys whose press the screen took: their repeats and release are its too.
    QSet<int> m_taken;
};
