// blue_marble: veins of blue from turbulent noise in shader space, under a plastic finish. The
// turbulence stops at the size of a pixel at the point's depth, so distant marble does not
// shimmer.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "fotrel/transform.h"
#include "render/shading/surface/surface_params.h"
#include "render/shading/surface/surface_shaders.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct BlueMarbleParams {
    float Ks, Kd, ka, roughness;
    color specularcolor;
    float txtscale;
};

constexpr ParamRow<BlueMarbleParams> BlueMarbleRows[] = {
    specular_row<BlueMarbleParams>(0.4f),      diffuse_row<BlueMarbleParams>(0.6f),
    ambient_level_row<BlueMarbleParams>(0.1f), roughness_row<BlueMarbleParams>(0.1f),
    SpecularColourRow<BlueMarbleParams>,       param<&BlueMarbleParams::txtscale>("txtscale", 1),
};

void blue_marble_setparam(void *block, ParamList &params)
{
    read_settings(params, "大理石のパラメータに誤りがある", BlueMarbleRows, *new (block) BlueMarbleParams{});
}

// The marble's colours from pale to deep blue, as spline knots.
constexpr color Pale{0.75f, 0.75f, 1}, Light{0.6f, 0.6f, 0.9f}, Medium{0.45f, 0.45f, 0.75f}, Deep{0.3f, 0.3f, 0.6f};
constexpr const color *MarbleKnots[] = {&Pale,   &Pale,   &Light, &Light, &Light, &Pale, &Pale,
                                        &Medium, &Medium, &Deep,  &Deep,  &Pale,  &Deep, nullptr};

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
