#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The simulated phone's calls: one the desktop places (dialled until the red
// key), and one that comes in: it rings with the caller's number and, from
// the phone book, name; the call key answers it, the red key refuses it, and
// left ringing it is missed, which the phone tells the desktop as a missed
// call notice (as `lumoractl missed-call` does). While a call is under way
// the phone is in a call (InCall) and its call screen takes every key.
class PhoneCalls : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultRingMs = 20000;

    enum class Stage { None, Dialling, Ringing, Talking };

    explicit PhoneCalls(QObject *parent = nullptr);

    Stage stage() const { return m_stage; }
    QString number() const { return m_number; }

    // A phone key while a call is under way: true when the call took it
    // (it takes them all).
    bool handleKey(int phoneKey);

public slots:
    void placeCall(const QString &number);
    // ringMs: how long it rings before it is missed.
    void incomingCall(const QString &number, int ringMs = DefaultRingMs);

signals:
    void line(const QString &text);
    // What the call screen shows now; Stage::None: nothing.
    void stageChanged(PhoneCalls::Stage stage, const QString &number, const QString &name);

private:
    void answer();
    void end(const QString &how);
    void missed();
    void noteMissedCall();
    void setStage(Stage stage);

    Stage m_stage = Stage::None;
    QString m_number;
    QTimer m_ring;
};
