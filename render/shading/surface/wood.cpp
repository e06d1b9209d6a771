// wood: rings about the shader-space x axis, roughened by noise, between a light and a dark
// wood colour, under a plastic finish whose highlight is stronger on the dark rings.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "fotrel/transform.h"
#include "render/shading/surface/surface_params.h"
#include "render/shading/surface/surface_shaders.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct WoodParams {
    float Ks, Kd, ka, roughness, ringscale;
    color lightwood, darkwood;
};

constexpr ParamRow<WoodParams> WoodRows[] = {
    specular_row<WoodParams>(0.6f),
    diffuse_row<WoodParams>(0.4f),
    ambient_level_row<WoodParams>(0.2f),
    roughness_row<WoodParams>(0.1f),
    param<&WoodParams::ringscale>("ringscale", 10),
    param<&WoodParams::lightwood>("lightwood", {0.9f, 0.4f, 0.1f}),
    param<&WoodParams::darkwood>("darkwood", {0.05f, 0.01f, 0.005f}),
};

void wood_setparam(void *block, ParamList &params)
{
    read_settings(params, "woodのパラメータに誤りがある", WoodRows, *new (block) WoodParams{});
}

short wood_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const WoodParams *>(block);
    const point q = transform("shader", P);
    const double y = q.y, z = q.z;
    float r = float(double(p.ringscale) * std::sqrt(y * y + z * z));
    r += std::fabs(noise(r));
    r = std::fmod(r, 1.0f);
    const float ring = smoothstep(0, 0.8f, r, 1, 0) - smoothstep(0.83f, 1, r, 1, 0);
    Cs = Cs * mix(p.lightwood, p.darkwood, ring);
    const float grey = 0.3f * ring + 0.7f;
    shade_plastic(p.Ks, p.Kd, p.ka, p.roughness, {grey, grey, grey});
    return 0;
}

constexpr t_rayshadertbl Wood{sizeof(WoodParams), wood_setparam, wood_shade, nullptr};

} // namespace

const t_rayshadertbl *wood_shader() { return &Wood; }

} // namespace fotrel
