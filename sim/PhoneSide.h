#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QCopChannel;

// The phone's side of the bus: listens on the platform's channels (so the
// desktop, built afterwards, finds them registered and attaches its own
// listeners) and prints every message they carry. A "launchApp" also names
// the application the launcher would start, and what the phone's screen
// shows of them is announced.
class PhoneSide : public QObject
{
    Q_OBJECT
public:
    static const QList<QByteArray> &channels();

    explicit PhoneSide(QObject *parent = nullptr);

    // The registry name of an application id, from the phone's /tmp/AMmenu;
    // empty when the id is not there.
    static QString applicationName(const QUuid &id);

    // The line printed for a message on a channel.
    static QString describe(const QByteArray &channel, const QByteArray &message,
                            const QByteArray &data);

signals:
    void line(const QString &text);
    // "LCDOn" / "LCDOff" went over "EZX/System".
    void displaySwitched(bool on);
    // The launcher was asked to start a program: its registry name, or "" for
    // an id the phone does not know.
    void launched(const QString &name);
    // A notice of the phone's notification server came: "a missed call", "a message".
    void noticeAdded(const QString &what);

private:
    void announce(const QByteArray &channel, const QByteArray &message, const QByteArray &data);
};
