// metal: the highlight alone, in the surface colour.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/shading/surface/surface_params.h"
#include "render/shading/surface/surface_shaders.h"

#include <new>

namespace fotrel {
namespace {

// Tints both the ambient light and the highlight from specular_light with Cs, so the highlight
// takes the surface's hue instead of a colour of its own. The block that metal_setparam constructs
// is read unchanged at each shaded point.
struct MetalParams {
    float Ka, Ks, roughness;
};

constexpr ParamRow<MetalParams> MetalRows[] = {
    AmbientRow<MetalParams>,
    specular_row<MetalParams>(1),
    roughness_row<MetalParams>(0.25f),
};

void metal_setparam(void *block, ParamList &params)
{
    read_settings(params, "メタルのパラメータに誤りがある", MetalRows, *new (block) MetalParams{});
}

short metal_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const MetalParams *>(block);
    Oi = Os;
    // specular_light always needs somewhere to put the diffuse light; metal drops it.
    color unused;
    const color shine = specular_light(p.roughness, unused);
    Ci = Cs * (p.Ka * ambient() + p.Ks * shine);
    return 0;
}

constexpr t_rayshadertbl Metal{sizeof(MetalParams), metal_setparam, metal_shade, nullptr};

} // namespace

const t_rayshadertbl *metal_shader() { return &Metal; }

} // namespace fotrel
