// links: a diffuse body under two highlight lobes, metallic (coloured by the surface) or
// plastic (white), with an opacity that may change from facing to grazing views.
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/vector_math.h"
#include "render/shading/surface/surface_params.h"
#include "render/shading/surface/surface_shaders.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct LinksParams {
    float Kd, Ka, metal;
    color spc1, spc2; // each (weight, roughness along u, roughness along v)
    color exp;        // (facing opacity factor, grazing opacity factor, exponent)
};

constexpr ParamRow<LinksParams> LinksRows[] = {
    diffuse_row<LinksParams>(0.5f),
    AmbientRow<LinksParams>,
    param<&LinksParams::metal>("metal", 0),
    param<&LinksParams::spc1>("spc1", {1, 0.1f, 0.1f}),
    param<&LinksParams::spc2>("spc2", {0, 0, 0}),
    param<&LinksParams::exp>("exp", {1, 1, 1}),
};

// links is a plastic with two highlights, and reports its errors as one.
void links_setparam(void *block, ParamList &params)
{
    read_settings(params, PlasticMessage, LinksRows, *new (block) LinksParams{});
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
        Oi = Os * float(double(p.exp.g) + std::pow(facing, double(p.exp.b)) * double(p.exp.r - p.exp.g));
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
