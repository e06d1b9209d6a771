// fog: Ci fades to the background exponentially with the length of the ray, completely beyond
// the fog's distance.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/shading/volume/fade_params.h"
#include "render/shading/volume/volume_shaders.h"

#include <cmath>

namespace fotrel {
namespace {

struct FogParams {
    float distance;
    color background;
};

constexpr ParamRow<FogParams> FogRows[] = {
    param<&FogParams::distance>("distance", 1e38f),
    BackgroundRow<FogParams>,
};

void fog_setparam(void *block, ParamList &params)
{
    read_fade_params(block, params, "fogのパラメータに誤りがある", FogRows);
}

short fog_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const FogParams *>(block);
    float f = 1;
    if (p.distance != 0) {
        const float r = distance(P, E);
        f = r > p.distance ? 1 : float(1 - std::exp(-double(r) / double(p.distance)));
    }
    Ci = mix(Ci, p.background, f);
    return 0;
}

constexpr t_rayshadertbl Fog{sizeof(FogParams), fog_setparam, fog_shade, nullptr};

} // namespace

const t_rayshadertbl *fog_shader() { return &Fog; }

} // namespace fotrel
