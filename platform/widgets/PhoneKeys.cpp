/*
 * Translates Qt 6 key codes into the phone's codes. The table of named keys is built once, on
 * first use, and a hash made from it answers the lookups; keys outside the table go through an
 * arithmetic rule. The same table is what keyMap() hands out, so a row added to it changes both
 * the translation and the list.
 */
#include "platform/widgets/PhoneKeys.h"

#include <QHash>

namespace PhoneKey {

namespace {

// Qt 6 puts its special keys at 0x01000000 + n; the phone's Qt used 0x1000 + n
// for the same n, up to the last key it defined.
constexpr int HostSpecialBase = 0x01000000;
constexpr int PhoneSpecialBase = 0x1000;
// Offsets 0 to 0xff are moved, so the highest code the rule gives is 0x10ff.
constexpr int LastPhoneSpecialOffset = 0xff;

QList<MapRow> buildMap()
{
    // Several host keys may give one phone key, as Return and Enter do, but a host key should have
    // one row: the hash keeps only the last row of a repeated one.
    QList<MapRow> rows = {
        {Qt::Key_Return, QStringLiteral("Return"), Center, QStringLiteral("centre key")},
        {Qt::Key_Enter, QStringLiteral("Enter (keypad)"), Center, QStringLiteral("centre key")},
        {Qt::Key_Left, QStringLiteral("Left"), Left, QStringLiteral("arrow left")},
        {Qt::Key_Up, QStringLiteral("Up"), Up, QStringLiteral("arrow up")},
        {Qt::Key_Right, QStringLiteral("Right"), Right, QStringLiteral("arrow right")},
        {Qt::Key_Down, QStringLiteral("Down"), Down, QStringLiteral("arrow down")},
        {Qt::Key_F9, QStringLiteral("F9"), SoftLeft, QStringLiteral("left soft key")},
        {Qt::Key_F10, QStringLiteral("F10"), SoftRight, QStringLiteral("right soft key")},
        {Qt::Key_F1, QStringLiteral("F1"), Call, QStringLiteral("call key")},
        {Qt::Key_Escape, QStringLiteral("Esc"), Red, QStringLiteral("red key")},
        {Qt::Key_Backspace, QStringLiteral("Backspace"), Clear,
         QStringLiteral("clear/exit key (hold to exit)")},
        {Qt::Key_Delete, QStringLiteral("Delete"), Back, QStringLiteral("back key")},
        {Qt::Key_F7, QStringLiteral("F7"), Side, QStringLiteral("side key")},
        {Qt::Key_F4, QStringLiteral("F4"), Music, QStringLiteral("music key")},
        {Qt::Key_F5, QStringLiteral("F5"), Camera, QStringLiteral("camera key (hold for the flash)")},
        {Qt::Key_F6, QStringLiteral("F6"), Voice, QStringLiteral("voice key")},
        {Qt::Key_PageUp, QStringLiteral("PgUp"), VolumeUp, QStringLiteral("volume up")},
        {Qt::Key_PageDown, QStringLiteral("PgDn"), VolumeDown, QStringLiteral("volume down")},
        {Qt::Key_VolumeUp, QStringLiteral("Volume up"), VolumeUp, QStringLiteral("volume up")},
        {Qt::Key_VolumeDown, QStringLiteral("Volume down"), VolumeDown, QStringLiteral("volume down")},
        {Qt::Key_Call, QStringLiteral("Call"), Call, QStringLiteral("call key")},
        {Qt::Key_Hangup, QStringLiteral("Hangup"), Red, QStringLiteral("red key")},
        {Qt::Key_Camera, QStringLiteral("Camera"), Camera, QStringLiteral("camera key")},
        {Qt::Key_Back, QStringLiteral("Back"), Back, QStringLiteral("back key")},
    };
    // Both digit ranges are consecutive, so one offset serves both: digit 7 is 0x37 on either
    // side. The dial rows change no code; they add the names and meanings.
    for (int digit = 0; digit <= 9; ++digit) {
        rows.append({Qt::Key_0 + digit, QString::number(digit), Digit0 + digit,
                     QStringLiteral("dial %1").arg(digit)});
    }
    rows.append({Qt::Key_Asterisk, QStringLiteral("*"), Star, QStringLiteral("dial *")});
    rows.append({Qt::Key_NumberSign, QStringLiteral("#"), Hash, QStringLiteral("dial #")});
    return rows;
}

const QList<MapRow> &rows()
{
    static const QList<MapRow> map = buildMap();
    return map;
}

const QHash<int, int> &lookup()
{
    static const QHash<int, int> table = [] {
        QHash<int, int> t;
        for (const MapRow &row : rows())
            t.insert(row.hostKey, row.phoneKey);
        return t;
    }();
    return table;
}

} // namespace

QList<MapRow> keyMap()
{
    return rows();
}

int fromHost(int qtKey)
{
    // The table goes first because it overrides the offset rule: Key_Enter, 0x01000005, would
    // otherwise become 0x1005, the side key, instead of Center.
    const auto hit = lookup().constFind(qtKey);
    if (hit != lookup().constEnd())
        return hit.value();
    if (qtKey >= HostSpecialBase) {
        // Key_Home, 0x01000010, has offset 0x10 and becomes 0x1010.
        const int offset = qtKey - HostSpecialBase;
        if (offset <= LastPhoneSpecialOffset)
            return PhoneSpecialBase + offset;
        return Unknown;
    }
    // Phone codes are far below HostSpecialBase, so one already translated, such as 0x1004, also
    // ends here unchanged.
    return qtKey;
}

Qt::KeyboardModifiers modifiersFromHost(Qt::KeyboardModifiers modifiers)
{
    return modifiers & ~Qt::KeypadModifier;
}

QString codeText(int code)
{
    // The prefix is joined after toUpper(), so its x stays small: 0x103A.
    return QLatin1String("0x") + QString::number(code, 16).toUpper();
}

} // namespace PhoneKey
