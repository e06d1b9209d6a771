// A box around an intersection of cuts alone (a convex solid with flat faces), so that a ray
// that misses the box skips the cuts. A cut takes the whole line of a ray that runs (nearly)
// parallel to it, wherever the ray runs, so the box speaks only for rays that run parallel to
// none of the cuts.
#pragma once

#include "render/core/vector_math.h"
#include "render/scene/scene.h"

#include <optional>
#include <vector>

namespace fotrel {

struct CutHull {
    /// The box, camera space, with the margin below, rounded outwards to floats; the fourth
    /// lane spans everything, so that the box is tested in one vector.
    alignas(16) float low[4], high[4];
    std::vector<WidePoint> normals; // the cuts' normals, one of each pair of opposites
    float reach;                    // the farthest (along any axis) a ray's origin may lie
};

/// The farthest (along any axis) a ray's direction may reach for the box to hold.
inline constexpr double HullLongestDirection = 1e3;

/// The hull of an intersection whose operands are all cuts, in chain order; none when an
/// operand is not a cut, the cuts do not close a bounded solid, or its corners cannot be
/// found reliably (cuts that meet at very sharp angles).
///
/// Why the box holds: every event of the intersection lies within each cut's span. A cut's
/// span ends at t = -s / a rounded to a float, where a = n . I and s = n . origin + constant,
/// so a point of the ray within the span lies on the solid side of the cut or beyond it by
/// at most |s| 2^-24 (and the rounding of a and s, far less while |a| >= SurfaceEpsilon and
/// the direction stays within HullLongestDirection). The faces are pushed out by a margin
/// that covers this for every origin within `reach`, and the box of that solid, widened by
/// twice the margin again for the rounding of its corners and of the box test (in floats), is
/// the hull.
std::optional<CutHull> cut_hull(const std::vector<SceneNode *> &operands);

/// Whether the ray origin + t direction (t >= 0) is one the hull speaks for and misses its
/// box: then the intersection reports nothing at a distance of 0 or more.
bool misses_hull(const CutHull &hull, const point &origin, const point &direction);

} // namespace fotrel
