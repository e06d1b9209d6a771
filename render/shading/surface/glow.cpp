// glow: a surface that shines where it is seen face on and fades towards its outline, plus the
// light passing through it.
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "render/core/vector_math.h"
#include "render/shading/surface/surface_params.h"
#include "render/shading/surface/surface_shaders.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct GlowParams {
    float attenuation, Ka;
};

constexpr ParamRow<GlowParams> GlowRows[] = {
    param<&GlowParams::attenuation>("attenuation", 2),
    AmbientRow<GlowParams>,
};

void glow_setparam(void *block, ParamList &params)
{
    read_settings(params, "glowパラメータに誤りがある", GlowRows, *new (block) GlowParams{});
}

short glow_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const GlowParams *>(block);
    const double in = dot(I, N);
    const float w = float(std::pow(in * in, double(p.attenuation)));
    point n = N;
    Oi = Os * w;
    Ci = Cs * w + p.Ka * through(n);
    return 0;
}

constexpr t_rayshadertbl Glow{sizeof(GlowParams), glow_setparam, glow_shade, nullptr};

} // namespace

const t_rayshadertbl *glow_shader() { return &Glow; }

} // namespace fotrel
