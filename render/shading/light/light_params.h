// Helpers shared by the light shaders' parameter parsers.
#pragma once

#include "fotrel/transform.h"
#include "fotrel/types.h"
#include "render/core/transform.h"

#include <cmath>
#include <numbers>

namespace fotrel {

/// A point of the current coordinate system carried into camera space.
inline point to_camera(const point &p) { return eyetransform(p, current_transform()); }

/// Degrees to radians.
inline float radians(float degrees) { return static_cast<float>(degrees / 180.0 * std::numbers::pi); }

/// A sample count given as a float, truncated into 1..limit (a count below one, or not a
/// number, takes one sample).
inline short sample_count(float value, int limit)
{
    if (!(value >= 1))
        return 1;
    if (value >= limit)
        return static_cast<short>(limit);
    return static_cast<short>(value);
}

/// The distance a light's falloff divides by, kept off zero.
inline float falloff_distance(double d) { return d < 5e-5 ? 5e-5f : static_cast<float>(d); }

} // namespace fotrel
