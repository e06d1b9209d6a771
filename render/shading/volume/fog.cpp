// fog: Ci fades to the background exponentially with the length of the ray, completely beyond
// the fog's distance.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/render_context.h"
#include "render/geometry/param_reader.h"
#include "render/shading/volume/volume_shaders.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct FogParams {
    float distance = 1e38f;
    color background;
};

void fog_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) FogParams;
    p.background = render_context().shaders.captured_background;
    read_params(params, "fogのパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "distance"))
            p.distance = read_float(value);
        else if (param_is(name, "background"))
            p.background = read_color(value);
    });
}

short fog_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const FogParams *>(block);
    float f = 1;
    if (p.distance != 0) {
        const float r = distance(P, E);
        f = r > p.distance ? 1 : float(1 - std::exp(-double(r) / p.distance));
    }
    Ci = mix(Ci, p.background, f);
    return 0;
}

constexpr t_rayshadertbl Fog{sizeof(FogParams), fog_setparam, fog_shade, nullptr};

} // namespace

const t_rayshadertbl *fog_shader() { return &Fog; }

} // namespace fotrel
