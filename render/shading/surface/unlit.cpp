// The shaders that ignore the lights: constant colour, and colour by the angle of view.
#include "fotrel/shading.h"
#include "render/core/vector_math.h"
#include "render/shading/surface/surface_shaders.h"

namespace fotrel {
namespace {

short constant_shade(void *)
{
    using namespace shading;
    Oi = Os;
    Ci = Os * Cs;
    return 0;
}

short normal_shade(void *)
{
    using namespace shading;
    Oi = Os;
    Ci = Os * Cs * float(dot(-I, N));
    return 0;
}

constexpr t_rayshadertbl Constant{0, nullptr, constant_shade, nullptr};
constexpr t_rayshadertbl Normal{0, nullptr, normal_shade, nullptr};

} // namespace

const t_rayshadertbl *constant_shader() { return &Constant; }
const t_rayshadertbl *normal_shader() { return &Normal; }

} // namespace fotrel
