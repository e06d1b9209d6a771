// hsv: the pixel colour (r, g, b) turned into (hue in degrees, saturation, value).
#include "fotrel/shading.h"
#include "render/shading/volume/volume_shaders.h"

#include <algorithm>

namespace fotrel {
namespace {

short hsv_shade(void *)
{
    using shading::Ci;
    const float r = Ci.r, g = Ci.g, b = Ci.b;
    const float v = std::max({r, g, b});
    const float delta = v - std::min({r, g, b});
    float h = 0, s = 0;
    if (v != 0 && delta != 0) {
        s = delta / v;
        const float rc = (v - r) / delta, gc = (v - g) / delta, bc = (v - b) / delta;
        if (r == v)
            h = bc - gc;
        else if (g == v)
            h = 2 + rc - bc;
        else
            h = 4 + gc - rc;
        h *= 60;
        if (h < 0)
            h += 360;
    }
    Ci = {h, s, v};
    return 0;
}

constexpr t_rayshadertbl Hsv{0, nullptr, hsv_shade, nullptr};

} // namespace

const t_rayshadertbl *hsv_shader() { return &Hsv; }

} // namespace fotrel
