/*
 * Turns a progressive JPEG into a QImage at scale/8 of its size, storing for each block no more
 * than the low frequencies that scale needs. Control runs in a fixed order: readFrame() takes the
 * headers up to the frame, decode() allocates the coefficients and adds scan after scan to them,
 * dropMasks() frees the refinement masks, and image() applies the inverse DCT and the colour
 * conversion. Marker parsing and bit reading share one Source, so a marker met inside
 * entropy-coded data is held in m_pendingMarker until the parser asks for it. Damaged headers or
 * tables refuse the picture, while data that breaks off leaves whatever was decoded so far. The
 * check for libjpeg's memory use is a separate pass over the headers, with a Decoder of its own.
 */
#include "platform/files/ProgressiveJpeg.h"

#include "platform/files/PictureFile.h"

#include <QIODevice>
#include <QtAlgorithms>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Natural (row-major) position of each coefficient in zig-zag order.
constexpr std::array<quint8, 64> ZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Coefficients and masks may take as much memory as the pixels of the
// largest picture decoded whole.
constexpr qint64 CoefficientBudget = 4 * MaxDecodedPixels;

// Blocks the scans of a file may visit, in passes over all of its blocks.
// Usual scan scripts make about six; a run of end-of-band codes passes over
// thousands of blocks in two bytes, so a file of many such scans would
// otherwise keep the decoder busy for minutes.
constexpr qint64 MaxPasses = 24;

// DHT, JPG and DAC lie inside the range SOF0 to SOF15 without being frame headers, so a range test
// for frames has to exclude them.
enum Marker : int {
    SOF0 = 0xC0, SOF2 = 0xC2, DHT = 0xC4, JPG = 0xC8, DAC = 0xCC, SOF15 = 0xCF, RST0 = 0xD0, RST7 = 0xD7,
    SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, DQT = 0xDB, DNL = 0xDC, DRI = 0xDD, APP0 = 0xE0,
    APP14 = 0xEE,
};

// A canonical Huffman table. Codes of one length are consecutive numbers, so the first code, the
// last code and the index of the first value are enough to decode a length; codes of up to 8 bits
// also get a direct lookup.
struct Huffman
{
    bool defined = false;
    // A length of 0 means that no code of up to 8 bits starts with these bits; symbol() then tries
    // the longer lengths.
    std::array<quint8, 256> fastLength{}; // codes of up to 8 bits, by their next 8 bits
    std::array<quint8, 256> fastValue{};
    std::array<int, 17> maxCode{};        // by length; -1: none of that length
    std::array<int, 17> firstCode{};
    std::array<int, 17> firstIndex{};
    std::array<quint8, 256> values{};

    // Numbers the codes from the count per length; n must be the sum of the counts and at most
    // 256. With counts 0, 1, 5 the one 2-bit code is 00 and the 3-bit codes are 010 to 110, so
    // firstCode[3] is 2, maxCode[3] is 6 and firstIndex[3] is 1.
    bool build(const quint8 *counts, const quint8 *symbols, int n)
    {
        // A file may redefine a table between scans, and lengths left from the old one would be
        // taken for codes. fastValue needs no clearing, being read only where the length is set.
        fastLength.fill(0);
        int code = 0;
        int index = 0;
        for (int length = 1; length <= 16; ++length) {
            const int count = counts[length - 1];
            firstCode[length] = code;
            firstIndex[length] = index;
            for (int i = 0; i < count; ++i, ++code, ++index) {
                // The counts ask for more codes than the length can hold: a third 1-bit code would
                // be number 2, which needs two bits.
                if (code >= (1 << length))
                    return false;
                if (length <= 8) {
                    const int shift = 8 - length;
                    // The bits after a short code can be anything, so the code fills every entry
                    // that starts with it: 010 has a shift of 5 and takes entries 64 to 95.
                    for (int fill = 0; fill < (1 << shift); ++fill) {
                        fastLength[(code << shift) | fill] = quint8(length);
                        fastValue[(code << shift) | fill] = symbols[index];
                    }
                }
            }
            maxCode[length] = count ? code - 1 : -1;
            // Done for lengths without codes too, as the numbering goes on one bit longer either
            // way.
            code <<= 1;
        }
        std::copy(symbols, symbols + n, values.begin());
        defined = true;
        return true;
    }
};

// One colour plane of the frame: its layout, its own copy of the quantisation table, and the
// coefficients that the scans build up.
struct Component
{
    int id = 0;
    int h = 1, v = 1;   // sampling factors
    int table = 0;      // quantisation table named by the frame
    std::array<float, 64> quant{}; // latched at the first scan that holds the component
    // Once set, a later DQT that reuses the same table slot no longer changes this component.
    bool latched = false;
    int size = 8;       // side of a block once decoded at the output's scale
    int kept = 8;       // lowest frequencies kept per side: min(size, 8)
    // The stored width is the stride of the block arrays, in single-component scans as well, where
    // fewer blocks are visited.
    int blocksWide = 0, blocksHigh = 0;   // blocks stored (whole MCUs)
    int usedWide = 0, usedHigh = 0;       // blocks a scan of this component alone covers
    std::vector<qint16> coefficients;     // kept × kept per block
    // Bits are set for dropped coefficients as well: a refinement scan holds a correction bit for
    // each non-zero coefficient, and the reader has to know of it to stay in step with the data.
    std::vector<quint64> nonZero;         // per block, by zig-zag position
    // DC values are coded as differences from the previous block of the same component; this
    // restarts from 0 at each scan and at each restart marker.
    int dcPrediction = 0;
};

// Bytes from the device, a buffer at a time.
class Source
{
public:
    explicit Source(QIODevice *device) : m_device(device), m_buffer(16384, 0) {}

    // The next byte as 0 to 255, or -1 once the device gives no more.
    int get()
    {
        if (m_at == m_length && !refill())
            return -1;
        return quint8(m_buffer[m_at++]);
    }

    // On a short read the bytes already taken are lost and false is returned; there is no way back
    // in the stream.
    bool read(char *to, int n)
    {
        for (int i = 0; i < n; ++i) {
            const int b = get();
            if (b < 0)
                return false;
            to[i] = char(b);
        }
        return true;
    }

private:
    // An empty or failed read is final: m_ended keeps the device from being asked again.
    bool refill()
    {
        if (m_ended)
            return false;
        const qint64 got = m_device->read(m_buffer.data(), qint64(m_buffer.size()));
        m_at = 0;
        m_length = got > 0 ? int(got) : 0;
        m_ended = got <= 0;
        return m_length > 0;
    }

    QIODevice *m_device;
    std::vector<char> m_buffer;
    int m_at = 0;
    int m_length = 0;
    bool m_ended = false;
};

// Holds the state of one picture and serves for one: readSof() appends to m_components, and
// m_blocks and m_visits keep adding up, so a second picture needs a new Decoder.
class Decoder
{
public:
    explicit Decoder(QIODevice *device) : m_source(device) {}

    // Reads up to the frame header; false unless it is a progressive frame taken here.
    bool readFrame();
    // Reads up to the frame header: its marker, with its payload in p; -1 if none.
    int readToFrame(QByteArray &p);
    // Reads up to the frame header: whether it is a progressive frame whose
    // coefficients, all of which libjpeg keeps, would pass this reader's budget.
    bool tooLargeForLibjpeg();
    // Allocates for output at scale/8 and decodes every scan; false on refusal.
    bool decode(int scale);
    QImage image() const;
    // The refinement masks are only for reading scans: freed before the picture is made.
    void dropMasks()
    {
        for (Component &c : m_components)
            std::vector<quint64>().swap(c.nonZero);
    }

    int width = 0;
    int height = 0;

private:
    bool segment(QByteArray &payload);
    int nextMarker();
    bool readSof(const QByteArray &p);
    bool readDht(const QByteArray &p);
    bool readDqt(const QByteArray &p);
    bool readScan(const QByteArray &p);
    // DHT, DQT, DRI, APPn and others between scans; false on a bad one.
    bool readTables(int marker, const QByteArray &p);

    // Entropy-coded data.
    int entropyByte();
    // Tops the buffer up to between 57 and 64 bits, the newest at the bottom. That covers a 16-bit
    // code or 16 extra bits in one go; bits already used are shifted out at the top.
    void fill()
    {
        while (m_count <= 56) {
            m_bits = (m_bits << 8) | quint64(entropyByte());
            m_count += 8;
        }
    }
    // Padding lies at the bottom, so real bits are used first. With 60 bits of which 56 are
    // padding, taking 4 is still fine, but taking 5 leaves 55 and marks the data as exhausted.
    void consume(int n)
    {
        m_count -= n;
        if (m_count < m_padding)
            m_exhausted = true;
    }
    int bits(int n)
    {
        // Besides saving a fill, this avoids a shift by 64 when the buffer is full, which C++
        // leaves undefined.
        if (n == 0)
            return 0;
        fill();
        const int value = int((m_bits >> (m_count - n)) & ((quint64(1) << n) - 1));
        consume(n);
        return value;
    }
    // Reads an n-bit value in JPEG's signed form, where a leading 0 means negative. For n = 3, the
    // bits 110 give 6, and 010 gives 2 - 8 + 1 = -5. n must be at least 1, because of the shift by
    // n - 1.
    int extend(int n)
    {
        const int value = bits(n);
        return value < (1 << (n - 1)) ? value - (1 << n) + 1 : value;
    }
    int symbol(const Huffman &table);
    // False when no restart marker follows: the rest of the scan is lost.
    bool restart();

    void decodeBlock(Component &c, int block, const Huffman &dc, const Huffman &ac);

    Source m_source;
    std::vector<Component> m_components;
    std::array<Huffman, 4> m_dc, m_ac;
    // In natural order, not in the zig-zag order of the file.
    std::array<std::array<quint16, 64>, 4> m_quant{};
    std::array<bool, 4> m_quantDefined{};
    int m_maxH = 1, m_maxV = 1;
    int m_mcusWide = 0, m_mcusHigh = 0;
    int m_restartInterval = 0;
    qint64 m_blocks = 0;    // of all components
    qint64 m_visits = 0;    // of blocks, by the scans so far
    bool m_workDone = false; // the scans visited all the blocks they may
    int m_scale = 8;
    bool m_jfif = false;
    // The colour transform from an Adobe segment; -1 as long as none has been seen.
    int m_adobeTransform = -1;

    // The scan under way.
    std::vector<Component *> m_scan;
    // Table numbers by position in the scan, not by component.
    std::array<int, 4> m_scanDc{}, m_scanAc{};
    // The band of zig-zag positions this scan covers, the bit position of the previous scan of the
    // band (0: this is the first) and the bit position of this one.
    int m_ss = 0, m_se = 0, m_ah = 0, m_al = 0;
    // Blocks whose band holds no further new coefficients. The first pass counts those after the
    // current block, while refinement counts the current one too until it is done.
    int m_eobRun = 0;
    int m_pendingMarker = 0; // met inside entropy-coded data; 0: none
    bool m_ended = false;    // the file ended inside entropy-coded data
    // The lowest m_count bits are unread; what stands above them is used up.
    quint64 m_bits = 0;
    int m_count = 0;         // bits in m_bits
    int m_padding = 0;       // zero bits added past the data's end, at the bottom
    bool m_exhausted = false;
};

// The length in the file includes its own two bytes, so anything under 2 is invalid and exactly 2
// gives an empty payload. The bytes 00 43 mean 67, hence a payload of 65.
bool Decoder::segment(QByteArray &payload)
{
    const int hi = m_source.get();
    const int lo = m_source.get();
    if (hi < 0 || lo < 0 || (hi << 8 | lo) < 2)
        return false;
    payload.resize((hi << 8 | lo) - 2);
    return m_source.read(payload.data(), int(payload.size()));
}

// Hands out first the marker that entropy decoding ran into. Otherwise it skips to the next 0xFF,
// over any repeated fill bytes, and ignores FF 00, which is a data byte. This also passes over the
// unread rest of a scan. It returns -1 at the end of the file.
int Decoder::nextMarker()
{
    if (m_pendingMarker) {
        const int marker = m_pendingMarker;
        m_pendingMarker = 0;
        return marker;
    }
    if (m_ended)
        return -1;
    for (;;) {
        int b = m_source.get();
        while (b >= 0 && b != 0xFF)
            b = m_source.get();
        while (b == 0xFF)
            b = m_source.get();
        if (b < 0)
            return -1;
        if (b != 0)
            return b;
    }
}

// Tables met on the way are kept, since the scans may rely on those defined before the frame. A
// scan or the end of the image before any frame header counts as none.
int Decoder::readToFrame(QByteArray &p)
{
    if (m_source.get() != 0xFF || m_source.get() != SOI)
        return -1;
    for (;;) {
        const int marker = nextMarker();
        if (marker < 0 || marker == EOI || marker == SOS)
            return -1;
        // Restart markers carry no length, so reading a segment here would swallow unrelated
        // bytes.
        if (marker >= RST0 && marker <= RST7)
            continue;
        if (!segment(p))
            return -1;
        if (marker >= SOF0 && marker <= SOF15 && marker != DHT && marker != JPG && marker != DAC)
            return marker;
        if (!readTables(marker, p))
            return -1;
    }
}

bool Decoder::readFrame()
{
    QByteArray p;
    return readToFrame(p) == SOF2 && readSof(p);
}

// Works out the memory from the header alone, at 64 coefficients of two bytes a block. A 1600 ×
// 1600 picture with factors 2×2, 1×1 and 1×1 has 100 × 100 MCUs of 6 blocks, so 60000 blocks and
// 7680000 bytes. Unlike readFrame(), it accepts the other progressive frame types and any number
// of components.
bool Decoder::tooLargeForLibjpeg()
{
    QByteArray p;
    const int marker = readToFrame(p);
    // Progressive frames are SOF2, SOF6, SOF10 and SOF14.
    if (marker < 0 || (marker & 3) != 2 || p.size() < 6)
        return false;
    const qint64 rows = quint8(p[1]) << 8 | quint8(p[2]);
    const qint64 columns = quint8(p[3]) << 8 | quint8(p[4]);
    // A component takes three bytes; a count larger than the payload can hold is cut down, which
    // keeps the reads below inside it.
    const int count = qMin<int>(quint8(p[5]), int(p.size() - 6) / 3);
    const auto factors = [&](int i) { return quint8(p[7 + 3 * i]); };
    int maxH = 1, maxV = 1;
    for (int i = 0; i < count; ++i) {
        maxH = qMax(maxH, factors(i) >> 4);
        maxV = qMax(maxV, factors(i) & 15);
    }
    const qint64 mcus =
        (columns + 8 * maxH - 1) / (8 * maxH) * ((rows + 8 * maxV - 1) / (8 * maxV));
    qint64 blocks = 0;
    for (int i = 0; i < count; ++i)
        blocks += mcus * qMax(1, factors(i) >> 4) * qMax(1, factors(i) & 15);
    return blocks * 64 * 2 > CoefficientBudget;
}

// Segments of no interest are accepted and skipped, so that unknown ones do not refuse the
// picture.
bool Decoder::readTables(int marker, const QByteArray &p)
{
    // Another frame type (baseline, lossless, arithmetic coding) is libjpeg's.
    if ((marker >= SOF0 && marker <= SOF15 && marker != DHT) || marker == DNL)
        return false;
    if (marker == DHT)
        return readDht(p);
    if (marker == DQT)
        return readDqt(p);
    if (marker == DRI) {
        if (p.size() < 2)
            return false;
        // An interval of 0 turns restarts off for the scans that follow.
        m_restartInterval = quint8(p[0]) << 8 | quint8(p[1]);
    }
    // The literal keeps its zero byte, so five bytes are compared; as a plain C string it would
    // end after the four letters.
    if (marker == APP0 && p.startsWith(QByteArrayLiteral("JFIF\0")))
        m_jfif = true;
    if (marker == APP14 && p.size() >= 12 && p.startsWith("Adobe"))
        m_adobeTransform = quint8(p[11]);
    return true;
}

// Takes 8-bit frames of one or three components and sets the MCU grid. Height comes before width
// in the header; a height of 0, which leaves the number of lines to a later DNL, is refused.
bool Decoder::readSof(const QByteArray &p)
{
    if (p.size() < 6 || quint8(p[0]) != 8)
        return false;
    height = quint8(p[1]) << 8 | quint8(p[2]);
    width = quint8(p[3]) << 8 | quint8(p[4]);
    const int count = quint8(p[5]);
    if (width == 0 || height == 0 || (count != 1 && count != 3) || p.size() < 6 + 3 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        Component c;
        c.id = quint8(p[6 + 3 * i]);
        c.h = quint8(p[7 + 3 * i]) >> 4;
        c.v = quint8(p[7 + 3 * i]) & 15;
        c.table = quint8(p[8 + 3 * i]);
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.table > 3)
            return false;
        // Scans name components by id, so two with the same id could not be told apart.
        for (const Component &other : m_components) {
            if (other.id == c.id)
                return false;
        }
        m_components.push_back(c);
    }
    // A single component is one block per MCU, whatever its factors say.
    if (count == 1)
        m_components[0].h = m_components[0].v = 1;
    for (const Component &c : m_components) {
        m_maxH = qMax(m_maxH, c.h);
        m_maxV = qMax(m_maxV, c.v);
    }
    // Rounded up to whole MCUs: a width of 100 with a largest factor of 2 gives 115 / 16 = 7 MCUs,
    // covering 112 pixels.
    m_mcusWide = (width + 8 * m_maxH - 1) / (8 * m_maxH);
    m_mcusHigh = (height + 8 * m_maxV - 1) / (8 * m_maxV);
    return true;
}

// One segment may hold several tables, each made of a byte with class and number, 16 counts, and
// then as many values as the counts add up to.
bool Decoder::readDht(const QByteArray &p)
{
    int at = 0;
    while (at < p.size()) {
        if (p.size() - at < 17)
            return false;
        const int kind = quint8(p[at]) >> 4;
        const int index = quint8(p[at]) & 15;
        if (kind > 1 || index > 3)
            return false;
        const auto *counts = reinterpret_cast<const quint8 *>(p.constData() + at + 1);
        int n = 0;
        for (int i = 0; i < 16; ++i)
            n += counts[i];
        at += 17;
        if (n > 256 || p.size() - at < n)
            return false;
        Huffman &table = kind ? m_ac[index] : m_dc[index];
        if (!table.build(counts, reinterpret_cast<const quint8 *>(p.constData() + at), n))
            return false;
        at += n;
    }
    return true;
}

bool Decoder::readDqt(const QByteArray &p)
{
    int at = 0;
    while (at < p.size()) {
        const int precision = quint8(p[at]) >> 4;
        const int index = quint8(p[at]) & 15;
        const int bytes = precision ? 128 : 64;
        if (precision > 1 || index > 3 || p.size() - at - 1 < bytes)
            return false;
        ++at;
        for (int k = 0; k < 64; ++k) {
            // The file lists the divisors in zig-zag order, and 16-bit ones high byte first; they
            // are stored by natural position, as the inverse DCT reads them.
            m_quant[index][ZigZag[k]] = precision ? quint16(quint8(p[at + 2 * k]) << 8
                                                            | quint8(p[at + 2 * k + 1]))
                                                  : quint8(p[at + k]);
        }
        m_quantDefined[index] = true;
        at += bytes;
    }
    return true;
}

// False means the size is over budget, or a table or scan header is bad. A file that merely stops
// returns true, with the coefficients received so far. Needs a successful readFrame() first, and a
// scale of at least 1.
bool Decoder::decode(int scale)
{
    m_scale = scale;
    qint64 bytes = 0;
    for (Component &c : m_components) {
        // Chroma stored at a lower resolution is decoded at the same scale
        // and upsampled: four times the coefficients would buy detail the
        // smaller picture cannot show.
        c.size = scale;
        c.kept = qMin(c.size, 8);
        // Interleaved scans fill whole MCUs, but a scan of one component leaves out the blocks
        // past its edge. For a width of 100 and factor 2 of 2, 7 MCUs store 14 blocks across,
        // while usedWide is 107 / 8 = 13.
        c.blocksWide = m_mcusWide * c.h;
        c.blocksHigh = m_mcusHigh * c.v;
        const int compWidth = (width * c.h + m_maxH - 1) / m_maxH;
        const int compHeight = (height * c.v + m_maxV - 1) / m_maxV;
        c.usedWide = (compWidth + 7) / 8;
        c.usedHigh = (compHeight + 7) / 8;
        // A block costs 8 bytes of mask and two per kept coefficient: 136 bytes at full scale, but
        // 16 at scale 2, where 2 × 2 are kept.
        bytes += qint64(c.blocksWide) * c.blocksHigh * (8 + 2 * c.kept * c.kept);
    }
    const qint64 outWidth = (qint64(width) * scale + 7) / 8;
    const qint64 outHeight = (qint64(height) * scale + 7) / 8;
    // Checked before anything is allocated, as the sizes come straight from the header.
    if (bytes > CoefficientBudget || outWidth * outHeight > MaxDecodedPixels)
        return false;
    for (Component &c : m_components) {
        const size_t blocks = size_t(c.blocksWide) * c.blocksHigh;
        // Starting from zero lets a block that no scan reaches come out as mid-grey, and gives the
        // later scans values to refine.
        c.coefficients.assign(blocks * c.kept * c.kept, 0);
        c.nonZero.assign(blocks, 0);
        m_blocks += qint64(blocks);
    }

    QByteArray p;
    for (;;) {
        const int marker = nextMarker();
        if (marker < 0 || marker == EOI)
            return true; // what was decoded so far is the picture
        if (marker >= RST0 && marker <= RST7)
            continue;
        if (!segment(p))
            return true;
        if (marker == SOS ? !readScan(p) : !readTables(marker, p))
            return false;
        if (m_workDone)
            return true;
    }
}

// Checks the scan header, then decodes its data into the coefficients. False is for a bad header;
// data that breaks off still returns true, so decode() goes on to the next marker.
bool Decoder::readScan(const QByteArray &p)
{
    if (p.isEmpty())
        return false;
    const int count = quint8(p[0]);
    if (count < 1 || count > int(m_components.size()) || p.size() < 4 + 2 * count)
        return false;
    m_scan.clear();
    int blocksPerMcu = 0;
    for (int i = 0; i < count; ++i) {
        const int id = quint8(p[1 + 2 * i]);
        Component *found = nullptr;
        for (Component &c : m_components) {
            if (c.id == id)
                found = &c;
        }
        for (const Component *c : m_scan) {
            if (c == found)
                return false;
        }
        const int dc = quint8(p[2 + 2 * i]) >> 4;
        const int ac = quint8(p[2 + 2 * i]) & 15;
        if (!found || dc > 3 || ac > 3)
            return false;
        m_scanDc[i] = dc;
        m_scanAc[i] = ac;
        m_scan.push_back(found);
        blocksPerMcu += found->h * found->v;
    }
    m_ss = quint8(p[1 + 2 * count]);
    m_se = quint8(p[2 + 2 * count]);
    m_ah = quint8(p[3 + 2 * count]) >> 4;
    m_al = quint8(p[3 + 2 * count]) & 15;
    // DC and AC are in separate scans in a progressive file: a band starting at 0 must also end
    // there, and an AC band belongs to one component.
    if (m_ss == 0 ? m_se != 0 : (m_se < m_ss || m_se > 63 || count != 1))
        return false;
    // A refinement scan adds exactly one bit, so its position is one below the previous scan's.
    // The limit of 10 blocks applies to interleaved MCUs.
    if (m_al > 13 || (m_ah != 0 && m_ah != m_al + 1) || (count > 1 && blocksPerMcu > 10))
        return false;
    for (int i = 0; i < count; ++i) {
        Component &c = *m_scan[size_t(i)];
        // DC refinement reads plain bits and needs no Huffman table, whereas AC scans need theirs
        // in both passes.
        if (m_ss == 0 && m_ah == 0 && !m_dc[size_t(m_scanDc[i])].defined)
            return false;
        if (m_ss > 0 && !m_ac[size_t(m_scanAc[i])].defined)
            return false;
        if (!c.latched) {
            if (!m_quantDefined[size_t(c.table)])
                return false;
            for (int k = 0; k < 64; ++k)
                c.quant[k] = m_quant[size_t(c.table)][k];
            c.latched = true;
        }
        c.dcPrediction = 0;
    }

    // Past the work allowed: the picture is what the scans so far made.
    const qint64 visits = count == 1 ? qint64(m_scan[0]->usedWide) * m_scan[0]->usedHigh
                                     : qint64(m_mcusWide) * m_mcusHigh * blocksPerMcu;
    m_visits += visits;
    // Tested before the scan's data is read. With 60000 blocks in the picture, the scans may make
    // up to 1440000 visits in total.
    if (m_visits > MaxPasses * m_blocks) {
        m_workDone = true;
        return true;
    }

    m_bits = 0;
    m_count = m_padding = 0;
    m_exhausted = false;
    m_eobRun = 0;
    int unit = 0;
    // Whether to go on to the next unit: after data that broke off, only
    // a restart marker takes decoding up again.
    const auto next = [&] {
        // With an interval of 4, a restart is due before units 4, 8 and so on, counted from 0. A
        // unit is one block in a single-component scan and one MCU otherwise.
        if (m_restartInterval && unit > 0 && unit % m_restartInterval == 0 && !restart())
            return false;
        ++unit;
        return !m_exhausted || m_restartInterval;
    };
    if (count == 1) {
        Component &c = *m_scan[0];
        const Huffman &dc = m_dc[size_t(m_scanDc[0])];
        const Huffman &ac = m_ac[size_t(m_scanAc[0])];
        for (int y = 0; y < c.usedHigh; ++y) {
            for (int x = 0; x < c.usedWide; ++x) {
                if (!next())
                    return true;
                // With a restart interval, units after broken data are counted but not decoded, so
                // the next restart marker is matched to the right block.
                if (!m_exhausted)
                    decodeBlock(c, y * c.blocksWide + x, dc, ac);
            }
        }
        return true;
    }
    for (int my = 0; my < m_mcusHigh; ++my) {
        for (int mx = 0; mx < m_mcusWide; ++mx) {
            if (!next())
                return true;
            for (int i = 0; i < count && !m_exhausted; ++i) {
                Component &c = *m_scan[size_t(i)];
                // A scan of several components has passed the check that makes it a DC scan, so
                // the DC table can stand in for the AC table, which goes unused.
                const Huffman &dc = m_dc[size_t(m_scanDc[size_t(i)])];
                for (int by = 0; by < c.v; ++by) {
                    // Blocks of an MCU lie on neighbouring rows and columns of the component: with
                    // factors 2×2, MCU column 3 and bx = 1 give block column 7, and MCU row 1 and
                    // by = 0 give block row 2.
                    for (int bx = 0; bx < c.h; ++bx)
                        decodeBlock(c, (my * c.v + by) * c.blocksWide + mx * c.h + bx, dc, dc);
                }
            }
        }
    }
    return true;
}

// Undoes byte stuffing: FF 00 is the data byte FF, while FF with another value is a marker. The
// marker is kept for nextMarker() or restart(), and from then on zeros are supplied and counted in
// m_padding, so consume() can tell when they are used.
int Decoder::entropyByte()
{
    // Past a marker or the file's end, zeros, as libjpeg pads.
    if (m_pendingMarker || m_ended) {
        m_padding += 8;
        return 0;
    }
    int b = m_source.get();
    if (b == 0xFF) {
        int next = m_source.get();
        while (next == 0xFF)
            next = m_source.get();
        if (next == 0)
            return 0xFF;
        if (next < 0)
            m_ended = true;
        else
            m_pendingMarker = next;
        b = -1;
    } else if (b < 0) {
        m_ended = true;
    }
    if (b < 0) {
        m_padding += 8;
        return 0;
    }
    return b;
}

// Looks at the next 8 bits first, then tries lengths 9 to 16. Bits that match no code mark the
// data as exhausted and return 0, so callers stop through m_exhausted rather than by the value.
int Decoder::symbol(const Huffman &table)
{
    fill();
    const int look = int((m_bits >> (m_count - 8)) & 0xFF);
    if (const int length = table.fastLength[size_t(look)]) {
        consume(length);
        return table.fastValue[size_t(look)];
    }
    for (int length = 9; length <= 16; ++length) {
        const int code = int((m_bits >> (m_count - length)) & ((1 << length) - 1));
        if (code <= table.maxCode[size_t(length)]) {
            consume(length);
            // The distance from the first code of the length is also the distance in the value
            // list: with firstCode 508 and firstIndex 40, code 510 is value 42.
            const int index = table.firstIndex[size_t(length)] + code
                              - table.firstCode[size_t(length)];
            return index < 256 ? table.values[size_t(index)] : 0;
        }
    }
    // Not a code: the rest of this stretch of data is lost.
    m_exhausted = true;
    return 0;
}

// Drops the leftover bits and resets what carries over between blocks, then looks for the marker,
// skipping damaged data if need be. Any of the eight restart markers is taken, without comparing
// its number to the one due.
bool Decoder::restart()
{
    m_bits = 0;
    m_count = m_padding = 0;
    m_eobRun = 0;
    for (Component *c : m_scan)
        c->dcPrediction = 0;
    int marker = m_pendingMarker;
    if (!marker && !m_ended)
        marker = nextMarker();
    if (marker >= RST0 && marker <= RST7) {
        m_pendingMarker = 0;
        m_exhausted = false;
        return true;
    }
    // Another marker, such as the next scan's, is put back for decode() to find.
    m_pendingMarker = marker > 0 ? marker : 0;
    m_ended = m_ended || marker < 0;
    m_exhausted = true;
    return false;
}

// Adds one block's share of the current scan. There are four cases: DC or AC, first pass or
// refinement. Bits for coefficients that are not kept must still be read, or the rest of the scan
// would be misread.
void Decoder::decodeBlock(Component &c, int block, const Huffman &dc, const Huffman &ac)
{
    qint16 *kept = c.coefficients.data() + size_t(block) * c.kept * c.kept;
    quint64 &nonZero = c.nonZero[size_t(block)];
    // The kept coefficient at a zig-zag position, or null.
    const auto at = [&](int k) -> qint16 * {
        // At kept = 4, zig-zag position 4 is natural position 9, so row 1, column 1 and index 5;
        // position 10 is natural position 32, in row 4, and gives null.
        const int row = ZigZag[size_t(k)] >> 3;
        const int column = ZigZag[size_t(k)] & 7;
        return row < c.kept && column < c.kept ? kept + row * c.kept + column : nullptr;
    };

    if (m_ss == 0) {
        if (m_ah == 0) {
            const int size = symbol(dc);
            if (size > 16) {
                m_exhausted = true;
                return;
            }
            const int diff = size ? extend(size) : 0;
            // Added as unsigned, because damaged data can push the sum past the range of int, and
            // signed overflow is undefined.
            c.dcPrediction = int(unsigned(c.dcPrediction) + unsigned(diff));
            kept[0] = qint16(quint16(unsigned(c.dcPrediction) << m_al));
        } else if (bits(1)) {
            kept[0] = qint16(quint16(kept[0]) | (1u << m_al));
        }
        if (kept[0])
            nonZero |= 1;
        return;
    }

    if (m_ah == 0) {
        if (m_eobRun > 0) {
            --m_eobRun;
            return;
        }
        for (int k = m_ss; k <= m_se && !m_exhausted; ++k) {
            const int rs = symbol(ac);
            const int run = rs >> 4;
            const int size = rs & 15;
            if (size == 0) {
                if (run < 15) {
                    // The run is 2^run plus the extra bits and includes this block, hence the
                    // minus one. A run of 3 with extra bits 5 leaves 12 more blocks to pass over.
                    m_eobRun = (1 << run) - 1 + bits(run);
                    return;
                }
                // Run 15 with size 0 stands for 16 zeros; the loop's own step adds the last one.
                k += 15;
                continue;
            }
            // From k = 5, the symbol 0x23 skips two zeros and puts a 3-bit value at position 7.
            k += run;
            // Must come before the mask is set, since k can have gone beyond 63 and the shift
            // would then be undefined.
            if (k > m_se) {
                m_exhausted = true;
                return;
            }
            nonZero |= quint64(1) << k;
            // Both branches read the same number of bits; the value is dropped when its frequency
            // is not kept.
            if (qint16 *coefficient = at(k))
                *coefficient = qint16(quint16(unsigned(extend(size)) << m_al));
            else
                bits(size);
        }
        return;
    }

    // Refinement: a correction bit for each coefficient already non-zero,
    // new ones of magnitude 1 placed among those still zero.
    const int plus = 1 << m_al;
    const int minus = -plus;
    const auto refine = [&](int k) {
        if (bits(1)) {
            if (qint16 *coefficient = at(k)) {
                // The bit extends the magnitude, away from zero: at m_al = 0, 6 becomes 7 and -6
                // becomes -7. A coefficient that has this bit already is left alone.
                if ((*coefficient & plus) == 0)
                    *coefficient = qint16(*coefficient + (*coefficient >= 0 ? plus : minus));
            }
        }
    };
    int k = m_ss;
    if (m_eobRun == 0) {
        for (; k <= m_se && !m_exhausted; ++k) {
            const int rs = symbol(ac);
            int run = rs >> 4;
            const int size = rs & 15;
            int value = 0;
            if (size) {
                if (size != 1) {
                    m_exhausted = true;
                    return;
                }
                // The sign comes right after the symbol, ahead of the correction bits for the
                // coefficients passed on the way to the new one.
                value = bits(1) ? plus : minus;
            } else if (run != 15) {
                // No minus one here, unlike in the first pass: the rest of this block still has
                // correction bits, read below before the run is counted down.
                m_eobRun = (1 << run) + bits(run);
                break;
            }
            // The run counts coefficients that are still zero, and those already non-zero are
            // refined in passing. A run of 2 passes two zeros and stops at the third. Run 15
            // without a value stops at the sixteenth, which the outer loop then steps over.
            for (; k <= m_se; ++k) {
                if (nonZero & (quint64(1) << k))
                    refine(k);
                else if (--run < 0)
                    break;
            }
            if (value && k <= m_se) {
                nonZero |= quint64(1) << k;
                if (qint16 *coefficient = at(k))
                    *coefficient = qint16(value);
            }
        }
    }
    if (m_eobRun > 0) {
        // Only those already non-zero get a correction bit, in zig-zag order.
        const quint64 band = m_se == 63 ? ~quint64(0) : (quint64(1) << (m_se + 1)) - 1;
        // Starts at k, as positions before it have had their correction bits in the loop above.
        quint64 pending = k > m_se ? 0 : nonZero & band & ~((quint64(1) << k) - 1);
        // Clears the lowest set bit each time, so the loop runs once per non-zero coefficient
        // rather than once per position.
        for (; pending; pending &= pending - 1)
            refine(qCountTrailingZeroBits(pending));
        --m_eobRun;
    }
}

// An N-point inverse DCT from the lowest min(N, 8) frequencies: the same
// picture as the 8-point one, sampled N times per block side.
struct InverseDct
{
    // The factor 0.5 stays the same for any n, which keeps the brightness independent of the
    // scale: a dequantised DC of 80 passes through 0.5 × 0.7071 twice and adds 10 to each sample.
    // The arrays have room for n up to 16.
    explicit InverseDct(int n) : n(n)
    {
        for (int x = 0; x < n; ++x) {
            for (int u = 0; u < 8; ++u) {
                const double c = u == 0 ? M_SQRT1_2 : 1.0;
                basis[size_t(x * 8 + u)] =
                    float(0.5 * c * std::cos((2 * x + 1) * u * M_PI / (2.0 * n)));
            }
        }
    }

    // Writes n × n samples at out, rows stride apart.
    void run(const qint16 *coefficients, int kept, const std::array<float, 64> &quant,
             quint8 *out, int stride) const
    {
        // The transform is split in two: rows of frequencies first, then columns. This takes far
        // fewer multiplications than summing all the frequencies for each sample.
        std::array<float, 8 * 16> rows{}; // [v][x]
        for (int v = 0; v < kept; ++v) {
            std::array<float, 8> f{};
            bool any = false;
            for (int u = 0; u < kept; ++u) {
                // Coefficients are packed kept to a row, while the quantisation table keeps its
                // full 8.
                f[size_t(u)] = coefficients[v * kept + u] * quant[size_t(v * 8 + u)];
                any = any || f[size_t(u)] != 0;
            }
            // High-frequency rows are often empty, and their results are already zero.
            if (!any)
                continue;
            for (int x = 0; x < n; ++x) {
                float sum = 0;
                for (int u = 0; u < kept; ++u)
                    sum += basis[size_t(x * 8 + u)] * f[size_t(u)];
                rows[size_t(v * 16 + x)] = sum;
            }
        }
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // 128 undoes JPEG's level shift, and the half makes the truncation to an integer
                // round.
                float sum = 128.5f;
                for (int v = 0; v < kept; ++v)
                    sum += basis[size_t(y * 8 + v)] * rows[size_t(v * 16 + x)];
                // Clamped before the conversion, which a hostile table could overflow.
                out[y * stride + x] = quint8(qBound(0.f, sum, 255.f));
            }
        }
    }

    int n;
    std::array<float, 16 * 8> basis{};
};

// JFIF's YCbCr to RGB in 16-bit fixed point, by table.
class YCbCr
{
public:
    YCbCr()
    {
        for (int i = 0; i < 256; ++i) {
            const int c = i - 128;
            m_red[size_t(i)] = (91881 * c + Half) >> 16;         // 1.402
            m_blue[size_t(i)] = (116130 * c + Half) >> 16;       // 1.772
            // The two green parts stay unshifted, with the rounding half in one of them, so that
            // their sum is rounded once. Red and blue are final: a Cr of 228 adds 9220868 >> 16 =
            // 140.
            m_greenFromCr[size_t(i)] = -46802 * c;               // 0.714136
            m_greenFromCb[size_t(i)] = -22554 * c + Half;        // 0.344136
        }
    }

    QRgb rgb(int y, int cb, int cr) const
    {
        // Sums can leave the byte range: luma 255 with Cr 255 gives 255 + 178 = 433 for red.
        const auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
        return qRgb(clamp(y + m_red[size_t(cr)]),
                    clamp(y + ((m_greenFromCb[size_t(cb)] + m_greenFromCr[size_t(cr)]) >> 16)),
                    clamp(y + m_blue[size_t(cb)]));
    }

private:
    static constexpr int Half = 1 << 15;
    std::array<int, 256> m_red{}, m_blue{}, m_greenFromCr{}, m_greenFromCb{};
};

// Makes the picture one row of MCUs at a time, so that samples are held for a single strip rather
// than for whole planes. It reads the coefficients without changing them.
QImage Decoder::image() const
{
    const int outWidth = int((qint64(width) * m_scale + 7) / 8);
    const int outHeight = int((qint64(height) * m_scale + 7) / 8);
    const bool grey = m_components.size() == 1;
    QImage image(outWidth, outHeight, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // As libjpeg guesses the colour space.
    bool rgb = false;
    // A JFIF segment settles it as YCbCr. Without one, the Adobe transform decides, with 0 meaning
    // RGB, and failing that the component ids.
    if (!grey && !m_jfif) {
        rgb = m_adobeTransform >= 0 ? m_adobeTransform == 0
                                    : m_components[0].id == 'R' && m_components[1].id == 'G'
                                          && m_components[2].id == 'B';
    }

    // One row of MCUs at a time, each component at its own resolution.
    struct Strip
    {
        std::vector<quint8> samples;
        int stride = 0;
        // By output column: the nearest sample and, where the component is
        // half as wide, the next one away, weighted 3:1 as libjpeg does.
        std::vector<int> column, other;
        InverseDct idct;

        int at(const quint8 *row, int x) const
        {
            // The rounding alternates between columns to avoid a bias: samples 100 and 102 give
            // 403 >> 2 = 100 at an even x and 404 >> 2 = 101 at an odd one. If both indices are
            // the same, the sample comes out unchanged.
            return (3 * row[column[size_t(x)]] + row[other[size_t(x)]] + 1 + (x & 1)) >> 2;
        }
    };
    std::vector<Strip> strips;
    for (const Component &c : m_components) {
        Strip s{{}, c.blocksWide * c.size, {}, {}, InverseDct(c.size)};
        s.samples.resize(size_t(s.stride) * c.v * c.size);
        s.column.resize(size_t(outWidth));
        s.other.resize(size_t(outWidth));
        const bool half = m_maxH * m_scale == 2 * c.h * c.size;
        // Samples that belong to the picture, without the padding of the last MCU. For a width of
        // 100 at half resolution and scale 4, this is (50 × 4 + 7) / 8 = 25.
        const int samples = int((qint64(width) * c.h + m_maxH - 1) / m_maxH * c.size + 7) / 8;
        for (int x = 0; x < outWidth; ++x) {
            const int near = int(qint64(x) * c.h * c.size / (m_maxH * m_scale));
            s.column[size_t(x)] = near;
            // Even columns lean to the left neighbour and odd ones to the right. With 25 samples,
            // output column 49 is nearest to sample 24, and its neighbour 25 is held to 24 so that
            // padding is not blended in.
            s.other[size_t(x)] = !half ? near : qBound(0, near + (x & 1 ? 1 : -1), samples - 1);
        }
        strips.push_back(std::move(s));
    }
    const YCbCr colour;
    const int mcuRows = m_maxV * m_scale;
    for (int my = 0; my < m_mcusHigh; ++my) {
        for (size_t i = 0; i < m_components.size(); ++i) {
            const Component &c = m_components[i];
            Strip &s = strips[i];
            for (int by = 0; by < c.v; ++by) {
                for (int bx = 0; bx < c.blocksWide; ++bx) {
                    const size_t block = size_t(my * c.v + by) * c.blocksWide + bx;
                    s.idct.run(c.coefficients.data() + block * c.kept * c.kept, c.kept, c.quant,
                               s.samples.data() + size_t(by * c.size) * s.stride + bx * c.size,
                               s.stride);
                }
            }
        }
        // The last row of MCUs usually reaches below the picture.
        const int last = qMin((my + 1) * mcuRows, outHeight);
        for (int y = my * mcuRows; y < last; ++y) {
            std::array<const quint8 *, 3> row{};
            for (size_t i = 0; i < m_components.size(); ++i) {
                const Component &c = m_components[i];
                const int line = int(qint64(y) * c.v * c.size / mcuRows) - my * c.v * c.size;
                row[i] = strips[i].samples.data() + size_t(line) * strips[i].stride;
            }
            if (grey) {
                quint8 *out = image.scanLine(y);
                for (int x = 0; x < outWidth; ++x)
                    out[x] = quint8(strips[0].at(row[0], x));
                continue;
            }
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < outWidth; ++x) {
                const int a = strips[0].at(row[0], x);
                const int b = strips[1].at(row[1], x);
                const int d = strips[2].at(row[2], x);
                out[x] = rgb ? qRgb(a, b, d) : colour.rgb(a, b, d);
            }
        }
    }
    return image;
}

} // namespace

// Reading moves the device on by whole buffers, beyond the header itself; to decode from the same
// device afterwards, it has to be put back to the start.
bool ProgressiveJpeg::tooLargeForLibjpeg(QIODevice *device)
{
    return device && Decoder(device).tooLargeForLibjpeg();
}

// Picks the smallest scale that still covers the request, decodes at it, and leaves the remaining
// reduction to a smooth scaling. Returns a null image when there is no device, the size is empty
// or the decoder refuses the file.
QImage ProgressiveJpeg::read(QIODevice *device, const QSize &scaledSize, const QRect &scaledClip)
{
    Decoder decoder(device);
    if (!device || scaledSize.isEmpty() || !decoder.readFrame())
        return QImage();
    const int width = decoder.width;
    const int height = decoder.height;

    // Qt's JPEG handler cuts before scaling when the cut maps back onto
    // whole pixels, and then decodes at a power of two that keeps them.
    QSize scaled = scaledSize;
    QRect clip;
    QRect scaledCut = scaledClip;
    if (!scaledCut.isEmpty() && width % scaled.width() == 0 && height % scaled.height() == 0) {
        // Maps the cut back to file pixels. At 800 wide scaled to 200, a cut from 10 with width 50
        // starts at 40 and is 60 × 4 - 40 = 200 wide. QRect's right() is the last column inside,
        // hence the added one.
        const int x = scaledCut.x() * width / scaled.width();
        const int y = scaledCut.y() * height / scaled.height();
        clip = QRect(x, y, (scaledCut.right() + 1) * width / scaled.width() - x,
                     (scaledCut.bottom() + 1) * height / scaled.height() - y);
        // The cut is now made before scaling, so the target is the size of the cut, and the cut at
        // the end is cleared so as not to be applied twice.
        scaled = scaledCut.size();
        scaledCut = QRect();
    }
    int denominator = 1;
    int scale = 8;
    if (clip.isEmpty()) {
        const double f = qMin(double(width) / scaled.width(), double(height) / scaled.height());
        // Rounded up so that the decoded picture is not smaller than asked: 1000 to 300 gives 8 /
        // 3.33 = 2.4, so scale 3 and 375 pixels. An enlargement is decoded at full size.
        scale = qBound(1, qCeil(8 / f), 8);
    } else {
        const int ratio = qMin(clip.width() / scaled.width(), clip.height() / scaled.height());
        denominator = ratio < 2 ? 1 : ratio < 4 ? 2 : ratio < 8 ? 4 : 8;
        // The cut must fall on whole pixels of the reduced picture: an x of 6 does not divide by
        // 4, so the denominator drops to 2.
        while (denominator > 1
               && (clip.x() % denominator || clip.y() % denominator
                   || clip.width() % denominator || clip.height() % denominator))
            denominator /= 2;
        scale = 8 / denominator;
    }
    if (!decoder.decode(scale))
        return QImage();
    decoder.dropMasks();
    QImage image = decoder.image();
    if (!clip.isEmpty()) {
        // Held to the picture, because QImage::copy() would otherwise add blank pixels for the
        // area outside.
        const QRect inside = QRect(clip.x() / denominator, clip.y() / denominator,
                                   clip.width() / denominator, clip.height() / denominator)
                                 .intersected(image.rect());
        image = image.copy(inside);
    }
    if (scaled != image.size())
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Reached with a cut when the sizes did not divide evenly, so the whole picture was scaled
    // first.
    if (!scaledCut.isEmpty())
        image = image.copy(scaledCut);
    return image;
}
