// granite: a random grain at every point over an ambient level and the diffuse light.
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/shading/random_octaves.h"
#include "render/shading/surface/surface_params.h"
#include "render/shading/surface/surface_shaders.h"

#include <new>

namespace fotrel {
namespace {

struct GraniteParams {
    float Kd, ka;
};

constexpr ParamRow<GraniteParams> GraniteRows[] = {
    diffuse_row<GraniteParams>(0.8f),
    ambient_level_row<GraniteParams>(0.2f),
};

void granite_setparam(void *block, ParamList &params)
{
    read_settings(params, "みかげ石のパラメータに誤りがある", GraniteRows, *new (block) GraniteParams{});
}

short granite_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const GraniteParams *>(block);
    const float sum = random_octaves();
    // The diffuse light depends on the opacity: set it first.
    Oi = Os;
    point n = N;
    const color d = diffuse(n);
    const color level{p.ka + p.Kd * d.r, p.ka + p.Kd * d.g, p.ka + p.Kd * d.b};
    Ci = sum * Cs * level;
    return 0;
}

constexpr t_rayshadertbl Granite{sizeof(GraniteParams), granite_setparam, granite_shade, nullptr};

} // namespace

const t_rayshadertbl *granite_shader() { return &Granite; }

} // namespace fotrel
