/*
 * Turns the current (u, v) into (s, t), keeps the raw pair, then wraps each coordinate by its own
 * mode.
 */
#include "render/trace/texture_coordinates.h"

#include "fotrel/shading.h"
#include "render/shading/texture/texture_corners.h"

#include <cmath>

namespace fotrel {
namespace {

// False when the black wrap mode rejects the value.
bool wrap(float &value, short mode)
{
    switch (mode) {
    case WRAP_CLAMP: value = value < 0 ? 0 : value > 1 ? 1 : value; return true;
    case WRAP_BLACK: return value >= 0 && value <= 1;
    default:
        value = std::fmod(value, 1.0f);
        // fmod keeps the sign: -1.25 becomes -0.25, then 0.75.
        if (value < 0)
            value += 1;
        return true;
    }
}

} // namespace

bool texture_coordinates(const GraphicsState &g)
{
    using namespace shading;
    const TextureCoordinates at = corner_coordinates(g, u, v);
    s_raw = s = at.s;
    t_raw = t = at.t;
    // A rejected s leaves t unwrapped.
    return wrap(s, g.s_wrap) && wrap(t, g.t_wrap);
}

} // namespace fotrel
