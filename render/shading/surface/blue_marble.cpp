// blue_marble: veins of blue from turbulent noise in shader space, under a plastic finish. The
// turbulence stops at the size of a pixel at the point's depth, so distant marble does not
// shimmer.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "fotrel/transform.h"
#include "render/geometry/param_reader.h"
#include "render/shading/surface/surface_shaders.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct BlueMarbleParams {
    float Ks = 0.4f;
    float Kd = 0.6f;
    float ka = 0.1f;
    float roughness = 0.1f;
    color specularcolor{1, 1, 1};
    float txtscale = 1;
};

void blue_marble_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) BlueMarbleParams;
    read_params(params, "大理石のパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "Ks"))
            p.Ks = read_float(value);
        else if (param_is(name, "Kd"))
            p.Kd = read_float(value);
        else if (param_is(name, "ka"))
            p.ka = read_float(value);
        else if (param_is(name, "roughness"))
            p.roughness = read_float(value);
        else if (param_is(name, "specularcolor"))
            p.specularcolor = read_color(value);
        else if (param_is(name, "txtscale"))
            p.txtscale = read_float(value);
    });
}

// The marble's colours from pale to deep blue, as spline knots.
constexpr color Pale{0.75f, 0.75f, 1}, Light{0.6f, 0.6f, 0.9f}, Medium{0.45f, 0.45f, 0.75f}, Deep{0.3f, 0.3f, 0.6f};
constexpr const color *MarbleKnots[] = {&Pale,   &Pale, &Light, &Light, &Light, &Pale, &Pale,
                                        &Medium, &Medium, &Deep, &Deep, &Pale, &Deep, nullptr};

short blue_marble_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const BlueMarbleParams *>(block);
    const point pp = p.txtscale * transform("shader", P);
    const float pixel = std::sqrt(area(pp));
    const float twice = 2 * pixel;

    // turbulence down to the pixel size, the last octave faded in
    float sum = 0, scale = 1;
    while (scale > twice) {
        sum += scale * noise(pp / scale);
        scale *= 0.5f;
    }
    if (scale > pixel) {
        const float w = clamp(scale / pixel - 1, 0, 1);
        sum += w * scale * noise(pp / scale);
    }

    const float csp = clamp(3 * sum - 2, 0, 1);
    Cs = Cs * spline(csp, MarbleKnots);
    shade_plastic(p.Ks, p.Kd, p.ka, p.roughness, p.specularcolor);
    return 0;
}

constexpr t_rayshadertbl BlueMarble{sizeof(BlueMarbleParams), blue_marble_setparam, blue_marble_shade, nullptr};

} // namespace

const t_rayshadertbl *blue_marble_shader() { return &BlueMarble; }

} // namespace fotrel
