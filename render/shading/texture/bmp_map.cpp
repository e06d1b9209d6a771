/*
 * The constructor validates headers and sizes once, and pixel() then reads single pixels straight
 * from the file, holding no image in memory. Size and status are set to usable values only after
 * every check passes.
 */
#include "render/shading/texture/bmp_map.h"

#include <climits>

namespace fotrel {

BmpMap::BmpMap(const char *name) : file_(name)
{
    if (!file_.is_open())
        return;
    // From here each early return leaves the map malformed; a file that did not open stays
    // missing.
    status_ = MapStatus::malformed;
    unsigned char bytes[mipmap::bmp_headers_size];
    if (!file_.read(0, bytes, sizeof bytes) ||
        mipmap::decode_bmp_header(bytes, file_.size(), header_) != mipmap::BmpFault::none)
        return;
    // Rows are counted in an int; the pixels start right after the colour table.
    const std::uint64_t pixels = header_.table_end;
    // Testing pixels against the file size first keeps the unsigned subtraction from wrapping.
    if (header_.height > static_cast<std::uint32_t>(INT_MAX) || pixels > file_.size() ||
        header_.stride * header_.height > file_.size() - pixels)
        return;
    width_ = header_.width;
    height_ = static_cast<int>(header_.height);
    status_ = MapStatus::ok;
}

bool BmpMap::pixel(int x, int y, Rgb8 &colour) const
{
    if (status_ != MapStatus::ok || x < 0 || x >= width_ || y < 0 || y >= height_)
        return false;
    const unsigned bit_count = header_.bits;
    const std::uint64_t row =
        header_.top_down ? static_cast<std::uint64_t>(height_ - 1 - y) : static_cast<std::uint64_t>(y);
    // At 4 bits, x = 5 gives 20 / 8 = byte 2, whose low half holds the pixel.
    const std::uint64_t at = header_.table_end + row * header_.stride + static_cast<std::uint64_t>(x) * bit_count / 8;
    if (bit_count == 24) {
        unsigned char bgr[3];
        if (!file_.read(at, bgr, sizeof bgr))
            return false;
        colour = {bgr[2], bgr[1], bgr[0]};
        return true;
    }
    unsigned char byte;
    if (!file_.read(at, &byte, 1))
        return false;
    unsigned index = byte;
    if (bit_count == 4)
        index = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    else if (bit_count == 1)
        index = byte >> (7 - x % 8) & 1;
    unsigned char entry[4]; // blue, green, red, reserved
    // Rejects an index past the colour table before it can address other bytes.
    if (index >= header_.table_entries ||
        !file_.read(header_.table_at + 4 * static_cast<std::uint64_t>(index), entry, sizeof entry))
        return false;
    colour = {entry[2], entry[1], entry[0]};
    return true;
}

} // namespace fotrel
