// The sphere's instance; the ellipsoid shares its layout, mapping and wire frame.
#pragma once

#include "fotrel/primitive.h"
#include "fotrel/primitive_records.h"
#include "fotrel/types.h"

namespace fotrel {

/// The interval of the ray from the camera origin, and of the ray E + t I.
short sphere_intersect_eye(const void *instance);
short sphere_intersect(const void *instance);
/// The box around the sphere.
bool sphere_bounds(const void *instance, BoundingBox &box);
/// u from the longitude about the pole axis, v from the latitude (0 opposite the pole).
short sphere_mapping(const void *instance);
/// 8 meridians and 3 parallels, 56 segments, drawn through the node matrix.
int sphere_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);

} // namespace fotrel
