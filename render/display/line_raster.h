// Line rasterising for the displays that draw wire frames pixel by pixel.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace fotrel {

/// Calls `visit(x, y)` once for every pixel of the segment from (x0, y0) to (x1, y1), both ends
/// included, in order from the first end (Bresenham: one pixel per step along the major axis).
template <class Visit>
void rasterise_line(int x0, int y0, int x1, int y1, Visit &&visit)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        visit(x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

/// A wire colour channel (0..255 as a float) as a byte; out-of-range values are clamped.
inline std::uint8_t wire_colour_byte(float value)
{
    if (!(value > 0))
        return 0;
    if (value >= 255)
        return 255;
    return static_cast<std::uint8_t>(value);
}

} // namespace fotrel
