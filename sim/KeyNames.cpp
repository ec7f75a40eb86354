/*
 * Turns what a person types for a key into the pair of codes that KeyScript plays, and a
 * comma-separated script into a list of steps. Names are searched in a fixed order: the key map's
 * host names, the X names, then the phone's own names; a 0x code bypasses all three. validNames()
 * walks the same tables in the same order, so an error message offers the names that resolve()
 * accepts. The tables of this namespace are built at each call, and nothing is kept between calls.
 */
#include "sim/KeyNames.h"

#include "platform/widgets/PhoneKeys.h"

namespace KeyNames {

namespace {

// Enough repeats for anything the desktop treats as held.
constexpr int LongPresses = 8;
// Bounds how long one item can play: 100 separate presses already take 200 ticks in KeyScript, a
// press and a release for each.
constexpr int MaxPresses = 100;

} // namespace

QList<PhoneName> phoneNames()
{
    using namespace PhoneKey;
    return {
        {QStringLiteral("centre"), Center},       {QStringLiteral("center"), Center},
        {QStringLiteral("side"), Side},           {QStringLiteral("left"), Left},
        {QStringLiteral("up"), Up},               {QStringLiteral("right"), Right},
        {QStringLiteral("down"), Down},           {QStringLiteral("volume-up"), VolumeUp},
        {QStringLiteral("volume-down"), VolumeDown}, {QStringLiteral("call"), Call},
        {QStringLiteral("red"), Red},             {QStringLiteral("clear"), Clear},
        {QStringLiteral("music"), Music},         {QStringLiteral("camera"), Camera},
        {QStringLiteral("voice"), Voice},         {QStringLiteral("soft-left"), SoftLeft},
        {QStringLiteral("soft-right"), SoftRight}, {QStringLiteral("back"), Back},
        {QStringLiteral("star"), Star},           {QStringLiteral("hash"), Hash},
    };
}

// Two names may share one Qt key, as "Prior" and "Page_Up" do. "Enter" gives Key_Return but
// "KP_Enter" gives Key_Enter, so the main and the keypad key stay distinct when fromHost() maps
// them.
QList<HostName> xNames()
{
    return {
        {QStringLiteral("Escape"), Qt::Key_Escape},
        {QStringLiteral("Enter"), Qt::Key_Return},
        {QStringLiteral("KP_Enter"), Qt::Key_Enter},
        {QStringLiteral("Prior"), Qt::Key_PageUp},
        {QStringLiteral("Page_Up"), Qt::Key_PageUp},
        {QStringLiteral("Next"), Qt::Key_PageDown},
        {QStringLiteral("Page_Down"), Qt::Key_PageDown},
        {QStringLiteral("XF86AudioRaiseVolume"), Qt::Key_VolumeUp},
        {QStringLiteral("XF86AudioLowerVolume"), Qt::Key_VolumeDown},
        {QStringLiteral("asterisk"), Qt::Key_Asterisk},
        {QStringLiteral("KP_Multiply"), Qt::Key_Asterisk},
        {QStringLiteral("numbersign"), Qt::Key_NumberSign},
        {QStringLiteral("F12"), Qt::Key_F12},
        {QStringLiteral("question"), Qt::Key_Question},
    };
}

QStringList validNames()
{
    QStringList names;
    // Keeps the first spelling: resolve() ignores case, so a later name that differs only in case
    // would offer nothing new.
    const auto add = [&names](const QString &name) {
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    };
    for (const PhoneKey::MapRow &row : PhoneKey::keyMap())
        add(row.hostName);
    for (const HostName &x : xNames())
        add(x.name);
    for (const PhoneName &phone : phoneNames())
        add(phone.name);
    return names;
}

std::optional<Key> resolve(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;

    // "0x1004" gives phone code 4100 and no host key. Zero, a negative value, anything above
    // 0xffff and text that is not hex are refused here and do not fall through to the names.
    if (wanted.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int code = wanted.mid(2).toInt(&ok, 16);
        if (!ok || code <= 0 || code > 0xffff)
            return std::nullopt;
        return Key{code, 0};
    }
    // A row of the map holds both codes already. Being searched first, it wins over an equal name
    // in the later tables.
    for (const PhoneKey::MapRow &row : PhoneKey::keyMap()) {
        if (row.hostName.compare(wanted, Qt::CaseInsensitive) == 0)
            return Key{row.phoneKey, row.hostKey};
    }
    // These rows know only the host key, so the phone code has to come from fromHost().
    for (const HostName &x : xNames()) {
        if (x.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return Key{PhoneKey::fromHost(x.hostKey), x.hostKey};
    }
    for (const PhoneName &phone : phoneNames()) {
        if (phone.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return Key{phone.code, 0};
    }
    return std::nullopt;
}

// The first bad item ends the parse and drops the steps before it, so a script is accepted whole
// or not at all. error is written only on failure and must point to a string.
std::optional<QList<Step>> parseScript(const QString &script, QString *error)
{
    QList<Step> steps;
    // Empty items vanish, so "Up,,Down," gives two steps. An item of blanks survives the split and
    // is then refused as an unknown key.
    const QStringList items = script.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : items) {
        const QString item = raw.trimmed();
        QString keyName = item;
        int presses = 1;
        bool held = false;
        // The key ":" does not exist on the phone, so a colon always starts a count.
        const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
        // Without a colon the index is -1, and with a leading one it is 0; in both cases the whole
        // item is taken as the name, so ":3" is looked up as a key.
        if (colon > 0) {
            keyName = item.left(colon);
            const QString count = item.mid(colon + 1).trimmed();
            // Stays true for "long", which skips toInt(). "5:3" gives key "5" with 3 presses;
            // "5:0", "5:101" and "5:x" are refused.
            bool ok = true;
            held = count.compare(QLatin1String("long"), Qt::CaseInsensitive) == 0;
            presses = held ? LongPresses : count.toInt(&ok);
            if (!ok || presses < 1 || presses > MaxPresses) {
                *error = QStringLiteral("bad press count in \"%1\"").arg(item);
                return std::nullopt;
            }
        }
        const std::optional<Key> key = resolve(keyName);
        if (!key) {
            *error = QStringLiteral("unknown key \"%1\"; the keys are %2, or a phone code "
                                    "such as 0x1004")
                         .arg(keyName, validNames().join(QStringLiteral(", ")));
            return std::nullopt;
        }
        steps.append(Step{*key, item, presses, held});
    }
    // Reached by an empty script or one of commas alone, for which the loop never ran.
    if (steps.isEmpty()) {
        *error = QStringLiteral("no keys in \"%1\"").arg(script);
        return std::nullopt;
    }
    return steps;
}

} // namespace KeyNames
