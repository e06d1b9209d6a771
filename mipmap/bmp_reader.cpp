// Windows bitmap files: the 14-byte file header ("BM", size, reserved, offset of the pixels),
// an information header of at least 40 bytes (width, height, planes, bit count, compression,
// ..., colours used), for 1, 4 and 8 bits a colour table of four-byte entries (blue, green, red,
// reserved), then uncompressed rows padded to four bytes. Rows are stored bottom-up, or
// top-down when the height is negative. Texel indices beyond the colour table read black.
#include "mipmap/image.h"

namespace mipmap {

namespace {

constexpr std::size_t file_header_size = 14;
constexpr std::size_t min_info_size = 40;

bool fail(std::string &reason, std::string text) {
    reason = std::move(text);
    return false;
}

} // namespace

bool read_bmp(Bytes file, Image &image, std::string &reason) {
    // headers
    if (file.size() < file_header_size + min_info_size)
        return fail(reason, "truncated BMP header");
    const std::uint32_t pixel_offset = read_u32(file, 10);
    const std::uint32_t info_size = read_u32(file, 14);
    if (info_size < min_info_size)
        return fail(reason, "BMP header of " + std::to_string(info_size) + " bytes not supported");
    if (info_size > file.size() - file_header_size)
        return fail(reason, "truncated BMP header");
    const std::int64_t width = std::int32_t(read_u32(file, 18));
    const std::int64_t stored_height = std::int32_t(read_u32(file, 22));
    const unsigned bits = read_u16(file, 28);
    const std::uint32_t compression = read_u32(file, 30);
    const std::uint32_t colours_used = read_u32(file, 46);
    const bool top_down = stored_height < 0;
    const std::int64_t height = top_down ? -stored_height : stored_height;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return fail(reason, "BMP of " + std::to_string(bits) + " bits not supported");
    if (compression != 0)
        return fail(reason, "compressed BMP not supported");
    if (width <= 0 || height <= 0)
        return fail(reason, "BMP of invalid size " + std::to_string(width) + "x" +
                                std::to_string(stored_height));
    if (!check_map_size(width, height, reason))
        return false;

    // colour table
    const std::size_t table_at = file_header_size + info_size;
    std::size_t table_entries = 0;
    if (bits <= 8) {
        const std::uint32_t full = 1u << bits;
        if (colours_used > full)
            return fail(reason, "BMP colour table of " + std::to_string(colours_used) +
                                    " entries for " + std::to_string(bits) + " bits");
        table_entries = colours_used ? colours_used : full;
    }
    const std::size_t table_end = table_at + 4 * table_entries;
    if (table_end > file.size())
        return fail(reason, "truncated BMP colour table");

    // pixel rows: they start at the header's offset, or right after the colour table when the
    // offset is missing or points into the headers
    const std::size_t pixels_at = pixel_offset >= table_end ? pixel_offset : table_end;
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    const std::int64_t row_bytes = (width * bits + 7) / 8;
    if (pixels_at > file.size() ||
        (height - 1) * stride + row_bytes > std::int64_t(file.size() - pixels_at))
        return fail(reason, "BMP pixel data truncated");

    image.width = int(width);
    image.height = int(height);
    image.rgba.assign(std::size_t(width * height) * 4, 0);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t file_row = top_down ? y : height - 1 - y;
        const std::uint8_t *row = file.data() + pixels_at + file_row * stride;
        std::uint8_t *dst = image.rgba.data() + std::size_t(y * width) * 4;
        for (std::int64_t x = 0; x < width; ++x, dst += 4) {
            dst[3] = 255;
            if (bits == 24) {
                const std::uint8_t *p = row + 3 * x;
                dst[0] = p[2], dst[1] = p[1], dst[2] = p[0];
                continue;
            }
            const std::uint8_t byte = row[x * bits / 8];
            unsigned index;
            if (bits == 8)
                index = byte;
            else if (bits == 4)
                index = x % 2 == 0 ? byte >> 4 : byte & 15;
            else
                index = (byte >> (7 - x % 8)) & 1;
            if (index >= table_entries)
                continue; // black
            const std::uint8_t *entry = file.data() + table_at + 4 * index;
            dst[0] = entry[2], dst[1] = entry[1], dst[2] = entry[0];
        }
    }
    return true;
}

} // namespace mipmap
