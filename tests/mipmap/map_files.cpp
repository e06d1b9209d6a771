// Writers of the test map files.
#include "map_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace maptest {

// Encodes through libpng's simplified API. A grey file takes its value from the red channel, and
// alpha is stored for PngKind::rgba alone.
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
        // Copies the leading channels of the texel, which leaves the rows tightly packed, as the
        // row stride of 0 in the calls below expects.
        pixels.insert(pixels.end(), all, all + channels);
    }
    png_alloc_size_t size = 0;
    // With no output buffer, the call reports in `size` how many bytes the file needs. The second
    // call writes the file and sets `size` to the bytes used, to which the result is trimmed.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(png.message);
    Bytes out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(png.message);
    out.resize(size);
    return out;
}

namespace {

// A JPEG of the picture with libjpeg's defaults, changed by configure before it compresses.
template <typename Configure>
Bytes compress_jpeg(const Picture &picture, bool grey, Configure configure)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before the compressor is created, because creation can
    // already report errors through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    // Starting from null and 0 makes libjpeg allocate the buffer and replace it as it grows. The
    // caller owns the result and must release it with free.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. The configure step
    // follows, because the defaults would overwrite its choices.
    jpeg_set_defaults(&cinfo);
    configure(cinfo);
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
    // Flushes the last bytes; `buffer` and `size` describe the complete file only from here on.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Most significant byte first, as PNG stores its numbers: 13 becomes 0, 0, 0, 13. The bytes must
// already exist, since `at` throws instead of growing the vector.
void put_u32_be(Bytes &bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes.at(at + i) = std::uint8_t(value >> (24 - 8 * i));
}

// Appends a PNG chunk: length, type, data and the CRC of type and data.
void append_png_chunk(Bytes &png, const char *type, const Bytes &data)
{
    // The length counts the data alone, while the CRC skips these four bytes and covers the type
    // and the data. An empty chunk such as IEND therefore has length 0 and takes 12 bytes.
    Bytes chunk(4);
    put_u32_be(chunk, 0, std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    chunk.resize(chunk.size() + 4);
    put_u32_be(chunk, chunk.size() - 4, std::uint32_t(crc32(0, chunk.data() + 4, uInt(4 + data.size()))));
    png.insert(png.end(), chunk.begin(), chunk.end());
}

} // namespace

Bytes png_bilevel_file(const Picture &picture)
{
    // each row: its filter (none), then the texels eight to a byte from the highest bit
    const std::size_t stride = (std::size_t(picture.width) + 7) / 8;
    // One bit per texel, rounded up to whole bytes for each row: a width of 9 takes 2 bytes. A red
    // value of 128 or more sets the bit, so x = 9 sets 0x40 in the second byte.
    Bytes rows;
    for (int y = 0; y < picture.height; ++y) {
        rows.push_back(0);
        const std::size_t at = rows.size();
        rows.resize(at + stride, 0);
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y).r >= 128)
                rows[at + std::size_t(x) / 8] |= std::uint8_t(0x80u >> (x % 8));
    }
    // The worst-case size goes in as the capacity of the buffer; compress2 replaces it with the
    // real length, to which the buffer is then cut.
    uLongf packed_size = compressBound(uLong(rows.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, rows.data(), uLong(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot deflate the PNG rows");
    packed.resize(packed_size);

    // width, height, bit depth 1, colour type 0 (grey), deflate, adaptive filters, no interlace
    Bytes header(13, 0);
    put_u32_be(header, 0, std::uint32_t(picture.width));
    put_u32_be(header, 4, std::uint32_t(picture.height));
    header[8] = 1;
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    append_png_chunk(out, "IHDR", header);
    append_png_chunk(out, "IDAT", packed);
    append_png_chunk(out, "IEND", {});
    return out;
}

Bytes jpeg_file(const Picture &picture, bool grey, int quality)
{
    // TRUE limits the quantisation values to 255, the most that a baseline file can hold.
    return compress_jpeg(picture, grey, [&](jpeg_compress_struct &cinfo) { jpeg_set_quality(&cinfo, quality, TRUE); });
}

Bytes jpeg_file(const Picture &picture, JpegCoding coding, bool grey)
{
    // Lives out here because `cinfo.scan_info` keeps a pointer to it until compression ends, after
    // the lambda has returned. There is room for the shared first scan and one more per component;
    // the zeros select coefficient 0 at full precision.
    jpeg_scan_info scans[1 + MAX_COMPS_IN_SCAN]{};
    return compress_jpeg(picture, grey, [&](jpeg_compress_struct &cinfo) {
        jpeg_set_quality(&cinfo, 95, TRUE);
        cinfo.arith_code = coding == JpegCoding::Arithmetic || coding == JpegCoding::ArithmeticProgressive;
        cinfo.optimize_coding = !cinfo.arith_code; // tables fitted to the picture; arithmetic coding adapts
        if (coding != JpegCoding::Progressive && coding != JpegCoding::ArithmeticProgressive)
            return;
        const int components = cinfo.num_components;
        // The first scan carries the DC coefficient of all components together. The AC
        // coefficients, 1 to 63, follow in one scan per component, since a progressive AC scan may
        // hold just one. Colour gives four scans and grey two. libjpeg recognises the progressive
        // mode from these ranges.
        scans[0].comps_in_scan = components;
        for (int c = 0; c < components; ++c) {
            scans[0].component_index[c] = c;
            jpeg_scan_info &ac = scans[1 + c];
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            ac.Ss = 1;
            ac.Se = 63;
        }
        cinfo.scan_info = scans;
        cinfo.num_scans = 1 + components;
    });
}

// Changes the size in the header and leaves the coded data as it was, so the file can claim a
// picture that its data does not match.
Bytes with_jpeg_size(Bytes jpeg, std::uint16_t width, std::uint16_t height)
{
    // the marker segments after the start of image, up to the frame header (SOF0 to SOF15 but
    // DHT, JPG and DAC)
    std::size_t at = 2;
    // The bound guarantees that the size fields at `at + 5` to `at + 8` can be reached.
    while (at + 9 <= jpeg.size() && jpeg[at] == 0xff) {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            // Behind the marker come two bytes of length and one of precision, then the height
            // before the width, high byte first.
            jpeg[at + 5] = std::uint8_t(height >> 8), jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8), jpeg[at + 8] = std::uint8_t(width);
            return jpeg;
        }
        // The stored length includes its own two bytes but not the two of the marker: a length of
        // 16 moves on by 18.
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    throw std::logic_error("no JPEG frame header");
}

Bytes with_png_size(Bytes png, std::uint32_t width, std::uint32_t height)
{
    // the header chunk right after the signature: length, type, width, height, ..., CRC of type
    // and data
    put_u32_be(png, 16, width);
    put_u32_be(png, 20, height);
    // Must follow both size changes, as it covers them: 17 bytes from offset 12 are the 4 of the
    // type and the 13 of the header data. The checksum itself sits right after them, at 29.
    put_u32_be(png, 29, std::uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

// Low byte first, as the BMP and raw headers need; bits above the lowest 16 are dropped. Like the
// big-endian writer, it throws if the bytes do not exist yet.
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
    // Entries in the colour table: none for 24 bits, all 2^bits for a full table, else just the
    // given palette. In a full table the entries past the palette stay black.
    const std::size_t table = bits == 24 ? 0 : full_table ? std::size_t(1) << bits : palette.size();
    // Rows are padded to a multiple of 4 bytes: 5 texels of 8 bits are 40 bits, (40 + 31) / 32 * 4
    // = 8 bytes, 3 of them padding.
    const std::size_t stride = std::size_t((picture.width * bits + 31) / 32 * 4);
    const std::size_t offset = 14 + 40 + 4 * table;
    Bytes out(offset + stride * std::size_t(picture.height), 0);
    out[0] = 'B';
    out[1] = 'M';
    put_u32(out, 2, std::uint32_t(out.size()));
    put_u32(out, 10, std::uint32_t(offset));
    put_u32(out, 14, 40);
    put_u32(out, 18, std::uint32_t(picture.width));
    // A negative height is how a BMP says that its first row is the top one; otherwise the rows
    // run from the bottom up.
    put_u32(out, 22, std::uint32_t(top_down ? -picture.height : picture.height));
    put_u16(out, 26, 1);
    put_u16(out, 28, std::uint32_t(bits));
    // A count of 0 stands for the full 2^bits entries.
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
            // Finds the texel's colour in the palette by exact match. The index must fit in
            // `bits`, or it would spill into the neighbouring texels.
            unsigned index = 0;
            while (index < palette.size() && !(palette[index] == t))
                ++index;
            if (index == palette.size())
                throw std::logic_error("texel colour not in the palette");
            const int bit = x * bits;
            // Packs from the high end of the byte: with 4 bits, x = 0 shifts by 4 and x = 1 by 0.
            // The OR relies on the buffer having been filled with zeros.
            row[bit / 8] |= std::uint8_t(index << (8 - bits - bit % 8));
        }
    }
    return out;
}

// A header of two 16-bit sizes, then the texels without padding. A 5 x 3 picture takes 4 + 45 = 49
// bytes in colour and 4 + 15 = 19 as a height map, which keeps the red channel alone.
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
    // Replaces the six X's in the string itself, so the real folder name is known only after the
    // call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Takes the overload that reports through an error code, because an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string &name, const Bytes &bytes) const
{
    const std::string full = path_ + "/" + name;
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state as well, so this one check covers both
    // steps. An existing file of that name is replaced, which is how a test changes a file in
    // place.
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

} // namespace maptest
