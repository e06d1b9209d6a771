// Vector helpers used across the renderer. Products are formed in double precision and stored
// back to floats.
#pragma once

#include "fotrel/types.h"

#include <cmath>

namespace fotrel {

/// The distance the renderer treats as "on the surface".
inline constexpr float SurfaceEpsilon = 5e-5f;
/// SurfaceEpsilon as a double, for comparing distances and dot products held in double.
inline constexpr double SurfaceEpsilonDouble = SurfaceEpsilon;
/// The renderer's infinite distance.
inline constexpr float FarDistance = 1e38f;

/// A point's coordinates widened to double. Widening is exact, so arithmetic on these gives
/// the double-precision results of the float coordinates themselves.
struct WidePoint {
    double x, y, z;
};

inline WidePoint widen(const point &p) { return {p.x, p.y, p.z}; }

inline double dot(const WidePoint &u, const WidePoint &v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

inline double dot(const point &a, const point &b) { return dot(widen(a), widen(b)); }

inline point cross(const point &a, const point &b)
{
    const WidePoint u = widen(a), v = widen(b);
    return {float(u.y * v.z - u.z * v.y), float(u.z * v.x - u.x * v.z), float(u.x * v.y - u.y * v.x)};
}

inline double length(const point &v) { return std::sqrt(dot(v, v)); }

/// v scaled to unit length, given l = length(v), for a caller that needs the length as well;
/// the zero vector stays zero.
inline point normalize(const point &v, double l)
{
    if (l == 0)
        return v;
    const WidePoint w = widen(v);
    return {float(w.x / l), float(w.y / l), float(w.z / l)};
}

/// v scaled to unit length; the zero vector stays zero.
inline point normalize(const point &v) { return normalize(v, length(v)); }

} // namespace fotrel
