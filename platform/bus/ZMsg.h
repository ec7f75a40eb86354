#pragma once

#include <QByteArray>
#include <QDataStream>

// One QCop message: write its arguments with operator<<, then send().
// For "EZX/Application/<name>" channels whose application is not running the
// message is appended to the queue file "/tmp/qcop-msg-<name>" instead, for the
// application to read when it starts. A channel containing a 0 byte is refused:
// the message is neither queued nor sent.
class ZMsg : public QDataStream
{
public:
    ZMsg(const QByteArray &channel, const QByteArray &message, bool local = false);
    // QDataStream's own destructor is not virtual in Qt 6: delete a ZMsg as a ZMsg.
    virtual ~ZMsg();

    ZMsg(const ZMsg &) = delete;
    ZMsg &operator=(const ZMsg &) = delete;

    void send();

    // What send() did with the message: refused, sent on the bus, appended to
    // the queue file, or dropped because a reader held the queue file's lock.
    enum class Outcome { NotSent, Sent, Queued, Dropped };
    Outcome outcome() const;

private:
    struct Private;
    Private *d;
};
