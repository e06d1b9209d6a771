// The shading-language math functions: the vector, colour and scalar helpers that the renderer's
// own shaders, reflectance functions and primitives use, exported for shaders written by
// applications. They compute in double precision from their float arguments and return new
// values; no argument is modified.
#pragma once

#include "fotrel/export.h"
#include "fotrel/types.h"

/// N turned to face against I: -N when N·I > 5e-5, else N.
FOTREL_API point faceforward(const point &N, const point &I);

/// v at unit length. v is first divided by its largest absolute component, so very large and
/// very small vectors normalise without overflow or underflow. The zero vector stays zero.
/// Takes a named point (not a temporary); v is not modified.
FOTREL_API point normalize(point &v);

/// The length of v; 0 when its squared length is below 1.1920929e-7. Takes a named point (not
/// a temporary); v is not modified.
FOTREL_API float length(point &v);

/// length(a - b).
FOTREL_API float distance(const point &a, const point &b);

/// (1 - x)·c0 + x·c1 per channel. x is not clamped (values beyond 0..1 extrapolate); an x
/// within 5e-5 of 0 counts as 0.
FOTREL_API color mix(const color &c0, const color &c1, float x);

/// min when x < min, else max when x > max, else x. The bounds are not put in order.
FOTREL_API float clamp(float x, float min, float max);

/// A fresh pseudo-random value in 0..1 from the calling thread's generator; x is not used, so
/// every call gives a new value.
FOTREL_API float noise(float x);

/// Lattice noise over the plane: linear in the fractional parts of x and y inside each unit
/// cell, with lattice values from a fixed table of 31 bytes (divided by 255).
FOTREL_API float noise(float x, float y);

/// Lattice noise over space, as the two-argument form with a third fractional part.
FOTREL_API float noise(const point &p);

/// The mirror direction of I about N, normalised.
FOTREL_API point reflect(const point &I, const point &N);

/// The direction of I refracted through a surface with normal N (facing I) and relative index
/// eta, normalised. An eta within 0.001 of 1 passes I unchanged; where no refracted direction
/// exists (total internal reflection) the result is the zero vector.
FOTREL_API point refract(const point &I, const point &N, float eta);

/// 0 below min, 1 above max, and between them the cubic from 0 to 1 with slope slope0 at min
/// and slope1 at max (slopes measured per unit of (x - min)/(max - min)); both 0 give the
/// usual 3f² - 2f³. When min equals max, x = min gives 1.
FOTREL_API float smoothstep(float min, float max, float x, float slope0, float slope1);

/// Catmull-Rom spline through knots, an array of pointers to the knot values ended by a null
/// pointer: x ≤ 0 gives the first knot, x ≥ 1 the last, and x in between runs over the n - 3
/// spans of the n knots. With fewer than four knots the curve is piecewise linear through
/// them; with none it is 0.
FOTREL_API float spline(float x, const float *const *knots);
/// The spline of each channel of colour knots.
FOTREL_API color spline(float x, const color *const *knots);
/// The spline of each component of point knots.
FOTREL_API point spline(float x, const point *const *knots);

// Functions that read the hit being shaded; call them only from shader code.

/// The distance of p from the ray's origin beyond the near clipping distance (0 nearer).
FOTREL_API float depth(const point &p);
/// The sum of the light of the ambient lights that were switched on and existed when the shaded
/// object was instanced.
FOTREL_API color ambient();
/// The normal of the displaced point p: normalize(N + (dPdu + dPdv) * (p - P)) per component.
FOTREL_API point calculatenormal(const point &p);
/// 1 / (p.z * p.z).
FOTREL_API float area(const point &p);
