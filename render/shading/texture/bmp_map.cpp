#include "render/shading/texture/bmp_map.h"

namespace fotrel {
namespace {

constexpr std::uint16_t BitmapType = 19778; // "BM"
constexpr std::uint64_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;

} // namespace

BmpMap::BmpMap(const char *name) : file_(name)
{
    if (!file_.is_open())
        return;
    status_ = MapStatus::malformed;
    unsigned char header[FileHeaderSize + InfoHeaderSize];
    if (!file_.read(0, header, sizeof header) || le16(header) != BitmapType)
        return;
    const unsigned char *info = header + FileHeaderSize;
    const std::uint32_t info_size = le32(info);
    const auto width = static_cast<std::int32_t>(le32(info + 4));
    const auto height = static_cast<std::int32_t>(le32(info + 8));
    const int bit_count = le16(info + 14);
    const std::uint32_t compression = le32(info + 16);
    const std::uint32_t colours_used = le32(info + 32);
    if (info_size < InfoHeaderSize || width <= 0 || height == 0 || height == INT32_MIN || compression != 0)
        return;
    if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24)
        return;

    // A larger information header (a later version of the format) moves the table along.
    table_ = FileHeaderSize + info_size;
    entries_ = bit_count == 24 ? 0 : colours_used ? colours_used : 1u << bit_count;
    pixels_ = table_ + 4 * static_cast<std::uint64_t>(entries_);
    stride_ = (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bit_count) + 31) / 32 * 4;
    const std::uint64_t rows = height < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(height))
                                          : static_cast<std::uint64_t>(height);
    if (pixels_ > file_.size() || stride_ * rows > file_.size() - pixels_)
        return;
    width_ = width;
    height_ = static_cast<int>(rows);
    bit_count_ = bit_count;
    bottom_up_ = height > 0;
    status_ = MapStatus::ok;
}

bool BmpMap::pixel(int x, int y, Rgb8 &colour) const
{
    if (status_ != MapStatus::ok || x < 0 || x >= width_ || y < 0 || y >= height_)
        return false;
    const std::uint64_t row = bottom_up_ ? static_cast<std::uint64_t>(y) : static_cast<std::uint64_t>(height_ - 1 - y);
    const std::uint64_t at = pixels_ + row * stride_ + static_cast<std::uint64_t>(x) * bit_count_ / 8;
    if (bit_count_ == 24) {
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
    if (bit_count_ == 4)
        index = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    else if (bit_count_ == 1)
        index = byte >> (7 - x % 8) & 1;
    unsigned char entry[4]; // blue, green, red, reserved
    if (index >= entries_ || !file_.read(table_ + 4 * static_cast<std::uint64_t>(index), entry, sizeof entry))
        return false;
    colour = {entry[2], entry[1], entry[0]};
    return true;
}

} // namespace fotrel
