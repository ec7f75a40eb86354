/*
 * Writes and reads the fields of the phone's payloads. The writers put out bytes already in
 * big-endian order, so the stream's setting has no effect. In PayloadReader every typed read goes
 * through take(), which alone moves the position and checks it against the end. Fields carry no
 * type, so they must be read in the order they were written; because a failure sticks, one look at
 * ok() after the last read covers them all.
 */
#include "platform/bus/PhoneDataStream.h"

#include <QDataStream>
#include <QtEndian>

namespace {

void writeUInt32(QDataStream &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.writeRawData(bytes, 4);
}

constexpr quint32 NullLength = 0xffffffffu;

} // namespace

void PhoneData::writeCString(QDataStream &out, const QByteArray &text)
{
    const qsizetype end = text.indexOf('\0');
    const QByteArray chars = end < 0 ? text : text.left(end);
    // The closing 0 is counted: "ab" gives length 3, an empty text length 1.
    writeUInt32(out, quint32(chars.size() + 1));
    out.writeRawData(chars.constData(), int(chars.size()));
    out.writeRawData("", 1);
}

void PhoneData::writeBytes(QDataStream &out, const QByteArray &bytes)
{
    writeUInt32(out, quint32(bytes.size()));
    out.writeRawData(bytes.constData(), int(bytes.size()));
}

void PhoneData::writeInt32(QDataStream &out, qint32 value)
{
    writeUInt32(out, quint32(value));
}

void PhoneData::writeString(QDataStream &out, const QString &text)
{
    if (text.isNull()) {
        writeUInt32(out, NullLength);
        return;
    }
    // The length counts bytes, not characters: "Hi" becomes 00 48 00 69 with length 4.
    QByteArray utf16(text.size() * 2, Qt::Uninitialized);
    qToBigEndian<char16_t>(text.utf16(), text.size(), utf16.data());
    writeBytes(out, utf16);
}

void PhoneData::writeUuid(QDataStream &out, const QUuid &id)
{
    const QByteArray bytes = id.toRfc4122();
    out.writeRawData(bytes.constData(), int(bytes.size()));
}

PayloadReader::PayloadReader(const QByteArray &data)
    : m_data(data)
{
}

bool PayloadReader::take(qsizetype count, const char **bytes)
{
    // Comparing with what is left, rather than adding to m_pos first, keeps a huge count from
    // overflowing. A failed take leaves the position alone.
    if (!m_ok || count < 0 || count > remaining()) {
        m_ok = false;
        return false;
    }
    *bytes = m_data.constData() + m_pos;
    m_pos += count;
    return true;
}

bool PayloadReader::takeLength(quint32 *length)
{
    const char *bytes = nullptr;
    if (!take(4, &bytes))
        return false;
    *length = qFromBigEndian<quint32>(bytes);
    return true;
}

qint32 PayloadReader::readInt32()
{
    quint32 value = 0;
    return takeLength(&value) ? qint32(value) : 0;
}

QByteArray PayloadReader::readCString()
{
    quint32 length = 0;
    const char *bytes = nullptr;
    if (!takeLength(&length))
        return QByteArray();
    // The length is checked against what is left before anything is allocated.
    if (length > quint32(remaining())) {
        m_ok = false;
        return QByteArray();
    }
    // Length 0 is no error: the result is empty and ok() stays true.
    if (length == 0 || !take(qsizetype(length), &bytes))
        return QByteArray();
    // All length bytes are consumed even when the text ends earlier: "ab", 0, "cd" with length 5
    // gives "ab", and the next read starts after "cd".
    const void *zero = memchr(bytes, '\0', length);
    return QByteArray(bytes, zero ? static_cast<const char *>(zero) - bytes : qsizetype(length));
}

QByteArray PayloadReader::readBytes()
{
    quint32 length = 0;
    const char *bytes = nullptr;
    // The null marker has to be caught before the size check, which would take it for an oversized
    // length and turn ok() false.
    if (!takeLength(&length) || length == NullLength)
        return QByteArray();
    if (length > quint32(remaining())) {
        m_ok = false;
        return QByteArray();
    }
    if (!take(qsizetype(length), &bytes))
        return QByteArray();
    return QByteArray(bytes, qsizetype(length));
}

QString PayloadReader::readString()
{
    quint32 length = 0;
    const char *bytes = nullptr;
    if (!takeLength(&length) || length == NullLength)
        return QString();
    if (length > quint32(remaining()) || length % 2 != 0) {
        m_ok = false;
        return QString();
    }
    if (!take(qsizetype(length), &bytes))
        return QString();
    // Keeps an empty text distinct from a null one, as writeString does.
    if (length == 0)
        return QLatin1String("");
    QString text(qsizetype(length / 2), Qt::Uninitialized);
    qFromBigEndian<char16_t>(bytes, text.size(), text.data());
    return text;
}

QUuid PayloadReader::readUuid()
{
    const char *bytes = nullptr;
    if (!take(16, &bytes))
        return QUuid();
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}
