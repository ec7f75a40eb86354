#include "sim/PhoneEvents.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/bus/QCopChannel.h"
#include "sim/Control.h"
#include "sim/MessageText.h"

PhoneEvents::PhoneEvents(QObject *parent)
    : QObject(parent)
{
    auto *channel = new QCopChannel(Control::SimulatorChannel, this);
    connect(channel, &QCopChannel::received, this, &PhoneEvents::received);
}

void PhoneEvents::received(const QByteArray &message, const QByteArray &data)
{
    emit line(QString::fromUtf8(Control::SimulatorChannel) + QStringLiteral(" <- ")
              + MessageText::describe(message, data));
    PayloadReader in(data);
    const auto bad = [&] {
        emit line(QStringLiteral("phone: %1 with arguments it cannot read, ignored")
                      .arg(QString::fromUtf8(message)));
    };
    if (message == Control::IncomingCallMessage) {
        const QString number = in.readString();
        const qint32 ringMs = in.readInt32();
        if (!in.ok())
            return bad();
        emit incomingCall(number, ringMs);
    } else if (message == Control::TextMessageMessage) {
        const QString sender = in.readString();
        const QString text = in.readString();
        if (!in.ok())
            return bad();
        emit textMessage(sender, text);
    } else if (message == Control::SetClockMessage) {
        const QDateTime moment = QDateTime::fromString(in.readString(), Control::ClockFormat);
        if (!in.ok() || !moment.isValid())
            return bad();
        emit clockSet(moment);
    } else if (message == Control::ClockSpeedMessage) {
        const qint32 speed = in.readInt32();
        if (!in.ok() || speed < 0)
            return bad();
        emit clockSpeed(speed);
    } else if (message == Control::PressKeyMessage) {
        const qint32 key = in.readInt32();
        if (!in.ok())
            return bad();
        emit keyPressed(key);
    }
}
