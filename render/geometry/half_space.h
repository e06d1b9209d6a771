// The interval of a half-space along the whole line of a ray, shared by the cut and the cutdisk.
#pragma once

#include "render/core/vector_math.h"

namespace fotrel {

/// Whether a ray with a = n . I counts as running parallel to a plane of normal n (a number
/// within SurfaceEpsilon of 0, or not a number).
inline bool runs_parallel(double a) { return !(a <= -SurfaceEpsilonDouble || a >= SurfaceEpsilonDouble); }

/// Sets HitEntry/HitExit to the part of the line origin + t I on the solid side of a plane,
/// given a = n . I and origin_side = n . origin + constant. Never misses: a ray parallel to the
/// plane gets the whole line whichever side it runs on. Returns 2.
short half_space_interval(double a, double origin_side);

/// The same interval, returned in `entry` and `exit` with nothing else touched.
void half_space_span(double a, double origin_side, float &entry, float &exit);

/// The ray (E, I) widened once, for finding the spans of many cuts along it.
struct WideRayPoints {
    WidePoint origin, direction;
};

/// The plane of a cut's instance: its unit normal, widened, and its constant. The cut's solid
/// side is normal . X + constant <= 0.
struct CutPlane {
    WidePoint normal;
    double constant;
};
CutPlane cut_plane(const void *instance);

/// The interval of a cut's instance along the ray from the camera origin (`from_eye`) or from
/// the ray's origin, as its intersect function finds it for that ray, returned with nothing
/// else touched.
void cut_span(const void *instance, const WideRayPoints &ray, bool from_eye, float &entry, float &exit);

} // namespace fotrel
