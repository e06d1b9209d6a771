// The sphere's instance; the ellipsoid shares its layout, mapping and wire frame.
#pragma once

#include "fotrel/primitive.h"
#include "fotrel/types.h"

namespace fotrel {

struct SphereInstance {
    point pole;     // unit, camera space
    point equator;  // unit, camera space
    point centre;   // camera space
    float radii[3]; // (r, r, r) for the sphere
    float radius2;  // r * r
};

/// u from the longitude about the pole axis, v from the latitude (0 opposite the pole).
short sphere_mapping(const void *instance);
/// 8 meridians and 3 parallels, 56 segments, drawn through the node matrix.
int sphere_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);

} // namespace fotrel
