#include "platform/files/PngRows.h"

#include <QIODevice>

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {

// libpng leaves by longjmp on any error: what it runs through holds no C++
// object, and everything with a destructor lives in read().

void readFromDevice(png_structp png, png_bytep data, size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ends early");
}

struct Header
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    bool alpha = false;
    size_t rowBytes = 0;
};

// Reads the header and asks libpng for 8-bit RGBA rows.
bool readHeader(png_structp png, png_infop info, Header *h)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &h->width, &h->height, &depth, &colour, &interlace, nullptr, nullptr);
    h->interlaced = interlace != PNG_INTERLACE_NONE;
    h->alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_scale_16(png);
    if (!(colour & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    h->rowBytes = png_get_rowbytes(png, info);
    return h->rowBytes >= size_t(h->width) * 4;
}

// Where the picture's columns and rows go: -1 outside the part kept.
struct Plan
{
    const int *columnOf; // per column of the file
    const int *rowOf;    // per row of the file
    int width;           // of the result
    bool alpha;
    bool interlaced;
    quint64 *sums;       // 4 per pixel of the result: one row of them, or all when interlaced
    png_bytep row;
};

// Adds one row of the file (pixels step apart from first on) to the sums of row y.
inline void add(const Plan &p, png_const_bytep pixels, png_uint_32 count, int first, int step, int y)
{
    const int to = p.rowOf[y];
    if (to < 0)
        return;
    quint64 *sums = p.sums + (p.interlaced ? size_t(to) * size_t(p.width) * 4 : 0);
    for (png_uint_32 c = 0; c < count; ++c, pixels += 4) {
        const int x = p.columnOf[first + int(c) * step];
        if (x < 0)
            continue;
        quint64 *s = sums + size_t(x) * 4;
        if (p.alpha) {
            const unsigned a = pixels[3];
            s[0] += pixels[0] * a;
            s[1] += pixels[1] * a;
            s[2] += pixels[2] * a;
            s[3] += a;
        } else {
            s[0] += pixels[0];
            s[1] += pixels[1];
            s[2] += pixels[2];
        }
    }
}

// Runs fill(resultRow) after the last file row of each result row, when the file is not interlaced.
// A file damaged after its last row still gives its picture.
template <typename Fill>
bool readRows(png_structp png, png_infop info, const Header &h, const Plan &p, Fill &fill,
              bool *allRows)
{
    if (setjmp(png_jmpbuf(png)))
        return *allRows;
    if (!h.interlaced) {
        for (png_uint_32 y = 0; y < h.height; ++y) {
            png_read_row(png, p.row, nullptr);
            add(p, p.row, h.width, 0, 1, int(y));
            const int to = p.rowOf[y];
            if (to >= 0 && (y + 1 == h.height || p.rowOf[y + 1] != to))
                fill(to);
        }
    } else {
        // Without libpng's interlace handling each pass comes as a picture of its own.
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 columns = PNG_PASS_COLS(h.width, pass);
            const png_uint_32 rows = PNG_PASS_ROWS(h.height, pass);
            if (columns == 0 || rows == 0)
                continue;
            for (png_uint_32 r = 0; r < rows; ++r) {
                png_read_row(png, p.row, nullptr);
                add(p, p.row, columns, int(PNG_PASS_START_COL(pass)),
                    1 << PNG_PASS_COL_SHIFT(pass), int(PNG_ROW_FROM_PASS_ROW(r, pass)));
            }
        }
    }
    *allRows = true;
    png_read_end(png, info);
    return true;
}

// For each of n places of the file, the place of the result it falls on
// (scaled to `scaled`, then cut from `from` for `length`), and how many fall
// on each place of the result.
void mapPlaces(int n, int scaled, int from, int length, std::vector<int> &of,
               std::vector<quint64> &counts)
{
    of.assign(size_t(n), -1);
    counts.assign(size_t(length), 0);
    for (int i = 0; i < n; ++i) {
        const int to = int(qint64(i) * scaled / n) - from;
        if (to >= 0 && to < length) {
            of[size_t(i)] = to;
            ++counts[size_t(to)];
        }
    }
}

struct PngReader
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

} // namespace

QImage PngRows::read(QIODevice *device, const QSize &scaledSize, const QRect &scaledClip)
{
    PngReader reader;
    if (!reader.info || scaledSize.isEmpty())
        return QImage();
    png_set_read_fn(reader.png, device, readFromDevice);
    // The file's own limits are the caller's: it checked the size against its budget.
    png_set_user_limits(reader.png, 0x7fffffff, 0x7fffffff);
    Header h;
    if (!readHeader(reader.png, reader.info, &h))
        return QImage();
    const QRect clip = scaledClip.isNull() ? QRect(QPoint(0, 0), scaledSize)
                                           : scaledClip.intersected(QRect(QPoint(0, 0), scaledSize));
    if (clip.isEmpty() || scaledSize.width() > qint64(h.width)
        || scaledSize.height() > qint64(h.height))
        return QImage();

    std::vector<int> columnOf, rowOf;
    std::vector<quint64> columnCount, rowCount;
    mapPlaces(int(h.width), scaledSize.width(), clip.x(), clip.width(), columnOf, columnCount);
    mapPlaces(int(h.height), scaledSize.height(), clip.y(), clip.height(), rowOf, rowCount);
    QImage image(clip.size(), h.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    std::vector<png_byte> row(h.rowBytes);
    std::vector<quint64> sums(size_t(clip.width()) * 4 * (h.interlaced ? size_t(clip.height()) : 1));
    const Plan plan{columnOf.data(), rowOf.data(), clip.width(), h.alpha, h.interlaced,
                    sums.data(), row.data()};

    const auto fill = [&](int y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        quint64 *s = sums.data() + (h.interlaced ? size_t(y) * size_t(clip.width()) * 4 : 0);
        for (int x = 0; x < clip.width(); ++x, s += 4) {
            const quint64 n = columnCount[size_t(x)] * rowCount[size_t(y)];
            const auto mean = [&](quint64 sum, quint64 of) { return int((sum + of / 2) / of); };
            if (h.alpha) {
                const int a = mean(s[3], n);
                line[x] = qRgba(qMin(a, mean(s[0], 255 * n)), qMin(a, mean(s[1], 255 * n)),
                                qMin(a, mean(s[2], 255 * n)), a);
            } else {
                line[x] = qRgb(mean(s[0], n), mean(s[1], n), mean(s[2], n));
            }
            if (!h.interlaced)
                s[0] = s[1] = s[2] = s[3] = 0;
        }
    };
    bool allRows = false;
    if (!readRows(reader.png, reader.info, h, plan, fill, &allRows))
        return QImage();
    if (h.interlaced) {
        for (int y = 0; y < clip.height(); ++y)
            fill(y);
    }
    return image;
}
