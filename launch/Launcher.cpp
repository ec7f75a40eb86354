/*
 * Turns an id, an Exec string or a registry entry into either a "launchApp" message or an action
 * handed to PhoneServices. launchRegistryEntry picks the way by the entry's type; runExec filters
 * the text and ends in launchById, where the message is sent. No result comes back to the caller.
 */
#include "launch/Launcher.h"

#include "menu/ApplicationRegistry.h"
#include "platform/bus/PhoneDataStream.h"
#include "platform/phone/PhoneServices.h"
#include "platform/bus/ZMsg.h"

#include <QUuid>

const QString Launcher::RecentCallsId = QStringLiteral("{ce59717d-fb23-4b7c-8800-25ce613f4042}");
const QString Launcher::AlarmId = QStringLiteral("{6aff7618-c940-48d9-ad3b-3106d9a884c2}");
const QString Launcher::MediaPlayerId = QStringLiteral("{ba63e2ca-089c-4a95-8e13-81522eed47a0}");
const QString Launcher::CameraAction = QStringLiteral("TakingPhoto");

namespace {
constexpr int ActionType = 4;
}

Launcher::Launcher(PhoneServices &phone)
    : m_phone(phone)
{
}

bool Launcher::isLaunchable(const QString &exec)
{
    return exec.contains(QLatin1Char('}'));
}

QString Launcher::registryId(const QString &exec)
{
    // The first character goes whatever it is: "{ab}" gives "ab", and a text without "}" loses
    // only that character.
    QString id = exec.mid(1);
    const qsizetype brace = id.lastIndexOf(QLatin1Char('}'));
    if (brace >= 0)
        id.remove(brace, 1);
    return id;
}

void Launcher::launchById(const QString &id)
{
    ZMsg msg("/AM/Launcher", "launchApp", false);
    // A text that is no id becomes the null id, sent all the same.
    PhoneData::writeUuid(msg, QUuid(id));
    msg.send();
}

void Launcher::runExec(const QString &exec)
{
    if (exec.isEmpty() || !isLaunchable(exec))
        return;
    launchById(exec);
}

void Launcher::launchRegistryEntry(const QString &exec)
{
    if (exec.isEmpty())
        return;
    const ApplicationRegistry registry;
    const QString id = registryId(exec);
    if (registry.typeNumber(id) == ActionType) {
        // A type 4 entry without an Action key passes an empty text on.
        invokeAction(registry.entry(id).actionOr(QString()));
        return;
    }
    runExec(exec);
}

void Launcher::invokeAction(const QString &action)
{
    m_phone.invokeAction(action);
}
