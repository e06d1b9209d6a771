#include "render/trace/texture_coordinates.h"

#include "fotrel/shading.h"

#include <cmath>

namespace fotrel {
namespace {

float lerp(float a, float b, float x) { return a + (b - a) * x; }

// False when the black wrap mode rejects the value.
bool wrap(float &value, short mode)
{
    switch (mode) {
    case WRAP_CLAMP: value = value < 0 ? 0 : value > 1 ? 1 : value; return true;
    case WRAP_BLACK: return value >= 0 && value <= 1;
    default:
        value = std::fmod(value, 1.0f);
        if (value < 0)
            value += 1;
        return true;
    }
}

} // namespace

bool texture_coordinates(const GraphicsState &g)
{
    using namespace shading;
    const float s_value = lerp(lerp(g.texture_s[0], g.texture_s[1], u), lerp(g.texture_s[2], g.texture_s[3], u), v);
    const float t_value = lerp(lerp(g.texture_t[0], g.texture_t[1], u), lerp(g.texture_t[2], g.texture_t[3], u), v);
    s_raw = s = s_value;
    t_raw = t = t_value;
    return wrap(s, g.s_wrap) && wrap(t, g.t_wrap);
}

} // namespace fotrel
