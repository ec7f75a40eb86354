/*
 * Picks a decoder by the exact message name, reads the arguments in order through a PayloadReader,
 * and falls back to hex() for a name it does not know. The reader is asked about errors and
 * left-over bytes once, after the reads, so both show in the same line as the name.
 */
#include "sim/MessageText.h"

#include "platform/bus/PhoneDataStream.h"
#include "platform/widgets/PhoneKeys.h"

namespace MessageText {

namespace {

// More would make one console line of megabytes, which a slow terminal takes
// seconds to show while the simulator waits.
constexpr qsizetype ShownBytes = 32;

QString ints(PayloadReader &in, int count, bool firstIsKey = false)
{
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        const qint32 value = in.readInt32();
        parts << (i == 0 && firstIsKey ? PhoneKey::codeText(value) : QString::number(value));
    }
    return parts.join(QLatin1String(", "));
}

} // namespace

QString hex(const QByteArray &data)
{
    if (data.isEmpty())
        return QStringLiteral("no data");
    // 32 bytes are still shown whole; 33 show the size and the first 32.
    if (data.size() <= ShownBytes)
        return QString::fromLatin1(data.toHex(' '));
    return QStringLiteral("%1 bytes: %2 …")
        .arg(data.size())
        .arg(QString::fromLatin1(data.first(ShownBytes).toHex(' ')));
}

QString describe(const QByteArray &message, const QByteArray &data)
{
    const QString name = QString::fromLatin1(message);
    PayloadReader in(data);
    QString args;
    if (message == "keyMsg(int,int)") {
        args = ints(in, 2, true);
    } else if (message == "addItem(int,...)" || message == "removeItem(int,int)") {
        args = ints(in, 2);
    } else if (message == "sliderStatusChanged(int)" || message == "askReturnToIdle(int)") {
        args = ints(in, 1);
    } else if (message == "launchApp") {
        args = in.readUuid().toString();
    } else {
        return data.isEmpty() ? name : name + QStringLiteral(" [") + hex(data) + QLatin1Char(']');
    }
    // Values from a read that ran short are dropped, and the raw bytes are shown in their place.
    if (!in.ok())
        return name + QStringLiteral(" [truncated: ") + hex(data) + QLatin1Char(']');
    // Extra bytes do not hide the decoded values: twelve bytes for "keyMsg(int,int)" show both
    // numbers and "[+4 more bytes]".
    if (!in.atEnd())
        args += QStringLiteral(" [+%1 more bytes]").arg(in.remaining());
    return name + QLatin1Char(' ') + args;
}

} // namespace MessageText
