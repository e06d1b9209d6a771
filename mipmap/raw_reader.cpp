// Raw map files: width and height as signed 16-bit little-endian numbers, then the texels row
// by row from row 0 (t = 0), each row from column 0. A colour map has 3 bytes per texel (red,
// green, blue), a height map 1 byte (grey); the file's size tells which, and nothing may follow.
#include "mipmap/image.h"

namespace mipmap {

bool read_raw_map(Bytes file, Image &image, std::string &reason) {
    if (file.size() < 4) {
        reason = "unknown format (too short for a raw map)";
        return false;
    }
    const auto signed16 = [](std::uint32_t v) { return std::int64_t(std::int16_t(std::uint16_t(v))); };
    const std::int64_t width = signed16(read_u16(file, 0));
    const std::int64_t height = signed16(read_u16(file, 2));
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0) {
        reason = "unknown format or raw map of invalid size " + size;
        return false;
    }
    const std::int64_t texels = width * height;
    const std::int64_t pixel_bytes = std::int64_t(file.size()) - 4;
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
    const std::uint8_t *src = file.data() + 4;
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
