/*
 * Listens on a fixed set of bus channels and turns each message first into a printed line, then,
 * for the few the phone's screen reacts to, into a signal of its own. Payloads are read with a
 * checked reader, so one that cannot be read is still printed but announces nothing.
 */
#include "sim/PhoneSide.h"

#include "menu/ApplicationRegistry.h"
#include "platform/bus/PhoneDataStream.h"
#include "platform/files/PhoneRoot.h"
#include "platform/bus/QCopChannel.h"
#include "settings/SettingsKeys.h"
#include "sim/MessageText.h"

#include <QUuid>

const QList<QByteArray> &PhoneSide::channels()
{
    static const QList<QByteArray> list = {"/hardkey/bc", "UNS/Server", "EZX/System",
                                           "/AM/Launcher"};
    return list;
}

PhoneSide::PhoneSide(QObject *parent)
    : QObject(parent)
{
    for (const QByteArray &name : channels()) {
        auto *channel = new QCopChannel(name, this);
        // The name is captured by value because the handler outlives the loop.
        connect(channel, &QCopChannel::received, this,
                [this, name](const QByteArray &message, const QByteArray &data) {
                    emit line(describe(name, message, data));
                    announce(name, message, data);
                });
    }
}

void PhoneSide::announce(const QByteArray &channel, const QByteArray &message,
                         const QByteArray &data)
{
    if (channel == "EZX/System" && (message == "LCDOn" || message == "LCDOff")) {
        emit displaySwitched(message == "LCDOn");
    } else if (channel == "UNS/Server" && message == "addItem(int,...)") {
        PayloadReader in(data);
        const qint32 kind = in.readInt32();
        // Notices of other kinds are only printed.
        if (in.ok() && (kind == 0 || kind == 3))
            emit noticeAdded(kind == 0 ? QStringLiteral("a missed call") : QStringLiteral("a message"));
    } else if (channel == "/AM/Launcher" && message == "launchApp") {
        PayloadReader in(data);
        const QUuid id = in.readUuid();
        // A readable id that is not in the registry is still announced, with an empty name.
        if (in.ok())
            emit launched(applicationName(id));
    }
}

QString PhoneSide::applicationName(const QUuid &id)
{
    if (id.isNull())
        return QString();
    // The registry is opened anew for each lookup, so a changed file counts at once; a null id
    // never gets this far.
    const ApplicationRegistry registry(PhoneRoot::path(PhonePath::Registry));
    return registry.entry(id.toString(QUuid::WithoutBraces)).name;
}

QString PhoneSide::describe(const QByteArray &channel, const QByteArray &message,
                            const QByteArray &data)
{
    QString text = QString::fromUtf8(channel) + QStringLiteral(" <- ")
                   + MessageText::describe(message, data);
    // Unlike announce(), this goes by the message alone, on whichever channel it came. A known
    // program adds, for example, ': starts "Inbox"' to the line.
    if (message == "launchApp") {
        PayloadReader in(data);
        const QUuid id = in.readUuid();
        if (in.ok()) {
            const QString name = applicationName(id);
            text += name.isEmpty() ? QStringLiteral(": not in /tmp/AMmenu")
                                   : QStringLiteral(": starts \"%1\"").arg(name);
        }
    }
    return text;
}
