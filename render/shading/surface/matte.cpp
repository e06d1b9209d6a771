// matte: ambient and diffuse light only, weighted by the opacity.
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/shading/surface/surface_params.h"
#include "render/shading/surface/surface_shaders.h"

#include <new>

namespace fotrel {
namespace {

// Each shade call adds ambient() and diffuse() light, weighted by the block's Ka and Kd, and tints
// the sum with Cs. The block must have been built by matte_setparam, which the descriptor pairs
// with the shading function.
struct MatteParams {
    float Ka, Kd;
};

constexpr ParamRow<MatteParams> MatteRows[] = {
    AmbientRow<MatteParams>,
    diffuse_row<MatteParams>(1),
};

void matte_setparam(void *block, ParamList &params)
{
    read_settings(params, "matteのパラメータに誤りがある", MatteRows, *new (block) MatteParams{});
}

short matte_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const MatteParams *>(block);
    point n = N;
    // Set ahead of diffuse(n), whose result depends on the opacity.
    Oi = Os;
    Ci = Os * Cs * (p.Ka * ambient() + p.Kd * diffuse(n));
    return 0;
}

constexpr t_rayshadertbl Matte{sizeof(MatteParams), matte_setparam, matte_shade, nullptr};

} // namespace

const t_rayshadertbl *matte_shader() { return &Matte; }

} // namespace fotrel
