#pragma once

// PNGs Qt does not write: interlaced ones, and pictures of any size written a
// row at a time, so a 20000 x 20000 file needs no 1.6 GB image in memory.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

namespace PngWriter {

enum class Kind { Rgb, Rgba, Grey, GreyAlpha, Palette };

struct Options
{
    Kind kind = Kind::Rgb;
    int bitDepth = 8;         // 8 or 16 (not for Palette)
    bool interlaced = false;  // Adam7
    int compression = 6;      // zlib level; 0 stores: the file's size depends on the picture's only
};

inline int channels(Kind kind)
{
    switch (kind) {
    case Kind::Rgb:
        return 3;
    case Kind::Rgba:
        return 4;
    case Kind::Grey:
        return 1;
    case Kind::GreyAlpha:
        return 2;
    case Kind::Palette:
        return 1;
    }
    return 3;
}

// pixel(x, y) gives the colour of each pixel, asked row by row (and again for
// each pass of an interlaced file). palette: the colours of a Palette file,
// and pixel's colours must be among them.
inline bool write(const QString &path, const QSize &size, const Options &o,
                  const std::function<QRgb(int x, int y)> &pixel,
                  const QList<QRgb> &palette = {})
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, o.compression);
    static const int types[] = {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_GRAY,
                                PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_PALETTE};
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), o.bitDepth,
                 types[int(o.kind)], o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (o.kind == Kind::Palette) {
        std::vector<png_color> colours;
        std::vector<png_byte> alphas;
        for (QRgb c : palette) {
            colours.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
            alphas.push_back(png_byte(qAlpha(c)));
        }
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    const int n = channels(o.kind);
    const int bytes = o.bitDepth / 8;
    std::vector<png_byte> row(size_t(size.width()) * n * bytes);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < size.height(); ++y) {
            png_byte *p = row.data();
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = pixel(x, y);
                int values[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
                int count = n;
                if (o.kind == Kind::Grey || o.kind == Kind::GreyAlpha) {
                    values[0] = qGray(c);
                    values[1] = qAlpha(c);
                } else if (o.kind == Kind::Palette) {
                    values[0] = int(palette.indexOf(c));
                    count = 1;
                }
                for (int i = 0; i < count; ++i) {
                    if (bytes == 2) {
                        // The 8-bit value in both bytes: 16 bits that stand for it exactly.
                        *p++ = png_byte(values[i]);
                        *p++ = png_byte(values[i]);
                    } else {
                        *p++ = png_byte(values[i]);
                    }
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

// The picture as a PNG of this kind.
inline bool write(const QString &path, const QImage &image, const Options &o)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> palette;
    if (o.kind == Kind::Palette) {
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                if (!palette.contains(argb.pixel(x, y)) && palette.size() < 256)
                    palette.append(argb.pixel(x, y));
            }
        }
    }
    return write(path, argb.size(), o, [&](int x, int y) { return argb.pixel(x, y); }, palette);
}

} // namespace PngWriter
