// Writers of the test map files.
#include "map_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace maptest {

Bytes png_file(const Picture &picture, PngKind kind)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(picture.width);
    png.height = png_uint_32(picture.height);
    png.format = kind == PngKind::rgb ? PNG_FORMAT_RGB : kind == PngKind::rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_GRAY;
    const int channels = kind == PngKind::rgb ? 3 : kind == PngKind::rgba ? 4 : 1;
    Bytes pixels;
    for (const Texel &t : picture.texels) {
        const std::uint8_t all[4] = {t.r, t.g, t.b, t.a};
        pixels.insert(pixels.end(), all, all + channels);
    }
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(png.message);
    Bytes out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(png.message);
    out.resize(size);
    return out;
}

Bytes jpeg_file(const Picture &picture, bool grey, int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row;
    for (int y = 0; y < picture.height; ++y) {
        row.clear();
        for (int x = 0; x < picture.width; ++x) {
            const Texel &t = picture.at(x, y);
            row.push_back(t.r);
            if (!grey) {
                row.push_back(t.g);
                row.push_back(t.b);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void put_u16(Bytes &bytes, std::size_t at, std::uint32_t value)
{
    bytes.at(at) = std::uint8_t(value);
    bytes.at(at + 1) = std::uint8_t(value >> 8);
}

void put_u32(Bytes &bytes, std::size_t at, std::uint32_t value)
{
    put_u16(bytes, at, value & 0xffff);
    put_u16(bytes, at + 2, value >> 16);
}

Bytes bmp_file(const Picture &picture, int bits, const std::vector<Texel> &palette, bool top_down, bool full_table)
{
    const std::size_t table = bits == 24 ? 0 : full_table ? std::size_t(1) << bits : palette.size();
    const std::size_t stride = std::size_t((picture.width * bits + 31) / 32 * 4);
    const std::size_t offset = 14 + 40 + 4 * table;
    Bytes out(offset + stride * std::size_t(picture.height), 0);
    out[0] = 'B';
    out[1] = 'M';
    put_u32(out, 2, std::uint32_t(out.size()));
    put_u32(out, 10, std::uint32_t(offset));
    put_u32(out, 14, 40);
    put_u32(out, 18, std::uint32_t(picture.width));
    put_u32(out, 22, std::uint32_t(top_down ? -picture.height : picture.height));
    put_u16(out, 26, 1);
    put_u16(out, 28, std::uint32_t(bits));
    put_u32(out, 46, full_table ? 0 : std::uint32_t(table));
    for (std::size_t i = 0; i < palette.size() && i < table; ++i) {
        out[54 + 4 * i] = palette[i].b;
        out[55 + 4 * i] = palette[i].g;
        out[56 + 4 * i] = palette[i].r;
    }
    for (int y = 0; y < picture.height; ++y) {
        const int file_row = top_down ? y : picture.height - 1 - y;
        std::uint8_t *row = out.data() + offset + std::size_t(file_row) * stride;
        for (int x = 0; x < picture.width; ++x) {
            const Texel &t = picture.at(x, y);
            if (bits == 24) {
                row[3 * x] = t.b, row[3 * x + 1] = t.g, row[3 * x + 2] = t.r;
                continue;
            }
            unsigned index = 0;
            while (index < palette.size() && !(palette[index] == t))
                ++index;
            if (index == palette.size())
                throw std::logic_error("texel colour not in the palette");
            const int bit = x * bits;
            row[bit / 8] |= std::uint8_t(index << (8 - bits - bit % 8));
        }
    }
    return out;
}

Bytes raw_file(const Picture &picture, bool height_map)
{
    Bytes out(4);
    put_u16(out, 0, std::uint32_t(picture.width));
    put_u16(out, 2, std::uint32_t(picture.height));
    for (const Texel &t : picture.texels) {
        out.push_back(t.r);
        if (!height_map) {
            out.push_back(t.g);
            out.push_back(t.b);
        }
    }
    return out;
}

TempDir::TempDir()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/mipmap_test_XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string &name, const Bytes &bytes) const
{
    const std::string full = path_ + "/" + name;
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

} // namespace maptest
