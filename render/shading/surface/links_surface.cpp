// links: a diffuse body under two highlight lobes, metallic (coloured by the surface) or
// plastic (white), with an opacity that may change from facing to grazing views.
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/vector_math.h"
#include "render/geometry/param_reader.h"
#include "render/shading/surface/surface_shaders.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct LinksParams {
    float Kd = 0.5f;
    float Ka = 1;
    float metal = 0;
    color spc1{1, 0.1f, 0.1f}; // (weight, roughness along u, roughness along v)
    color spc2{0, 0, 0};
    color exp{1, 1, 1};        // (facing opacity factor, grazing opacity factor, exponent)
};

void links_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) LinksParams;
    read_params(params, "プラスチックのパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "Kd"))
            p.Kd = read_float(value);
        else if (param_is(name, "Ka"))
            p.Ka = read_float(value);
        else if (param_is(name, "metal"))
            p.metal = read_float(value);
        else if (param_is(name, "spc1"))
            p.spc1 = read_color(value);
        else if (param_is(name, "spc2"))
            p.spc2 = read_color(value);
        else if (param_is(name, "exp"))
            p.exp = read_color(value);
    });
}

short links_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const LinksParams *>(block);
    point n = N;
    point view = -I;
    const color highlight = p.metal * Cs + color(1, 1, 1) * (1 - p.metal);
    if (p.exp.b != 0) {
        // A normal turned away from the viewer counts as seen edge-on.
        const double facing = std::max(0.0, dot(n, view));
        Oi = Os * float(p.exp.g + std::pow(facing, double(p.exp.b)) * (p.exp.r - p.exp.g));
    } else {
        Oi = Os;
    }
    color lobe1 = p.spc1, lobe2 = p.spc2, d;
    const color shine = links(n, view, lobe1, lobe2, d);
    Ci = Cs * (p.Ka * ambient() + p.Kd * d) + shine * highlight;
    return 0;
}

constexpr t_rayshadertbl Links{sizeof(LinksParams), links_setparam, links_shade, nullptr};

} // namespace

const t_rayshadertbl *links_shader() { return &Links; }

} // namespace fotrel
