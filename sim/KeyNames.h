#pragma once

#include <QList>
#include <QString>

#include <optional>

// Names a person types for the phone's keys: the host keys of the key map
// ("Return", "F6", "PgUp", "*"), the X server's names of those keys ("Escape",
// "Prior", "KP_Enter", "asterisk"), the phone's own key names ("centre",
// "voice", "soft-left") or a hex phone code ("0x1004").
namespace KeyNames {

struct Key
{
    int phoneCode = 0;
    // The host key that gives it, 0 when named by phone name or code.
    int hostKey = 0;
};

// Case-insensitive; nothing for an unknown name.
std::optional<Key> resolve(const QString &name);

// The phone's key names with their codes, in the order help lists them.
struct PhoneName
{
    QString name;
    int code;
};
QList<PhoneName> phoneNames();

// The X server's names (keysyms) of the host keys, with the Qt key each is.
struct HostName
{
    QString name;
    int hostKey;
};
QList<HostName> xNames();

// Every name resolve() knows, for a person who typed a wrong one.
QStringList validNames();

// One step of a key script: a key pressed `presses` times (the first press
// and the repeats of a held key) and released once.
struct Step
{
    Key key;
    QString text;   // as written in the script
    int presses = 1;
    bool held = false; // one press repeated, then one release; else each press released
};

// "Return,Down,0x1032:long,5:3": comma-separated keys, each optionally
// followed by ":long" (held for eight presses) or ":N" (pressed N times, 1..100).
// On an unknown key or a bad count returns nothing and names it in *error
// (with the valid names for an unknown key).
std::optional<QList<Step>> parseScript(const QString &script, QString *error);

} // namespace KeyNames
