// The headers of the two map formats that are ours to decode, BMP and the raw map, decoded in
// one place for every reader of them: this library's loaders, which read a file whole, and the
// renderer's own lookups, which read single pixels straight from the file.
//
// Decoding takes the file's first bytes (and, for BMP, the file's size), allocates nothing and
// reads only the bytes it is given. It refuses what is not a header of a supported kind and
// gives the layout the header describes; what a reader then demands of the rest of the file
// (largest map, where the pixels start, how much of the last row must be there) is the
// reader's own rule.
//
// Header-only, so that decoding a header adds nothing to the entry points of the shared
// library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace mipmap {

/// The first bytes of a map file.
using HeaderBytes = std::span<const std::uint8_t>;

/// Little-endian fields at an offset the caller has checked against the bytes' size.
constexpr std::uint32_t header_u16(HeaderBytes bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8;
}
constexpr std::uint32_t header_u32(HeaderBytes bytes, std::size_t at)
{
    return header_u16(bytes, at) | header_u16(bytes, at + 2) << 16;
}

// BMP: the 14-byte file header ("BM", file size, reserved, offset of the pixels), then an
// information header of at least 40 bytes (its size, width, height, planes, bit count,
// compression, image size, resolutions, colours used, colours important), then for 1, 4 and 8
// bits a colour table of four-byte entries (blue, green, red, reserved), then the rows, each
// padded to a multiple of four bytes; bottom-up, or top-down when the height is negative.

inline constexpr std::size_t bmp_file_header_size = 14;
inline constexpr std::size_t bmp_min_info_size = 40;
/// The bytes a BMP header decoding needs: the file header and the smallest information header.
inline constexpr std::size_t bmp_headers_size = bmp_file_header_size + bmp_min_info_size;
/// The type field of a BMP file: "BM".
inline constexpr std::uint32_t bmp_type = 0x4d42;

/// Why a BMP header is refused, one value per check in the order the checks run.
enum class BmpFault {
    none,
    truncated,  ///< the file ends before the headers do
    not_bmp,    ///< the type field is not "BM"
    info_size,  ///< an information header shorter than 40 bytes
    bits,       ///< a bit count other than 1, 4, 8 and 24
    compressed, ///< a compression other than none
    size,       ///< a width that is not positive, or a height of 0
};

/// A BMP file's header fields, and the layout they give.
struct BmpHeader {
    // As stored; each is set before the check that reads it.
    std::uint32_t pixel_offset = 0; ///< the file header's offset of the pixels
    std::uint32_t info_size = 0;    ///< the size of the information header
    std::int32_t width = 0;
    std::int32_t stored_height = 0; ///< negative when the rows are stored top-down
    unsigned bits = 0;              ///< bits per pixel
    std::uint32_t compression = 0;
    std::uint32_t colours_used = 0; ///< 0: all 2^bits

    // The layout, set when the header is accepted.
    std::uint32_t height = 0;        ///< rows: the stored height without its sign (up to 2^31)
    bool top_down = false;           ///< row 0 of the file is the top of the picture
    std::uint64_t table_at = 0;      ///< the colour table, right after the information header
    std::uint32_t table_entries = 0; ///< colours used, or 2^bits when 0; none at 24 bits
    std::uint64_t table_end = 0;     ///< the first byte after the colour table
    std::uint64_t stride = 0;        ///< bytes of a stored row with its padding
    std::uint64_t row_bytes = 0;     ///< bytes of a row's pixels without the padding
};

/// Decodes the headers of a BMP file from its first bytes (bmp_headers_size of them, or all of
/// a shorter file) and its size in bytes. Returns BmpFault::none when header describes an
/// uncompressed map of 1, 4, 8 or 24 bits whose information header lies inside the file.
constexpr BmpFault decode_bmp_header(HeaderBytes bytes, std::uint64_t file_size, BmpHeader &header)
{
    if (bytes.size() < bmp_headers_size || file_size < bmp_headers_size)
        return BmpFault::truncated;
    if (header_u16(bytes, 0) != bmp_type)
        return BmpFault::not_bmp;
    header.pixel_offset = header_u32(bytes, 10);
    header.info_size = header_u32(bytes, 14);
    header.width = std::int32_t(header_u32(bytes, 18));
    header.stored_height = std::int32_t(header_u32(bytes, 22));
    header.bits = header_u16(bytes, 28);
    header.compression = header_u32(bytes, 30);
    header.colours_used = header_u32(bytes, 46);
    if (header.info_size < bmp_min_info_size)
        return BmpFault::info_size;
    if (header.info_size > file_size - bmp_file_header_size)
        return BmpFault::truncated;
    const unsigned bits = header.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return BmpFault::bits;
    if (header.compression != 0)
        return BmpFault::compressed;
    if (header.width <= 0 || header.stored_height == 0)
        return BmpFault::size;

    // layout
    header.top_down = header.stored_height < 0;
    header.height = header.top_down ? 0u - std::uint32_t(header.stored_height) : std::uint32_t(header.stored_height);
    header.table_at = bmp_file_header_size + std::uint64_t(header.info_size);
    header.table_entries = bits == 24 ? 0 : header.colours_used ? header.colours_used : 1u << bits;
    header.table_end = header.table_at + 4 * std::uint64_t(header.table_entries);
    const std::uint64_t row_bits = std::uint64_t(header.width) * bits;
    header.stride = (row_bits + 31) / 32 * 4;
    header.row_bytes = (row_bits + 7) / 8;
    return BmpFault::none;
}

// Raw map: width and height as signed 16-bit numbers, then the pixels row by row from row 0,
// each row from column 0: 3 bytes (red, green, blue) a pixel in a colour map, 1 in a height
// map. The header does not say which; each reader decides.

inline constexpr std::size_t raw_header_size = 4;

/// Why a raw map header is refused.
enum class RawFault {
    none,
    truncated, ///< the file is shorter than the header
    size,      ///< a width or height that is not positive
};

/// A raw map's header fields.
struct RawHeader {
    int width = 0;
    int height = 0;
};

/// Decodes the header of a raw map from the file's first bytes (raw_header_size of them, or
/// all of a shorter file). The fields are set whenever the bytes hold them.
constexpr RawFault decode_raw_header(HeaderBytes bytes, RawHeader &header)
{
    if (bytes.size() < raw_header_size)
        return RawFault::truncated;
    header.width = std::int16_t(header_u16(bytes, 0));
    header.height = std::int16_t(header_u16(bytes, 2));
    if (header.width <= 0 || header.height <= 0)
        return RawFault::size;
    return RawFault::none;
}

} // namespace mipmap
