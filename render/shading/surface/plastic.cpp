// plastic: a diffuse body under a highlight of its own colour. wood and blue_marble end with the
// same body on their patterned colour.
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/shading/surface/surface_params.h"
#include "render/shading/surface/surface_shaders.h"

#include <new>

namespace fotrel {
namespace {

// Besides the plastic shader, this code holds two helpers that other surface shaders call.
// shade_plastic gets both kinds of light from one specular_light call and combines them into Ci. A
// caller with a pattern must store it in Cs first, because shade_plastic reads the colour from
// there.
struct PlasticParams {
    float Ks, Kd, Ka, roughness;
    color specularcolor;
};

constexpr ParamRow<PlasticParams> PlasticRows[] = {
    specular_row<PlasticParams>(0.5f),  diffuse_row<PlasticParams>(0.5f), AmbientRow<PlasticParams>,
    roughness_row<PlasticParams>(0.1f), SpecularColourRow<PlasticParams>,
};

void plastic_setparam(void *block, ParamList &params)
{
    read_settings(params, PlasticMessage, PlasticRows, *new (block) PlasticParams{});
}

short plastic_shade(void *block)
{
    const auto &p = *static_cast<const PlasticParams *>(block);
    shade_plastic(p.Ks, p.Kd, p.Ka, p.roughness, p.specularcolor);
    return 0;
}

constexpr t_rayshadertbl Plastic{sizeof(PlasticParams), plastic_setparam, plastic_shade, nullptr};

} // namespace

color specular_light(float roughness, color &diffuse)
{
    point n = shading::N;
    point v = -shading::I;
    // Chosen anew at each call, so a change of CurrentShadingFunction takes effect at the next
    // shaded point.
    const RtShadingFunction f = shading::CurrentShadingFunction ? shading::CurrentShadingFunction : blinn;
    return f(n, v, roughness, diffuse);
}

void shade_plastic(float Ks, float Kd, float Ka, float roughness, const color &specularcolor)
{
    using namespace shading;
    Oi = Os;
    color d;
    const color shine = specular_light(roughness, d);
    // Cs does not tint the highlight. With Cs 0.5, Ka 1, ambient 0.2, Kd 0.5, d 0.6, Ks 0.5, white
    // specularcolor and shine 0.4, a channel gets 0.25 + 0.2 = 0.45.
    Ci = Cs * (Ka * ambient() + Kd * d) + Ks * specularcolor * shine;
}

const t_rayshadertbl *plastic_shader() { return &Plastic; }

} // namespace fotrel
