// metal: the highlight alone, in the surface colour.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/geometry/param_reader.h"
#include "render/shading/surface/surface_shaders.h"

#include <new>

namespace fotrel {
namespace {

struct MetalParams {
    float Ka = 1;
    float Ks = 1;
    float roughness = 0.25f;
};

void metal_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) MetalParams;
    read_params(params, "メタルのパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "Ka"))
            p.Ka = read_float(value);
        else if (param_is(name, "Ks"))
            p.Ks = read_float(value);
        else if (param_is(name, "roughness"))
            p.roughness = read_float(value);
    });
}

short metal_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const MetalParams *>(block);
    Oi = Os;
    color unused;
    const color shine = specular_light(p.roughness, unused);
    Ci = Cs * (p.Ka * ambient() + p.Ks * shine);
    return 0;
}

constexpr t_rayshadertbl Metal{sizeof(MetalParams), metal_setparam, metal_shade, nullptr};

} // namespace

const t_rayshadertbl *metal_shader() { return &Metal; }

} // namespace fotrel
