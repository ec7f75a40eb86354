/*
 * The picture is turned once into planes of quantised coefficients, which every scan then reads
 * without changing them. Header segments go out first: one quantisation table, the frame, and one
 * DC and one AC Huffman table shared by the components. Each scan then walks its blocks and codes
 * them through the bit writer, whose bytes are appended after the scan header. DC predictions, the
 * pending end-of-band run and the restart count belong to a single scan and start afresh with the
 * next.
 */
#pragma once

// Writes progressive JPEGs of the shapes Qt's writer does not make: any
// sampling factors, grey, a restart interval. Spectral selection only (a DC
// scan of all components, then two AC bands per component with end-of-band
// runs); Qt's writer covers successive approximation.

#include <QByteArray>
#include <QImage>

#include <array>
#include <cmath>
#include <vector>

namespace ProgressiveWriter {

struct Options
{
    int lumaH = 1; // luma sampling factors; chroma is 1 × 1
    int lumaV = 1;
    bool grey = false;
    // Counted in MCUs when a scan has several components, in blocks when it has one; 0 writes no
    // restart markers.
    int restartInterval = 0;
    // Written as one byte and used as a divisor, so 1 to 255. It must also be coarse enough to
    // keep AC values within size 10.
    int quality = 4; // every quantisation step
};

namespace detail {

constexpr std::array<int, 64> ZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

class Bits
{
public:
    QByteArray bytes;

    // Takes the lowest length bits of value, highest first; a length of 0 writes nothing.
    void put(int value, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            m_acc = (m_acc << 1) | ((value >> i) & 1);
            if (++m_count == 8) {
                bytes.append(char(m_acc));
                // A zero after each 0xFF keeps a decoder from taking coded data for a marker.
                if (m_acc == 0xFF)
                    bytes.append('\0');
                m_acc = m_count = 0;
            }
        }
    }
    // Pads the last byte with ones; on a byte boundary it adds nothing.
    void flush()
    {
        while (m_count)
            put(1, 1);
    }

private:
    int m_acc = 0;
    int m_count = 0;
};

// Bits needed for the absolute value: 0 gives 0, and both 5 and -5 give 3.
inline int magnitude(int v)
{
    int s = 0;
    for (int a = std::abs(v); a; a >>= 1)
        ++s;
    return s;
}

// DC: categories 0..11, four bits each. AC: every run/size up to size 10,
// eight bits each, the code being its index.
inline int acCode(int symbol)
{
    // Run 2, size 3 is 2 * 11 + 3 = 25. A size of 11 would land on the next run's size 0.
    return (symbol >> 4) * 11 + (symbol & 15);
}

// Blocks are stored row by row and padded to whole MCUs; the used counts cover only those holding
// the component's own samples.
struct Plane
{
    int h = 1, v = 1;
    int blocksWide = 0, blocksHigh = 0, usedWide = 0, usedHigh = 0;
    std::vector<std::array<int, 64>> blocks; // quantised, natural order
};

inline void segment(QByteArray &out, int marker, const QByteArray &payload)
{
    out.append(char(0xFF)).append(char(marker));
    // The length counts its own two bytes but not the marker: a payload of 65 gives 67.
    const int length = int(payload.size()) + 2;
    out.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
}

} // namespace detail

inline QByteArray write(const QImage &source, const Options &o)
{
    using namespace detail;
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    const int count = o.grey ? 1 : 3;
    const int maxH = o.grey ? 1 : o.lumaH;
    const int maxV = o.grey ? 1 : o.lumaV;
    // Rounded up to whole MCUs: 900 pixels at 16 per MCU make 57.
    const int mcusWide = (width + 8 * maxH - 1) / (8 * maxH);
    const int mcusHigh = (height + 8 * maxV - 1) / (8 * maxV);

    std::array<float, 64> basis{}; // [x][u]
    for (int x = 0; x < 8; ++x) {
        for (int u = 0; u < 8; ++u)
            basis[size_t(x * 8 + u)] = float(0.5 * (u ? 1.0 : M_SQRT1_2)
                                             * std::cos((2 * x + 1) * u * M_PI / 16));
    }
    const auto sampleOf = [&](int c, int x, int y) {
        // Padding blocks reach past the picture, so the edge pixels are repeated there.
        const QRgb p = image.pixel(qBound(0, x, width - 1), qBound(0, y, height - 1));
        const float r = qRed(p), g = qGreen(p), b = qBlue(p);
        if (c == 0)
            return 0.299f * r + 0.587f * g + 0.114f * b;
        if (c == 1)
            return -0.168736f * r - 0.331264f * g + 0.5f * b + 128;
        return 0.5f * r - 0.418688f * g - 0.081312f * b + 128;
    };

    std::vector<Plane> planes(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        Plane &p = planes[size_t(c)];
        p.h = c == 0 ? maxH : 1;
        p.v = c == 0 ? maxV : 1;
        p.blocksWide = mcusWide * p.h;
        p.blocksHigh = mcusHigh * p.v;
        // Round up to samples, then to blocks. 900 pixels with lumaH 2: luma uses 113 of 114
        // blocks, chroma 450 samples in 57.
        p.usedWide = ((width * p.h + maxH - 1) / maxH + 7) / 8;
        p.usedHigh = ((height * p.v + maxV - 1) / maxV + 7) / 8;
        const int sx = maxH / p.h;
        const int sy = maxV / p.v;
        p.blocks.resize(size_t(p.blocksWide) * p.blocksHigh);
        for (int by = 0; by < p.blocksHigh; ++by) {
            for (int bx = 0; bx < p.blocksWide; ++bx) {
                std::array<float, 64> f{};
                for (int y = 0; y < 8; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        float sum = 0;
                        for (int dy = 0; dy < sy; ++dy) {
                            for (int dx = 0; dx < sx; ++dx)
                                sum += sampleOf(c, (bx * 8 + x) * sx + dx,
                                                (by * 8 + y) * sy + dy);
                        }
                        // The mean of the pixels under one sample, shifted to be centred on zero
                        // as the transform expects.
                        f[size_t(y * 8 + x)] = sum / float(sx * sy) - 128;
                    }
                }
                // The 8 × 8 transform is done as rows, then columns, each with the same basis.
                std::array<float, 64> rows{};
                for (int y = 0; y < 8; ++y) {
                    for (int u = 0; u < 8; ++u) {
                        float sum = 0;
                        for (int x = 0; x < 8; ++x)
                            sum += basis[size_t(x * 8 + u)] * f[size_t(y * 8 + x)];
                        rows[size_t(y * 8 + u)] = sum;
                    }
                }
                std::array<int, 64> &q = p.blocks[size_t(by * p.blocksWide + bx)];
                for (int v = 0; v < 8; ++v) {
                    for (int u = 0; u < 8; ++u) {
                        float sum = 0;
                        for (int y = 0; y < 8; ++y)
                            sum += basis[size_t(y * 8 + v)] * rows[size_t(y * 8 + u)];
                        q[size_t(v * 8 + u)] = int(std::lround(sum / float(o.quality)));
                    }
                }
            }
        }
    }

    QByteArray out("\xFF\xD8", 2);
    QByteArray dqt(1, '\0');
    dqt.append(QByteArray(64, char(o.quality)));
    segment(out, 0xDB, dqt);
    QByteArray sof;
    sof.append(char(8)).append(char(height >> 8)).append(char(height & 0xFF));
    sof.append(char(width >> 8)).append(char(width & 0xFF)).append(char(count));
    for (int c = 0; c < count; ++c) {
        const Plane &p = planes[size_t(c)];
        sof.append(char(c + 1)).append(char(p.h << 4 | p.v)).append('\0');
    }
    segment(out, 0xC2, sof);
    QByteArray dht(1, '\0');
    QByteArray counts(16, '\0');
    // Twelve codes of four bits are numbered upwards from 0, so each category is its own code and
    // 1111 stays free.
    counts[3] = 12;
    dht.append(counts);
    for (int s = 0; s < 12; ++s)
        dht.append(char(s));
    dht.append(char(0x10));
    counts.fill('\0');
    counts[7] = char(176);
    dht.append(counts);
    // The order must match acCode(), since a symbol's position here is its code.
    for (int r = 0; r < 16; ++r) {
        for (int s = 0; s <= 10; ++s)
            dht.append(char(r << 4 | s));
    }
    segment(out, 0xC4, dht);
    if (o.restartInterval) {
        segment(out, 0xDD, QByteArray(1, char(o.restartInterval >> 8))
                               + QByteArray(1, char(o.restartInterval & 0xFF)));
    }

    const auto scan = [&](const std::vector<int> &components, int ss, int se) {
        QByteArray sos(1, char(components.size()));
        for (int c : components)
            sos.append(char(c + 1)).append('\0');
        sos.append(char(ss)).append(char(se)).append('\0');
        segment(out, 0xDA, sos);
        Bits bits;
        std::vector<int> predictions(size_t(count), 0);
        int eobRun = 0;
        int units = 0;
        int restarts = 0;
        // A negative value is stored less one, modulo 2^s, so its top bit is 0: with s = 3, 5 is
        // 101 and -5 is 010.
        const auto value = [&](int v, int s) { bits.put(v >= 0 ? v : v + (1 << s) - 1, s); };
        const auto endRun = [&] {
            if (!eobRun)
                return;
            // A run of 5 gives r = 2: symbol 0x20, then 5 - 4 = 1 in two bits.
            const int r = magnitude(eobRun) - 1;
            bits.put(acCode(r << 4), 8);
            value(eobRun - (1 << r), r);
            eobRun = 0;
        };
        const auto nextUnit = [&] {
            // Checked before a unit, so no marker follows the last one. The pending run and
            // padding must come first, and the marker bypasses put() to avoid a stuffed zero.
            if (o.restartInterval && units && units % o.restartInterval == 0) {
                endRun();
                bits.flush();
                bits.bytes.append(char(0xFF)).append(char(0xD0 + restarts++ % 8));
                std::fill(predictions.begin(), predictions.end(), 0);
            }
            ++units;
        };
        const auto block = [&](int c, const std::array<int, 64> &q) {
            if (ss == 0) {
                const int diff = q[0] - predictions[size_t(c)];
                predictions[size_t(c)] = q[0];
                bits.put(magnitude(diff), 4);
                value(diff, magnitude(diff));
                return;
            }
            int last = -1;
            for (int k = ss; k <= se; ++k) {
                if (q[size_t(ZigZag[size_t(k)])])
                    last = k;
            }
            if (last < 0) {
                // The longest run the symbols can hold: r = 15 would be 0xF0, which means sixteen
                // zeros.
                if (++eobRun == 0x7FFF)
                    endRun();
                return;
            }
            // The pending run covers earlier blocks, so it must precede this block's coefficients.
            endRun();
            int run = 0;
            for (int k = ss; k <= last; ++k) {
                const int v = q[size_t(ZigZag[size_t(k)])];
                if (!v) {
                    ++run;
                    continue;
                }
                // Twenty zeros before a value become one 0xF0 and a run of 4.
                for (; run > 15; run -= 16)
                    bits.put(acCode(0xF0), 8);
                bits.put(acCode(run << 4 | magnitude(v)), 8);
                value(v, magnitude(v));
                run = 0;
            }
            // The zeros after the last value open a new run, which following empty blocks extend.
            if (last < se)
                ++eobRun;
        };
        // A scan of one component leaves out the padding blocks and goes row by row, whatever the
        // sampling factors.
        if (components.size() == 1) {
            const Plane &p = planes[size_t(components[0])];
            for (int by = 0; by < p.usedHigh; ++by) {
                for (int bx = 0; bx < p.usedWide; ++bx) {
                    nextUnit();
                    block(components[0], p.blocks[size_t(by * p.blocksWide + bx)]);
                }
            }
        } else {
            for (int my = 0; my < mcusHigh; ++my) {
                for (int mx = 0; mx < mcusWide; ++mx) {
                    nextUnit();
                    for (int c : components) {
                        const Plane &p = planes[size_t(c)];
                        for (int y = 0; y < p.v; ++y) {
                            for (int x = 0; x < p.h; ++x)
                                block(c, p.blocks[size_t((my * p.v + y) * p.blocksWide
                                                         + mx * p.h + x)]);
                        }
                    }
                }
            }
        }
        endRun();
        bits.flush();
        out.append(bits.bytes);
    };

    std::vector<int> all;
    for (int c = 0; c < count; ++c)
        all.push_back(c);
    // The DC scan has to come before any AC scan of the same component.
    scan(all, 0, 0);
    for (int c = 0; c < count; ++c) {
        scan({c}, 1, 5);
        scan({c}, 6, 63);
    }
    out.append("\xFF\xD9", 2);
    return out;
}

} // namespace ProgressiveWriter
