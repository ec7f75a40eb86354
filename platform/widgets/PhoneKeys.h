#pragma once

#include <QList>
#include <QString>
#include <Qt>

class QKeyEvent;

// The phone's key codes. They are the key values of the phone's Qt (the 2.3
// series): special keys live at 0x1000 + n where Qt 6 has 0x01000000 + n,
// printable keys are their Latin-1 code in both.
namespace PhoneKey {

constexpr int Center = 0x1004;      // centre (select) key
constexpr int Side = 0x1005;        // side key
constexpr int Left = 0x1012;
constexpr int Up = 0x1013;
constexpr int Right = 0x1014;
constexpr int Down = 0x1015;
constexpr int VolumeUp = 0x1016;
constexpr int VolumeDown = 0x1017;
constexpr int Call = 0x1030;        // green key
constexpr int Red = 0x1031;         // red key: closes popups and dialogs
constexpr int Clear = 0x1032;       // clear/exit key: deletes; a long press asks to exit
constexpr int Music = 0x1033;
constexpr int Camera = 0x1034;
constexpr int Voice = 0x1035;       // reported on the hardware-key broadcast
constexpr int SoftLeft = 0x1038;    // left soft key
constexpr int SoftRight = 0x103A;   // right soft key
constexpr int Back = 0x1046;        // back key: closes popups and dialogs
constexpr int Star = 0x2A;
constexpr int Hash = 0x23;
constexpr int Digit0 = 0x30;
constexpr int Digit9 = 0x39;
constexpr int Unknown = 0xffff;

// True for "0".."9", "*" and "#".
constexpr bool isDialKey(int code)
{
    return (code >= Digit0 && code <= Digit9) || code == Star || code == Hash;
}

// One row of the key map: which host key gives which phone key.
struct MapRow
{
    int hostKey;       // Qt 6 key
    QString hostName;  // as a person reads it on the keyboard ("Return", "F1")
    int phoneKey;
    QString meaning;
};

// The host keys that stand for phone keys a PC lacks, and the ones whose
// meaning a person needs to know. Other keys follow fromHost()'s rule.
QList<MapRow> keyMap();

// The phone code of a Qt 6 key: the key map first; then Qt 6 special keys of
// the range the phone knows are moved to the phone's numbering; any other
// special key is Unknown; printable keys stay as they are. Phone codes map to
// themselves, so translating twice changes nothing.
int fromHost(int qtKey);

// Modifiers as the phone reports them: it has no keypad, so the keypad flag goes.
Qt::KeyboardModifiers modifiersFromHost(Qt::KeyboardModifiers modifiers);

// Hex text of a code, "0x1004".
QString codeText(int code);

} // namespace PhoneKey
