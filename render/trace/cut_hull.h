// A box around an intersection of cuts, or of cuts and cylinders (a block, a capped post), so
// that a ray that misses the box skips the operands. A cut takes the whole line of a ray that
// runs (nearly) parallel to it, wherever the ray runs, so the box speaks only for rays that run
// parallel to none of the cuts; and a cylinder's span is trusted only for rays that cross it
// steeply enough for the rounding of its roots to stay small.
#pragma once

#include "render/core/vector_math.h"
#include "render/scene/scene.h"

#include <optional>
#include <vector>

namespace fotrel {

/// A cylinder among the operands, for the ray test: the second-order part of its equation (the
/// doubled off-diagonal terms as the quadric holds them), its trace, the constant s2 of
/// f = (X - C) Q (X - C) - s2, and the sum of the sizes of the coordinates of C, a point of
/// its axis.
struct HullCylinder {
    float q00, q11, q22, q01_2, q02_2, q12_2;
    float trace, s2, offset;
};

struct CutHull {
    /// The box, camera space, with the margin below, rounded outwards to floats; the fourth
    /// lane spans everything, so that the box is tested in one vector.
    alignas(16) float low[4], high[4];
    std::vector<WidePoint> normals; // the cuts' normals, one of each pair of opposites
    std::vector<HullCylinder> cylinders;
    float reach;     // the farthest (along any axis) a ray's origin may lie
    float steepness; // how steeply a ray must cross a cylinder, per unit of its length
};

/// The farthest (along any axis) a ray's direction may reach for the box to hold.
inline constexpr double HullLongestDirection = 1e3;

/// The hull of an intersection whose operands are all cuts and cylinders (at most 24), in
/// chain order; none when another kind is among them, the faces do not close a bounded solid,
/// its corners cannot be found reliably (faces that meet at very sharp angles), or a cylinder
/// is too flat or too thin to tell its axis by.
///
/// Why the box holds: every event of the intersection lies within each operand's span.
/// - A cut's span ends at t = -s / a rounded to a float, where a = n . I and
///   s = n . origin + constant, so a point of the ray within the span lies on the solid side of
///   the cut or beyond it by at most |s| 2^-24 (and the rounding of a and s, far less while
///   |a| >= SurfaceEpsilon and the direction stays within HullLongestDirection).
/// - A point within a cylinder's span lies inside the cylinder, or as near it as the rounding of
///   the span's ends along the ray (see `steep_enough`), and so within a prism around it,
///   whose four faces join the cuts'.
/// The faces are pushed out by a margin that covers both for every origin within `reach`, the
/// corners of that solid are found, and their box, widened by twice the margin again for the
/// rounding of the corners and of the box test (in floats), is the hull.
std::optional<CutHull> cut_hull(const std::vector<SceneNode *> &operands);

/// Whether the ray origin + t direction (t >= 0) is one the hull speaks for and misses its
/// box: then the intersection reports nothing at a distance of 0 or more. A ray the hull does
/// not speak for gets false, and the operands decide.
bool misses_hull(const CutHull &hull, const point &origin, const point &direction);

} // namespace fotrel
