// depthcue and depthfield: Ci fades to the background over a range of depths. depthcue fades
// with the depth beyond the range's start; depthfield with the distance from that depth on
// either side, so only points near it stay clear.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/render_context.h"
#include "render/geometry/param_reader.h"
#include "render/shading/volume/volume_shaders.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct DepthParams {
    float mindistance = 0;
    float maxdistance = 1;
    color background;
};

void read_depth_params(void *block, ParamList &params, const char *message)
{
    auto &p = *new (block) DepthParams;
    p.background = render_context().shaders.captured_background;
    read_params(params, message, [&](const char *name, const void *value) {
        if (param_is(name, "mindistance"))
            p.mindistance = read_float(value);
        else if (param_is(name, "maxdistance"))
            p.maxdistance = read_float(value);
        else if (param_is(name, "background"))
            p.background = read_color(value);
    });
}

void depthcue_setparam(void *block, ParamList &params)
{
    read_depth_params(block, params, "depthcueのパラメータに誤りがある");
}

void depthfield_setparam(void *block, ParamList &params)
{
    read_depth_params(block, params, "depthfieldのパラメータに誤りがある");
}

// Fades by (the depth's offset from mindistance) over the range; a range of no width fades
// fully.
void fade(const DepthParams &p, bool both_sides)
{
    using namespace shading;
    const float range = p.maxdistance - p.mindistance;
    float f = 1;
    if (range != 0) {
        float offset = depth(P) - p.mindistance;
        if (both_sides)
            offset = std::fabs(offset);
        f = clamp(offset / range, 0, 1);
    }
    Ci = mix(Ci, p.background, f);
}

short depthcue_shade(void *block)
{
    fade(*static_cast<const DepthParams *>(block), false);
    return 0;
}

short depthfield_shade(void *block)
{
    fade(*static_cast<const DepthParams *>(block), true);
    return 0;
}

constexpr t_rayshadertbl Depthcue{sizeof(DepthParams), depthcue_setparam, depthcue_shade, nullptr};
constexpr t_rayshadertbl Depthfield{sizeof(DepthParams), depthfield_setparam, depthfield_shade, nullptr};

} // namespace

const t_rayshadertbl *depthcue_shader() { return &Depthcue; }
const t_rayshadertbl *depthfield_shader() { return &Depthfield; }

} // namespace fotrel
