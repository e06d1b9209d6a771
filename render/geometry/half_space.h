// The interval of a half-space along the whole line of a ray, shared by the cut and the cutdisk.
#pragma once

namespace fotrel {

/// Sets HitEntry/HitExit to the part of the line origin + t I on the solid side of a plane,
/// given a = n . I and origin_side = n . origin + constant. Never misses: a ray parallel to the
/// plane gets the whole line whichever side it runs on. Returns 2.
short half_space_interval(double a, double origin_side);

/// The same interval, returned in `entry` and `exit` with nothing else touched.
void half_space_span(double a, double origin_side, float &entry, float &exit);

/// The interval of a cut's instance along the ray from the camera origin (`from_eye`) or from E,
/// as its intersect function finds it, returned with nothing else touched.
void cut_span(const void *instance, bool from_eye, float &entry, float &exit);

} // namespace fotrel
