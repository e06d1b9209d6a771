// depthcue and depthfield: Ci fades to the background over a range of depths. depthcue fades
// with the depth beyond the range's start; depthfield with the distance from that depth on
// either side, so only points near it stay clear.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/shading/volume/fade_params.h"
#include "render/shading/volume/volume_shaders.h"

#include <cmath>

namespace fotrel {
namespace {

struct DepthParams {
    float mindistance, maxdistance;
    color background;
};

constexpr ParamRow<DepthParams> DepthRows[] = {
    param<&DepthParams::mindistance>("mindistance", 0),
    param<&DepthParams::maxdistance>("maxdistance", 1),
    BackgroundRow<DepthParams>,
};

void depthcue_setparam(void *block, ParamList &params)
{
    read_fade_params(block, params, "depthcueのパラメータに誤りがある", DepthRows);
}

void depthfield_setparam(void *block, ParamList &params)
{
    read_fade_params(block, params, "depthfieldのパラメータに誤りがある", DepthRows);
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
