// Raw map files (header in mipmap/map_header.h): the texels row by row from row 0 (t = 0),
// each row from column 0. A colour map has 3 bytes per texel (red, green, blue), a height map
// 1 byte (grey); the file's size tells which, and nothing may follow, so a header can never
// declare more texels than the file holds.
#include "mipmap/image.h"

#include "mipmap/map_header.h"

namespace mipmap {

bool read_raw_map(Bytes file, Image &image, std::string &reason)
{
    RawHeader header;
    const RawFault fault = decode_raw_header(file, header);
    if (fault == RawFault::truncated) {
        reason = "unknown format (too short for a raw map)";
        return false;
    }
    const std::int64_t width = header.width;
    const std::int64_t height = header.height;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (fault == RawFault::size) {
        reason = "unknown format or raw map of invalid size " + size;
        return false;
    }
    const std::int64_t texels = width * height;
    const std::int64_t pixel_bytes = std::int64_t(file.size() - raw_header_size);
    int bytes_per_texel;
    if (pixel_bytes == 3 * texels) {
        bytes_per_texel = 3;
    } else if (pixel_bytes == texels) {
        bytes_per_texel = 1;
    } else {
        reason = "unknown format or raw map " + size + " of wrong length";
        return false;
    }
    if (!check_map_size(width, height, reason))
        return false;

    image.width = int(width);
    image.height = int(height);
    image.rgba.resize(std::size_t(texels) * 4);
    const std::uint8_t *src = file.data() + raw_header_size;
    std::uint8_t *dst = image.rgba.data();
    for (std::int64_t i = 0; i < texels; ++i, dst += 4) {
        if (bytes_per_texel == 3) {
            dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
            src += 3;
        } else {
            dst[0] = dst[1] = dst[2] = *src++;
        }
        dst[3] = 255;
    }
    return true;
}

} // namespace mipmap
