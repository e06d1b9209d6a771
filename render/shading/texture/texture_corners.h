// The texture coordinates of a point of a surface from its surface parameters (u, v), through
// the corner coordinates of its attribute record.
#pragma once

#include "fotrel/graphics_state.h"

namespace fotrel {

struct TextureCoordinates {
    float s, t;
};

/// The texture coordinates at (u, v): corner 1 at (0, 0), 2 at (1, 0), 3 at (0, 1), 4 at (1, 1),
/// bilinear between them; not wrapped.
inline TextureCoordinates corner_coordinates(const GraphicsState &g, float u, float v)
{
    const auto lerp = [](float a, float b, float x) { return a + (b - a) * x; };
    return {lerp(lerp(g.texture_s[0], g.texture_s[1], u), lerp(g.texture_s[2], g.texture_s[3], u), v),
            lerp(lerp(g.texture_t[0], g.texture_t[1], u), lerp(g.texture_t[2], g.texture_t[3], u), v)};
}

} // namespace fotrel
