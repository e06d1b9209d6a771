// plastic: a diffuse body under a highlight of its own colour. wood and blue_marble end with the
// same body on their patterned colour.
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/geometry/param_reader.h"
#include "render/shading/surface/surface_shaders.h"

#include <new>

namespace fotrel {
namespace {

struct PlasticParams {
    float Ks = 0.5f;
    float Kd = 0.5f;
    float Ka = 1;
    float roughness = 0.1f;
    color specularcolor{1, 1, 1};
};

void plastic_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) PlasticParams;
    read_params(params, "プラスチックのパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "Ks"))
            p.Ks = read_float(value);
        else if (param_is(name, "Kd"))
            p.Kd = read_float(value);
        else if (param_is(name, "Ka"))
            p.Ka = read_float(value);
        else if (param_is(name, "roughness"))
            p.roughness = read_float(value);
        else if (param_is(name, "specularcolor"))
            p.specularcolor = read_color(value);
    });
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
    const RtShadingFunction f = shading::CurrentShadingFunction ? shading::CurrentShadingFunction : blinn;
    return f(n, v, roughness, diffuse);
}

void shade_plastic(float Ks, float Kd, float Ka, float roughness, const color &specularcolor)
{
    using namespace shading;
    Oi = Os;
    color d;
    const color shine = specular_light(roughness, d);
    Ci = Cs * (Ka * ambient() + Kd * d) + Ks * specularcolor * shine;
}

const t_rayshadertbl *plastic_shader() { return &Plastic; }

} // namespace fotrel
