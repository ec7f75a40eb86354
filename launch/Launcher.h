#pragma once

#include <QString>

class PhoneServices;

// Starts other applications. Every launch of the desktop is one of these:
// by application id on the launcher channel, by an Exec string, by a registry
// entry (an icon of the bar), or by an action text.
class Launcher
{
public:
    // The applications the desktop starts by fixed id.
    static const QString RecentCallsId;
    static const QString AlarmId;
    static const QString MediaPlayerId;
    static const QString CameraAction;

    explicit Launcher(PhoneServices &phone);

    // Whether a stored Exec string is launched at all: it is when it holds a
    // "}" anywhere. Not a check of the id's shape.
    static bool isLaunchable(const QString &exec);

    // Group name of an Exec string: without its first character and without
    // its last "}" ("{id}" -> "id").
    static QString registryId(const QString &exec);

    // "launchApp" with the id as 16 bytes on "/AM/Launcher"; braces are fine.
    void launchById(const QString &id);
    // Nothing for "" or a text without "}"; otherwise launched by id.
    void runExec(const QString &exec);
    // An icon's Exec string: an entry of type 4 runs its action, anything
    // else (also a missing registry or entry) runs the Exec string.
    void launchRegistryEntry(const QString &exec);
    void invokeAction(const QString &action);

private:
    PhoneServices &m_phone;
};
