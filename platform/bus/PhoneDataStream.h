#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

class QDataStream;

// The byte formats of the phone's QCop payloads and queue files. Everything is
// big-endian whatever the stream's own byte order, because that is what the
// phone's programs read; the writers put raw bytes on the stream.
namespace PhoneData {

// 0-terminated text: uint32 length including the 0, the bytes, a 0 byte.
// The text ends at its first 0 byte, as a C string does.
void writeCString(QDataStream &out, const QByteArray &text);
// uint32 length, then the bytes.
void writeBytes(QDataStream &out, const QByteArray &bytes);
void writeInt32(QDataStream &out, qint32 value);
// uint32 byte length (0xffffffff for a null text), then UTF-16 big-endian.
void writeString(QDataStream &out, const QString &text);
// The 16 bytes of the id: 32-bit field, two 16-bit fields, eight bytes.
void writeUuid(QDataStream &out, const QUuid &id);

} // namespace PhoneData

// Reads typed fields from a received payload. Never reads past the end: once a
// field does not fit (truncated data, a length larger than what is left, an odd
// UTF-16 length) ok() turns false for good and every read gives its default.
class PayloadReader
{
public:
    explicit PayloadReader(const QByteArray &data);

    qint32 readInt32();
    QByteArray readCString();
    // A length of 0xffffffff is a null array (Qt's own writers use it).
    QByteArray readBytes();
    QString readString();
    QUuid readUuid();

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }

private:
    bool take(qsizetype count, const char **bytes);
    bool takeLength(quint32 *length);

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};
