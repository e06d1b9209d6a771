// The quadric surfaces: ellipsoid, cone, hyperboloids of one and two sheets, cylinder and
// paraboloid. All are held as one general quadric in camera space; the first fields have the
// sphere's layout so that the ellipsoid uses the sphere's mapping and wire frame.
#pragma once

#include "fotrel/primitive.h"
#include "render/core/vector_math.h"
#include "render/geometry/sphere.h"

#include <cstddef>
#include <type_traits>

namespace fotrel {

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

/// f at the point p.
inline double quadric_value(const QuadricCoefficients &q, const WidePoint &p)
{
    return q.q33 + (q.q00 * p.x * p.x + q.q11 * p.y * p.y + q.q22 * p.z * p.z + q.q01_2 * p.x * p.y +
                    q.q02_2 * p.x * p.z + q.q12_2 * p.y * p.z + q.q03_2 * p.x + q.q13_2 * p.y + q.q23_2 * p.z);
}

/// The plain interval between the two crossings of a closed quadric (f < 0 inside): the ray from
/// the camera origin, and the ray E + t I.
short ellipsoid_interval_eye(const QuadricCoefficients &q);
short ellipsoid_interval(const QuadricCoefficients &q);

// The wire frames of the open kinds, drawn through the node matrix from the reference centre.
int cone_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
int cylinder_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
int hyper1_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
int hyper2_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
int paraboloid_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);

} // namespace fotrel
