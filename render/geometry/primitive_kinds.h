// The descriptor of each primitive kind, in the order of the primitive table.
#pragma once

#include "fotrel/primitive.h"

#include <algorithm>
#include <cmath>

namespace fotrel {

const t_rayprimitivetbl *sphere_kind();
const t_rayprimitivetbl *plane_kind();
const t_rayprimitivetbl *triangle_kind();
const t_rayprimitivetbl *bound_kind();
const t_rayprimitivetbl *ellipsoid_kind();
const t_rayprimitivetbl *cone_kind();
const t_rayprimitivetbl *hyper1_kind();
const t_rayprimitivetbl *hyper2_kind();
const t_rayprimitivetbl *paraboloid_kind();
const t_rayprimitivetbl *cylinder_kind();
const t_rayprimitivetbl *disk_kind();
const t_rayprimitivetbl *cut_kind();
const t_rayprimitivetbl *cutdisk_kind();
const t_rayprimitivetbl *tori_kind();
const t_rayprimitivetbl *meta_kind();
const t_rayprimitivetbl *mel_kind();
const t_rayprimitivetbl *mode_kind();
const t_rayprimitivetbl *dxf_kind();
const t_rayprimitivetbl *vni_kind();

/// The `bounds` entry of the kinds that reach to infinity: no box.
bool unbounded(const void *instance, BoundingBox &box);

/// Widens a box by the rounding of the hit points computed against it, so that a hit on its
/// boundary stays inside.
inline void widen_for_rounding(BoundingBox &box)
{
    const float largest = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                                    std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z)});
    const float margin = 1e-6f * (1 + largest);
    box.min -= point(margin, margin, margin);
    box.max += point(margin, margin, margin);
}

} // namespace fotrel
