#pragma once

#include "sim/PhoneCalls.h"
#include "sim/PhoneKeypad.h"
#include "sim/PhoneTexts.h"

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

// One of the phone's own windows over the desktop (named in a dump by this
// class). It wears the theme as the desktop's popups do: a box is filled with
// the theme's title colour and written in its title text colour (which the
// desktop makes readable on it); a full screen shows the theme's background
// under a veil, with its box on it and a black bar for the keys' hint.
class PhoneOverlay : public QWidget
{
    Q_OBJECT
public:
    enum class Look { Dark, Box, Screen };
    PhoneOverlay(Look look, QWidget *parent = nullptr);

    // Screen: the box on the background, the bar at the bottom (its height).
    void setBox(const QRect &box) { m_box = box; }
    void setBar(int height) { m_bar = height; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    QRect m_box;
    int m_bar = 0;
};

// What the simulated phone itself shows over the desktop: the dark of a
// display that is off, the keylock's prompt, the call screen of a call
// placed or coming in, a text message, a short notice when a program starts,
// and the key help. Each is a frameless top-level window of the phone's
// screen that never takes the keyboard, so the screen's capture composes it
// like a popup; the desktop under it goes on as before.
class PhoneScreen : public QObject
{
    Q_OBJECT
public:
    static constexpr int NoticeMs = 3000;
    static constexpr int MessageMs = 8000;
    static constexpr int PromptMs = PhoneKeypad::PromptMs;

    explicit PhoneScreen(QWidget *desktop, QObject *parent = nullptr);
    ~PhoneScreen() override;

    // Shows what these parts of the simulated phone do: the display switched,
    // notices and programs launched on the bus, calls and programs the
    // desktop asks the phone for, the phone's programs, the keylock.
    void follow(PhoneSide &side, SimulatedPhone &phone, PhonePrograms &programs,
                PhoneKeypad &keypad);

    PhoneCalls &calls() { return m_calls; }

    // The application's key hook: true when the phone's screen took the key.
    // A key lights a dark display (and does nothing else, as on the phone);
    // the key help and a message take the key that closes them; during a
    // call the call screen takes every key (see PhoneCalls).
    bool handleKey(QKeyEvent *event);

public slots:
    void setDisplayOn(bool on);
    // Something the phone shows a person lights a display that is off.
    void lightFor(const QString &what);
    // The keylock's prompt after `matched` keys of its combination; it goes
    // when the keypad unlocks or after PromptMs without a key.
    void showUnlockPrompt(int matched);
    void hideUnlockPrompt();
    void showNotice(const QString &text);
    // A text message: the phone shows it (any key or MessageMs closes it),
    // and tells the desktop of it as a new message notice.
    void showMessage(const QString &sender, const QString &text);
    void showKeyHelp();

signals:
    void line(const QString &text);

private:
    PhoneOverlay *makeWindow(const char *name, const QRect &place, PhoneOverlay::Look look);
    QLabel *makeLabel(QWidget *window, const char *name, const QRect &place, int pixelSize,
                      const QString &text = QString());
    // Keeps a window over its place when the desktop's window moves.
    void moveOver(QWidget *window);
    void present(QWidget *window);
    void showCall(PhoneCalls::Stage stage, const QString &number, const QString &name);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QWidget> m_desktop;
    PhoneCalls m_calls;
    PhoneOverlay *m_dark = nullptr;
    PhoneOverlay *m_prompt = nullptr;
    PhoneTexts m_texts;
    QLabel *m_promptText = nullptr;
    PhoneOverlay *m_call = nullptr;
    QLabel *m_callTitle = nullptr;
    QLabel *m_callName = nullptr;
    QLabel *m_callNumber = nullptr;
    QLabel *m_callHint = nullptr;
    PhoneOverlay *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    PhoneOverlay *m_message = nullptr;
    QLabel *m_messageFrom = nullptr;
    QLabel *m_messageText = nullptr;
    PhoneOverlay *m_help = nullptr;
    QTimer m_promptTimer;
    QTimer m_noticeTimer;
    QTimer m_messageTimer;
    // Keys whose press the screen took: their repeats and release are its too.
    QSet<int> m_taken;
};
