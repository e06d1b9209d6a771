/*
 * Checks a raw map's header and size once, on construction, then reads single pixels from the file
 * at computed offsets.
 */
#include "render/shading/texture/raw_map.h"

#include "mipmap/map_header.h"

#include <cstdint>

namespace fotrel {

RawMap::RawMap(const char *name, int pixel_bytes) : file_(name), pixel_bytes_(pixel_bytes)
{
    if (!file_.is_open())
        return;
    // Holds for the early returns below; a file that did not open stays missing.
    status_ = MapStatus::malformed;
    unsigned char bytes[mipmap::raw_header_size];
    mipmap::RawHeader header;
    if (!file_.read(0, bytes, sizeof bytes) || mipmap::decode_raw_header(bytes, header) != mipmap::RawFault::none)
        return;
    // The file must hold every pixel; bytes after them are ignored.
    const std::uint64_t pixels = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    // The header was read in full, so this subtraction cannot wrap below zero.
    if (file_.size() - mipmap::raw_header_size < pixels * static_cast<std::uint64_t>(pixel_bytes))
        return;
    width_ = header.width;
    height_ = header.height;
    status_ = MapStatus::ok;
}

bool RawMap::pixel(int x, int y, unsigned char *bytes) const
{
    if (status_ != MapStatus::ok || x < 0 || x >= width_ || y < 0 || y >= height_)
        return false;
    // With width 4 and 3 bytes per pixel, column 1 of row 2 has index 9 and starts 27 bytes after
    // the header.
    const std::uint64_t index =
        static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(y) + static_cast<std::uint64_t>(x);
    return file_.read(mipmap::raw_header_size + index * static_cast<std::uint64_t>(pixel_bytes_), bytes,
                      static_cast<std::size_t>(pixel_bytes_));
}

} // namespace fotrel
