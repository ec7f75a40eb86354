/*
 * Encodes a list of images as one endlessly looping GIF in memory. animation() writes the header
 * and a single colour table that palette() picks from all frames together, then maps each frame
 * onto that table and appends it as LZW data. compress() turns the pixel indexes into codes of
 * varying width, and BitPacker joins those into bytes and length-prefixed blocks.
 */
#include "GifWriter.h"

#include <QHash>

#include <algorithm>

namespace GifWriter {

namespace {

constexpr int MinCodeSize = 8;
constexpr int ClearCode = 1 << MinCodeSize;
constexpr int EndCode = ClearCode + 1;
constexpr int MaxCode = 4095;

// Low byte first, as GIF stores its numbers: 320 becomes 0x40 0x01. Bits above the sixteenth are
// lost.
void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Codes packed from the lowest bit up, cut into blocks of at most 255 bytes.
class BitPacker
{
public:
    // At most 7 bits remain between calls, so a 12-bit code always fits the 32-bit buffer. Writing
    // 256 in 9 bits emits 0x00 and keeps a single 1 bit, which becomes the lowest bit of the next
    // byte.
    void write(int code, int bits)
    {
        m_buffer |= quint32(code) << m_bits;
        m_bits += bits;
        while (m_bits >= 8) {
            m_bytes.append(char(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_bits -= 8;
        }
    }
    // Flushes the last partial byte, padded with zero bits. 600 bytes become blocks of 255, 255
    // and 90, closed by a zero length.
    QByteArray blocks()
    {
        if (m_bits > 0)
            m_bytes.append(char(m_buffer & 0xFF));
        m_bits = 0;
        m_buffer = 0;
        QByteArray out;
        for (qsizetype at = 0; at < m_bytes.size(); at += 255) {
            const QByteArray block = m_bytes.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append('\0');
        return out;
    }

private:
    QByteArray m_bytes;
    quint32 m_buffer = 0;
    int m_bits = 0;
};

// Expects one byte per pixel; runs continue across row ends. prefix is the code of the longest
// known run so far, or -1 before the first pixel. Four pixels of value 5 give 5, 258, 5 after the
// opening clear code, 258 standing for the pair.
QByteArray compress(const QImage &indexed)
{
    BitPacker packer;
    QHash<quint32, int> table;
    int codeSize = MinCodeSize + 1;
    int lastCode = EndCode;
    packer.write(ClearCode, codeSize);
    int prefix = -1;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            const int pixel = line[x];
            if (prefix < 0) {
                prefix = pixel;
                continue;
            }
            const quint32 key = (quint32(prefix) << 8) | quint32(pixel);
            const auto found = table.constFind(key);
            if (found != table.constEnd()) {
                prefix = found.value();
                continue;
            }
            packer.write(prefix, codeSize);
            table.insert(key, ++lastCode);
            // Once 512 is assigned, the following code may need ten bits.
            if (lastCode >= (1 << codeSize))
                ++codeSize;
            // GIF codes stop at 12 bits, so the table starts afresh here.
            if (lastCode == MaxCode) {
                packer.write(ClearCode, codeSize);
                table.clear();
                lastCode = EndCode;
                codeSize = MinCodeSize + 1;
            }
            prefix = pixel;
        }
    }
    if (prefix >= 0)
        packer.write(prefix, codeSize);
    packer.write(ClearCode, codeSize);
    packer.write(EndCode, MinCodeSize + 1);
    return packer.blocks();
}

// The 256 colours the frames use most; the rest are drawn with the nearest.
QList<QRgb> palette(const QList<QImage> &frames)
{
    // Frames are counted at their own size, before animation() scales them.
    QHash<QRgb, int> counts;
    for (const QImage &frame : frames) {
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x)
                ++counts[line[x] | 0xFF000000u];
        }
    }
    QList<QPair<int, QRgb>> ranked;
    ranked.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        ranked.append({it.value(), it.key()});
    // Equal counts are ordered by colour value, because QHash order can change between runs and
    // would change the output.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<QRgb> colours;
    for (const auto &entry : ranked) {
        if (colours.size() == 256)
            break;
        colours.append(entry.second);
    }
    // The header announces 256 entries, so a short list is padded with black.
    while (colours.size() < 256)
        colours.append(qRgb(0, 0, 0));
    return colours;
}

} // namespace

// Returns no bytes for an empty list. The first frame sets the size, and others are stretched to
// it without keeping their proportions. delayCs is in hundredths of a second.
QByteArray animation(const QList<QImage> &frames, int delayCs)
{
    if (frames.isEmpty())
        return QByteArray();
    const QSize size = frames.first().size();
    const QList<QRgb> colours = palette(frames);

    QByteArray out("GIF89a");
    put16(out, size.width());
    put16(out, size.height());
    // A global table of 256 colours, 8 bits per primary.
    out.append(char(0xF7));
    out.append('\0');
    out.append('\0');
    for (QRgb c : colours) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Loop for ever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

    for (const QImage &frame : frames) {
        const QImage indexed = frame.scaled(size)
                                   .convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format_Indexed8, colours,
                                                    Qt::ThresholdDither);
        // Graphic control: each frame replaces the last, after the delay.
        out.append("\x21\xF9\x04\x04", 4);
        put16(out, delayCs);
        out.append('\0');
        out.append('\0');
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, size.width());
        put16(out, size.height());
        out.append('\0');
        out.append(char(MinCodeSize));
        out.append(compress(indexed));
    }
    out.append(char(0x3B));
    return out;
}

} // namespace GifWriter
