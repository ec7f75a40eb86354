/*
 * Turns messages on the simulator's channel into typed signals. received() picks a branch by name,
 * reads that message's arguments in order and checks the reader before it emits, so no slot gets
 * values from a failed read. The line() that describes a message goes out before its signal, which
 * puts it ahead of any lines the signal's slots cause.
 */
#include "sim/PhoneEvents.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/bus/QCopChannel.h"
#include "sim/Control.h"

PhoneEvents::PhoneEvents(QObject *parent)
    : QObject(parent)
{
    // Parented to this object, so the listening ends when it is destroyed.
    auto *channel = new QCopChannel(Control::SimulatorChannel, this);
    connect(channel, &QCopChannel::received, this, &PhoneEvents::received);
}

void PhoneEvents::received(const QByteArray &message, const QByteArray &data)
{
    const QString heard = QString::fromUtf8(Control::SimulatorChannel) + QStringLiteral(" <- ")
                          + QString::fromUtf8(message);
    const auto quoted = [](const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
    PayloadReader in(data);
    // Returns nothing, which lets a branch report and leave in one statement, "return bad()".
    const auto bad = [&] {
        emit line(QStringLiteral("phone: %1 with arguments it cannot read, ignored")
                      .arg(QString::fromUtf8(message)));
    };
    if (message == Control::IncomingCallMessage) {
        const QString number = in.readString();
        const qint32 ringMs = in.readInt32();
        if (!in.ok())
            return bad();
        emit line(heard + QLatin1Char(' ') + quoted(number) + QStringLiteral(", ") + QString::number(ringMs));
        emit incomingCall(number, ringMs);
    } else if (message == Control::TextMessageMessage) {
        const QString sender = in.readString();
        const QString text = in.readString();
        if (!in.ok())
            return bad();
        emit line(heard + QLatin1Char(' ') + quoted(sender) + QStringLiteral(", ") + quoted(text));
        emit textMessage(sender, text);
    } else if (message == Control::SetClockMessage) {
        const QString text = in.readString();
        // Text that does not fit ClockFormat gives an invalid moment, so the check below covers a
        // failed read and an unusable time together.
        const QDateTime moment = QDateTime::fromString(text, Control::ClockFormat);
        if (!in.ok() || !moment.isValid())
            return bad();
        emit line(heard + QLatin1Char(' ') + quoted(text));
        emit clockSet(moment);
    } else if (message == Control::ClockSpeedMessage) {
        const qint32 speed = in.readInt32();
        // Zero passes as a speed; only a negative one is refused.
        if (!in.ok() || speed < 0)
            return bad();
        emit line(heard + QLatin1Char(' ') + QString::number(speed));
        emit clockSpeed(speed);
    } else if (message == Control::PressKeyMessage) {
        const qint32 key = in.readInt32();
        if (!in.ok())
            return bad();
        // In hex, as phone codes are written elsewhere: 4149 shows as 0x1035. The code is passed
        // on without a check that the phone has such a key.
        emit line(heard + QStringLiteral(" 0x") + QString::number(key, 16));
        emit keyPressed(key);
    } else {
        emit line(heard + QStringLiteral(": not a message of the simulated phone"));
    }
}
