// The off-screen image: a plain array of 0x00RRGGBB pixels.
#include "platform/bitmap.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace {

// Row-major index, widened before the multiplication so large images do not overflow int: (2, 3)
// at width 10 gives 32.
std::size_t at(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

} // namespace

// Negative sides become 0. The pixel count is the index just past the last row: 4 x 3 gives at(0,
// 3, 4) = 12. That argument reads width_ and height_, so both must be initialised before pixels_.
OffscreenImage::OffscreenImage(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(at(0, height_, width_), 0u)
{
}

std::uint32_t OffscreenImage::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[at(x, y, width_)];
}

void OffscreenImage::set_pixel(int x, int y, std::uint32_t rgb)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // The mask keeps the top byte zero: 0xFF123456 is stored as 0x123456.
    pixels_[at(x, y, width_)] = rgb & 0xFFFFFFu;
}

void OffscreenImage::fill(std::uint32_t rgb) { std::fill(pixels_.begin(), pixels_.end(), rgb & 0xFFFFFFu); }

namespace platform {

std::unique_ptr<OffscreenImage> make_offscreen_image(int width, int height)
{
    if (width < 1 || height < 1 || width > MaxImageSide || height > MaxImageSide)
        return nullptr;
    try {
        return std::make_unique<OffscreenImage>(width, height);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

} // namespace platform
