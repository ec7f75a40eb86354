#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>

class QKeyEvent;

// The simulated phone's keypad, between the keys and the desktop:
// - the voice key is never a key event; the phone reports it only as
//   "keyMsg(int,int)" (key 0x1035, 1 on press, 0 on release) on "/hardkey/bc";
// - while the phone's keypad is locked, every key goes to the phone's keylock
//   program, which unlocks on the combination unlockText() names and then
//   reports the keypad unlocked, as the phone's keypad-lock service does.
class PhoneKeypad : public QObject
{
    Q_OBJECT
public:
    explicit PhoneKeypad(QObject *parent = nullptr);

    // The keys that unlock the keypad, in order, and how a person reads them.
    static QList<int> unlockCombination();
    static QString unlockText();
    // What the keylock's prompt says when `matched` keys of the combination
    // have been pressed: "Unlock", then "Press *".
    static QString promptText(int matched);

    // How long a half-typed combination, and the prompt that shows it, last.
    static constexpr int PromptMs = 5000;

    // The application's key hook: true when the phone took the key.
    bool handle(QKeyEvent *event);

signals:
    void line(const QString &text);
    // A key reached the keylock: it shows its prompt (promptText(matched)).
    void prompted(int matched);
    // The keylock program ended: the keypad reads unlocked and the screen
    // under the keylock is shown again.
    void unlocked();

private:
    bool handleLocked(QKeyEvent *event);

    int m_matched = 0;
    QElapsedTimer m_lastKey; // of the combination typed so far
    bool m_hinted = false;
    // Keys pressed while locked: their releases are the keylock's too.
    QSet<int> m_held;
};
