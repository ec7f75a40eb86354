#pragma once

#include "sim/KeyNames.h"

#include <QObject>
#include <QTimer>

class QWidget;

// Plays a key script on the application: each key is pressed (and, for a held
// key, repeated) and released with the event loop running between the events,
// so popups and dialogs that a key opens are up before the next key arrives.
// Events are posted, never sent: a key that opens a modal dialog runs the
// dialog's loop, and the script goes on inside it.
class KeyScript : public QObject
{
    Q_OBJECT
public:
    KeyScript(const QList<KeyNames::Step> &steps, QWidget *fallbackTarget, int intervalMs,
              QObject *parent = nullptr);

    void start();

    // Who gets a key now: an open popup, else a modal window, else the
    // focused widget, else the fallback (the desktop).
    static QWidget *keyTarget(QWidget *fallback);

signals:
    void pressed(const QString &text);
    void finished();

private:
    void next();
    void post(bool press, bool repeat);

    QList<KeyNames::Step> m_steps;
    QWidget *m_fallback;
    QTimer m_timer;
    int m_step = 0;
    int m_pressesDone = 0;
    bool m_down = false; // the current key is pressed, not yet released
};
