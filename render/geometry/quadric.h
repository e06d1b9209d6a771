// The quadric surfaces: ellipsoid, cone, hyperboloids of one and two sheets, cylinder and
// paraboloid. All are held as one general quadric in camera space; the first fields have the
// sphere's layout so that the ellipsoid uses the sphere's mapping and wire frame.
#pragma once

#include "fotrel/primitive.h"
#include "render/geometry/sphere.h"

#include <cstddef>
#include <type_traits>

namespace fotrel {

/// f(X) = q00 x^2 + q11 y^2 + q22 z^2 + 2 q01 xy + 2 q02 xz + 2 q12 yz + 2 q03 x + 2 q13 y
///        + 2 q23 z + q33, camera space; the solid is f < 0. Held in double precision: a
/// quadric far from the camera has a constant term of the order of its squared distance, and in
/// single precision that term would lose the extents of the surface itself.
struct QuadricCoefficients {
    double q00, q01, q02, q03, q11, q12, q13, q22, q23, q33;
    double q01_2, q02_2, q03_2, q12_2, q13_2, q23_2; // the doubled off-diagonal terms
};

struct QuadricInstance {
    /// pole and equator axes, the reference centre the mapping and wire are measured from, the
    /// extents s (a, b, c) (the hyperboloid of one sheet doubles the third) in `radii`, and the
    /// square of the largest extent in `radius2`.
    SphereInstance frame;
    QuadricCoefficients q;
    BoundingBox box; ///< the ellipsoid's camera-space box; unused by the open kinds
};
static_assert(std::is_standard_layout_v<QuadricInstance> && offsetof(QuadricInstance, frame) == 0,
              "the sphere's operations read the frame at the start of the instance");

// The wire frames of the open kinds, drawn through the node matrix from the reference centre.
int cone_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
int cylinder_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
int hyper1_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
int hyper2_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
int paraboloid_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);

} // namespace fotrel
