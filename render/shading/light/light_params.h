// Helpers shared by the light shaders' parameter parsers: the rows of the parameters several
// lights read, and the conversions from what a list gives to what a light keeps.
#pragma once

#include "fotrel/transform.h"
#include "fotrel/types.h"
#include "render/api/transform.h"
#include "render/params/param_table.h"

#include <cmath>
#include <numbers>

namespace fotrel {

// Rows of the shared parameters, for a light's settings struct with a field of the same name.
// The defaults that differ from light to light are arguments. Points and angles are kept as the
// list gives them (current space, degrees); each light converts them once the list is read.

template <class Settings>
constexpr ParamRow<Settings> intensity_row(float fallback)
{
    return param<&Settings::intensity>("intensity", fallback);
}

template <class Settings>
constexpr ParamRow<Settings> lightcolor_row()
{
    return param<&Settings::lightcolor>("lightcolor", {1, 1, 1});
}

template <class Settings>
constexpr ParamRow<Settings> from_row(const point &fallback)
{
    return param<&Settings::from>("from", fallback);
}

template <class Settings>
constexpr ParamRow<Settings> to_row(const point &fallback)
{
    return param<&Settings::to>("to", fallback);
}

template <class Settings>
constexpr ParamRow<Settings> k0_row()
{
    return param<&Settings::k0>("k0", 0);
}

/// The half-angle of a cone, in degrees.
template <class Settings>
constexpr ParamRow<Settings> coneangle_row()
{
    return param<&Settings::coneangle>("coneangle", 30);
}

/// A point of the current coordinate system carried into camera space.
inline point to_camera(const point &p) { return eyetransform(p, current_transform()); }

/// Degrees to radians.
inline float radians(float degrees) { return static_cast<float>(double(degrees) / 180.0 * std::numbers::pi); }

/// A sample count given as a float, truncated into 1..limit (a count below one, or not a
/// number, takes one sample).
inline short sample_count(float value, int limit)
{
    if (!(value >= 1))
        return 1;
    if (value >= static_cast<float>(limit))
        return static_cast<short>(limit);
    return static_cast<short>(value);
}

/// The distance a light's falloff divides by, kept off zero.
inline float falloff_distance(double d) { return d < 5e-5 ? 5e-5f : static_cast<float>(d); }

} // namespace fotrel
