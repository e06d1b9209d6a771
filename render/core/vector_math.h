// Vector helpers used across the renderer. Products are formed in double precision and stored
// back to floats.
#pragma once

#include "fotrel/types.h"

#include <cmath>

namespace fotrel {

/// The distance the renderer treats as "on the surface".
inline constexpr float SurfaceEpsilon = 5e-5f;
/// The renderer's infinite distance.
inline constexpr float FarDistance = 1e38f;

inline double dot(const point &a, const point &b)
{
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

inline point cross(const point &a, const point &b)
{
    return {float(double(a.y) * b.z - double(a.z) * b.y), float(double(a.z) * b.x - double(a.x) * b.z),
            float(double(a.x) * b.y - double(a.y) * b.x)};
}

inline double length(const point &v) { return std::sqrt(dot(v, v)); }

/// v scaled to unit length; the zero vector stays zero.
inline point normalize(const point &v)
{
    const double l = length(v);
    if (l == 0)
        return v;
    return {float(v.x / l), float(v.y / l), float(v.z / l)};
}

} // namespace fotrel
