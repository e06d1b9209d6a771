// Small shaders of the tests' own, bound through the table forms.
#pragma once

#include "fotrel/shader.h"
#include "fotrel/shading.h"

namespace testing_support {

/// Ci = Cs, Oi = Os.
inline short constant_shade(void *)
{
    shading::Ci = shading::Cs;
    shading::Oi = shading::Os;
    return 0;
}
inline constexpr t_rayshadertbl ConstantSurface{0, nullptr, constant_shade, nullptr};

/// Counts its calls.
inline int &interior_calls()
{
    static int calls = 0;
    return calls;
}
inline short count_shade(void *)
{
    ++interior_calls();
    return 0;
}
inline constexpr t_rayshadertbl CountingShader{0, nullptr, count_shade, nullptr};

} // namespace testing_support
