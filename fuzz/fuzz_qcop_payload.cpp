// Feeds arbitrary bytes to the QCop payload reader. The first byte gives the
// number of fields (0-15), the next bytes pick each field's type, and the rest
// is the payload. The reader must never read past the end nor allocate more
// than the payload holds, and must keep its "failed" state once it fails.

#include "FuzzSupport.h"
#include "platform/bus/PhoneDataStream.h"

#include <cstddef>
#include <cstdint>

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t fields = data[0] & 0x0f;
    if (size < 1 + fields)
        return 0;
    const uint8_t *kinds = data + 1;
    const QByteArray payload(reinterpret_cast<const char *>(data + 1 + fields),
                             qsizetype(size - 1 - fields));

    PayloadReader in(payload);
    qsizetype left = in.remaining();
    for (size_t i = 0; i < fields; ++i) {
        const bool wasOk = in.ok();
        qsizetype held = 0;
        bool isDefault = false;
        switch (kinds[i] % 5) {
        case 0: {
            const qint32 value = in.readInt32();
            isDefault = value == 0;
            held = in.ok() ? 4 : 0;
            break;
        }
        case 1: {
            const QByteArray value = in.readCString();
            isDefault = value.isNull();
            held = value.size();
            break;
        }
        case 2: {
            const QByteArray value = in.readBytes();
            isDefault = value.isNull();
            held = value.size();
            break;
        }
        case 3: {
            const QString value = in.readString();
            isDefault = value.isNull();
            held = value.size() * 2;
            break;
        }
        case 4: {
            const QUuid value = in.readUuid();
            isDefault = value.isNull();
            held = in.ok() ? 16 : 0;
            break;
        }
        }
        const qsizetype nowLeft = in.remaining();
        check(nowLeft >= 0 && nowLeft <= left, "reader went back or past the end");
        // What a field holds came out of the bytes it consumed.
        check(held <= left - nowLeft, "a field holds more than it read");
        if (!in.ok())
            check(isDefault, "a failed read gave a value");
        if (!wasOk)
            check(!in.ok() && nowLeft == left, "the reader read on after failing");
        left = nowLeft;
    }
    check(in.atEnd() == (in.remaining() == 0), "end and bytes left disagree");
    return 0;
}
