#include "render/shading/texture/raw_map.h"

#include <cstdint>

namespace fotrel {

namespace {
constexpr std::uint64_t RawHeaderSize = 4;
}

RawMap::RawMap(const char *name, int pixel_bytes) : file_(name), pixel_bytes_(pixel_bytes)
{
    if (!file_.is_open())
        return;
    status_ = MapStatus::malformed;
    unsigned char header[RawHeaderSize];
    if (!file_.read(0, header, sizeof header))
        return;
    const int width = static_cast<std::int16_t>(le16(header));
    const int height = static_cast<std::int16_t>(le16(header + 2));
    if (width <= 0 || height <= 0)
        return;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (file_.size() - RawHeaderSize < pixels * static_cast<std::uint64_t>(pixel_bytes))
        return;
    width_ = width;
    height_ = height;
    status_ = MapStatus::ok;
}

bool RawMap::pixel(int x, int y, unsigned char *bytes) const
{
    if (status_ != MapStatus::ok || x < 0 || x >= width_ || y < 0 || y >= height_)
        return false;
    const std::uint64_t index = static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(y) + static_cast<std::uint64_t>(x);
    return file_.read(RawHeaderSize + index * static_cast<std::uint64_t>(pixel_bytes_), bytes,
                      static_cast<std::size_t>(pixel_bytes_));
}

} // namespace fotrel
