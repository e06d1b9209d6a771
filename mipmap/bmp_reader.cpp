// Windows bitmap files (headers in mipmap/map_header.h): uncompressed rows of 1, 4 and 8 bits
// through the colour table or of 24 bits (blue, green, red), bottom-up or top-down. The pixels
// start at the file header's offset, or right after the colour table when that offset is missing
// or points into the headers; the last row need not carry its padding. Texel indices beyond the
// colour table read black. The rows are not compressed, so every row the header declares must be
// in the file (one bit a texel at the least) before a texel is decoded.
#include "mipmap/image.h"

#include "mipmap/map_header.h"

namespace mipmap {

namespace {

bool fail(std::string &reason, std::string text)
{
    reason = std::move(text);
    return false;
}

// Why the headers were refused.
std::string header_reason(BmpFault fault, const BmpHeader &header)
{
    switch (fault) {
    case BmpFault::none: break;
    case BmpFault::truncated: return "truncated BMP header";
    case BmpFault::not_bmp: return "not a BMP file";
    case BmpFault::info_size: return "BMP header of " + std::to_string(header.info_size) + " bytes not supported";
    case BmpFault::bits: return "BMP of " + std::to_string(header.bits) + " bits not supported";
    case BmpFault::compressed: return "compressed BMP not supported";
    case BmpFault::size:
        return "BMP of invalid size " + std::to_string(header.width) + "x" + std::to_string(header.stored_height);
    }
    return {};
}

} // namespace

bool read_bmp(Bytes file, Image &image, std::string &reason)
{
    // headers
    BmpHeader header;
    if (const BmpFault fault = decode_bmp_header(file, file.size(), header); fault != BmpFault::none)
        return fail(reason, header_reason(fault, header));
    const std::int64_t width = header.width;
    const std::int64_t height = header.height;
    const unsigned bits = header.bits;
    if (!check_map_size(width, height, reason))
        return false;

    // colour table
    if (bits <= 8 && header.colours_used > 1u << bits)
        return fail(reason, "BMP colour table of " + std::to_string(header.colours_used) + " entries for " +
                                std::to_string(bits) + " bits");
    if (header.table_end > file.size())
        return fail(reason, "truncated BMP colour table");

    // pixel rows
    const std::uint64_t pixels_at = header.pixel_offset >= header.table_end ? header.pixel_offset : header.table_end;
    if (pixels_at > file.size() ||
        std::uint64_t(height - 1) * header.stride + header.row_bytes > file.size() - pixels_at)
        return fail(reason, "BMP pixel data truncated");

    image.width = int(width);
    image.height = int(height);
    image.rgba.assign(std::size_t(width * height) * 4, 0);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t file_row = header.top_down ? y : height - 1 - y;
        const std::uint8_t *row = file.data() + pixels_at + std::uint64_t(file_row) * header.stride;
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
            if (index >= header.table_entries)
                continue; // black
            const std::uint8_t *entry = file.data() + header.table_at + 4 * index;
            dst[0] = entry[2], dst[1] = entry[1], dst[2] = entry[0];
        }
    }
    return true;
}

} // namespace mipmap
