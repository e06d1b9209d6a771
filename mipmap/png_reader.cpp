// PNG files, through libpng's simplified reader: every colour type and bit depth comes out as
// 8-bit RGBA. libpng reports damaged or truncated data (bad CRC, missing image data) as errors.
#include "mipmap/image.h"

#include <png.h>

#include <cstdint>
#include <cstring>

namespace mipmap {

namespace {

// The best a PNG compresses: rows of one bit a texel (one-bit grey or palette), deflated. Deflate
// writes at most 258 bytes for two bits (a match of the longest length with one-bit codes for its
// length and its distance), so no zlib stream inflates to more than 1032 times its size: a file
// holds at least one byte for every 1032 bytes of its rows, and its rows one bit for every texel.
constexpr std::int64_t MaxInflateRatio = 1032;

// Frees libpng's state of the image on every way out.
struct PngImage {
    png_image png{};
    PngImage() { png.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&png); }
    PngImage(const PngImage &) = delete;
    PngImage &operator=(const PngImage &) = delete;
};

// Whether every chunk the file's chunk lengths describe lies inside the file. libpng sizes its
// buffer for a text or other ancillary chunk from the chunk's length field before it reads the
// data, so a few bytes that claim a 2 GiB chunk would cost 2 GiB; the walk refuses such a file
// first. The walk ends at IEND or at the end of the file.
bool chunks_fit(Bytes file)
{
    constexpr std::size_t Signature = 8, ChunkOverhead = 12; // length, type, CRC
    std::size_t at = Signature;
    // A chunk whose length and type are there must fit whole, its CRC included: libpng reads the
    // length and type and sizes its buffer before it finds the data missing.
    while (at + 8 <= file.size()) {
        const std::uint32_t length = std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 |
                                     std::uint32_t(file[at + 2]) << 8 | std::uint32_t(file[at + 3]);
        if (file.size() - at < ChunkOverhead || length > file.size() - at - ChunkOverhead)
            return false;
        if (std::memcmp(&file[at + 4], "IEND", 4) == 0)
            return true;
        at += ChunkOverhead + length;
    }
    return true;
}

} // namespace

bool read_png(Bytes file, Image &image, std::string &reason)
{
    if (file.size() > 8 && !chunks_fit(file)) {
        reason = "bad PNG (a chunk longer than the file)";
        return false;
    }
    PngImage guard;
    png_image &png = guard.png;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
        reason = std::string("bad PNG (") + png.message + ")";
        return false;
    }
    const std::int64_t width = png.width;
    const std::int64_t height = png.height;
    if (!check_map_size(width, height, reason))
        return false;
    const std::int64_t least_row_bytes = (width * height + 7) / 8;
    if (!check_map_data("PNG", width, height, (least_row_bytes + MaxInflateRatio - 1) / MaxInflateRatio, file.size(),
                        reason))
        return false;

    png.format = PNG_FORMAT_RGBA;
    image.width = int(width);
    image.height = int(height);
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        reason = std::string("bad PNG (") + png.message + ")";
        return false;
    }
    return true;
}

} // namespace mipmap
