// matte: ambient and diffuse light only, weighted by the opacity.
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/geometry/param_reader.h"
#include "render/shading/surface/surface_shaders.h"

#include <new>

namespace fotrel {
namespace {

struct MatteParams {
    float Ka = 1;
    float Kd = 1;
};

void matte_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) MatteParams;
    read_params(params, "matteのパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "Ka"))
            p.Ka = read_float(value);
        else if (param_is(name, "Kd"))
            p.Kd = read_float(value);
    });
}

short matte_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const MatteParams *>(block);
    point n = N;
    Oi = Os;
    Ci = Os * Cs * (p.Ka * ambient() + p.Kd * diffuse(n));
    return 0;
}

constexpr t_rayshadertbl Matte{sizeof(MatteParams), matte_setparam, matte_shade, nullptr};

} // namespace

const t_rayshadertbl *matte_shader() { return &Matte; }

} // namespace fotrel
