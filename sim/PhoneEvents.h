#pragma once

#include <QDateTime>
#include <QObject>

// What lumoractl asks of the simulated phone itself, beyond the platform's
// own messages: on Control::SimulatorChannel, a call coming in, a text
// message, the phone's clock, a key of its keypad.
class PhoneEvents : public QObject
{
    Q_OBJECT
public:
    explicit PhoneEvents(QObject *parent = nullptr);

signals:
    void line(const QString &text);
    void incomingCall(const QString &number, int ringMs);
    void textMessage(const QString &sender, const QString &text);
    void clockSet(const QDateTime &moment);
    void clockSpeed(int speed);
    // A phone key pressed and let go, as a button of the panel does.
    void keyPressed(int phoneKey);

private:
    void received(const QByteArray &message, const QByteArray &data);
};
