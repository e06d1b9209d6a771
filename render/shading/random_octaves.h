// The rough random sum the granite surface and the dented displacement share.
#pragma once

#include "fotrel/sl_math.h"

#include <cmath>

namespace fotrel {

/// Six octaves of fresh random values (the one-argument noise), each half as strong as the one
/// before: the sum of |0.5 - noise(f)| * f for f = 1, 1/2, ..., 1/32. Draws six numbers from the
/// thread's random stream.
inline float random_octaves()
{
    float sum = 0, f = 1;
    for (int octave = 0; octave < 6; ++octave) {
        sum += std::fabs(0.5f - ::noise(f)) * f;
        f *= 0.5f;
    }
    return sum;
}

} // namespace fotrel
