/*
 * Builds the key help in two forms from PhoneKey::keyMap() and tells which key codes open it. One
 * form is padded text with a line for each map row, the other merges rows that share a meaning.
 * Both append F12, ?, Ctrl+S and zoom by hand, so a change to those keys must be made in both.
 */
#include "sim/KeyHelp.h"

#include "platform/widgets/PhoneKeys.h"
#include "sim/HeldKeys.h"
#include "sim/PhoneKeypad.h"

#include <algorithm>
#include <iterator>

namespace KeyHelp {

namespace {

// Compared with phone codes, so F12 goes through fromHost first.
const int HelpKeys[] = {PhoneKey::fromHost(Qt::Key_F12), Qt::Key_Question};

} // namespace

bool opensHelp(int phoneCode)
{
    return std::find(std::begin(HelpKeys), std::end(HelpKeys), phoneCode) != std::end(HelpKeys);
}

QStringList lines()
{
    QStringList out{QStringLiteral("Keys (host key, phone key, meaning):")};
    for (const PhoneKey::MapRow &row : PhoneKey::keyMap()) {
        // A name longer than its padding is not cut; it pushes the rest of its row right.
        out << QStringLiteral("  %1 %2 %3").arg(row.hostName.leftJustified(15),
                                                PhoneKey::codeText(row.phoneKey).leftJustified(7),
                                                row.meaning);
    }
    // The repeat times come from HeldKeys, so this text follows its constants.
    out << QStringLiteral("  F12 or ?        shows these keys on the phone's screen; any key closes them")
        << QStringLiteral("  Ctrl+S          saves the phone's screen as a numbered PNG in the current folder")
        << QStringLiteral("  Ctrl + / Ctrl - zoom the window's screen in and out")
        << QStringLiteral("  The voice key reaches the desktop only as keyMsg(int,int) on /hardkey/bc.")
        << QStringLiteral("  While the phone's keypad is locked, keys go to its keylock program:")
                   + QStringLiteral(" %1 unlocks it.").arg(PhoneKeypad::unlockText())
        << QStringLiteral("  A held key repeats after %1 ms, every %2 ms, whatever the keyboard's "
                          "own repeat does; a key lights a display that is off.")
               .arg(HeldKeys::RepeatDelayMs)
               .arg(HeldKeys::RepeatIntervalMs);
    return out;
}

QList<Group> groups()
{
    QList<Group> out;
    for (const PhoneKey::MapRow &row : PhoneKey::keyMap()) {
        // Dial keys lose their own meanings here, which puts them in one group.
        const QString meaning =
            PhoneKey::isDialKey(row.phoneKey) ? QStringLiteral("dial") : row.meaning;
        // Searching the list keeps groups in the map's order of first appearance.
        auto same = std::find_if(out.begin(), out.end(),
                                 [&meaning](const Group &g) { return g.meaning == meaning; });
        // Dial names "1" and "2" join as "1 2", others as "A, B".
        if (same == out.end())
            out.append({row.hostName, meaning});
        else
            same->keys += (PhoneKey::isDialKey(row.phoneKey) ? QStringLiteral(" ") : QStringLiteral(", "))
                          + row.hostName;
    }
    out.append({QStringLiteral("F12, ?"), QStringLiteral("these keys")});
    out.append({QStringLiteral("Ctrl+S"), QStringLiteral("save a picture")});
    out.append({QStringLiteral("Ctrl +, Ctrl -"), QStringLiteral("zoom")});
    return out;
}

} // namespace KeyHelp
