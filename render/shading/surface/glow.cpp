// glow: a surface that shines where it is seen face on and fades towards its outline, plus the
// light passing through it.
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "render/core/vector_math.h"
#include "render/geometry/param_reader.h"
#include "render/shading/surface/surface_shaders.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct GlowParams {
    float attenuation = 2;
    float Ka = 1;
};

void glow_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) GlowParams;
    read_params(params, "glowパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "attenuation"))
            p.attenuation = read_float(value);
        else if (param_is(name, "Ka"))
            p.Ka = read_float(value);
    });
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
