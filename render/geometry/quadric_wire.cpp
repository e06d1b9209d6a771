// The wire frames of the open quadrics: meridians from a profile turned about the pole, and
// rings joining neighbouring meridians, built in the quadric's own frame from the reference
// centre and drawn through the node matrix. The surfaces are unbounded; the frames show the
// part from the reference centre up to the third extent (the hyperboloid of one sheet around it).
#include "render/geometry/quadric.h"

#include "render/core/matrix.h"

#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

constexpr double Pi = std::numbers::pi;

struct Extents {
    float x, y, z;
};

Extents extents_of(const void *instance)
{
    const SphereInstance &frame = static_cast<const QuadricInstance *>(instance)->frame;
    return {frame.radii[0], frame.radii[1], frame.radii[2]};
}

// Moves the frame from the reference centre into place and hands it to the drawer.
int place_and_draw(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer, WireSegment *segments,
                   int count)
{
    Matrix inverse;
    if (!matrix_invert(node_matrix, inverse))
        return 0;
    const point c0 = transform_point(static_cast<const QuadricInstance *>(instance)->frame.centre, inverse);
    for (int i = 0; i < count; ++i) {
        segments[i].from = transform_point(segments[i].from + c0, node_matrix);
        segments[i].to = transform_point(segments[i].to + c0, node_matrix);
    }
    return drawer.draw(count, segments);
}

// A profile of five points turned to eight longitudes -pi + k pi/4 (meridian k at segments
// 4k..4k+3), then one ring through each profile point from `first_ring` on.
int turned_profile(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer, const point (&profile)[5],
                   int first_ring)
{
    WireSegment segments[72];
    point turned[8][5];
    for (int k = 0; k < 8; ++k) {
        const double phi = -Pi + k * Pi / 4;
        const float c = float(std::cos(phi)), s = float(std::sin(phi));
        for (int j = 0; j < 5; ++j)
            turned[k][j] = {profile[j].x * c, profile[j].y * s, profile[j].z};
    }
    int count = 0;
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 4; ++j)
            segments[count++] = {turned[k][j], turned[k][j + 1]};
    for (int j = first_ring; j < 5; ++j)
        for (int k = 0; k < 8; ++k)
            segments[count++] = {turned[k][j], turned[(k + 1) % 8][j]};
    return place_and_draw(instance, node_matrix, drawer, segments, count);
}

// The height of quarter i of the extent z.
float quarter(int i, float z) { return static_cast<float>(i) * z / 4; }

// The point at longitude k pi/4 of the ellipse with semi-axes (ex, ey), scaled by `scale`.
point around(const Extents &e, int k, float scale, float z)
{
    const double phi = k * Pi / 4;
    return {float(double(scale * e.x) * std::cos(phi)), float(double(scale * e.y) * std::sin(phi)), z};
}

} // namespace

// Eight generators from the apex down to the base, and four rings shrinking towards the apex.
int cone_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer)
{
    const Extents e = extents_of(instance);
    WireSegment segments[40];
    int count = 0;
    for (int k = 0; k < 8; ++k)
        segments[count++] = {{0, 0, e.z}, around(e, k, 1, 0)};
    for (int j = 0; j < 4; ++j) {
        const float scale = static_cast<float>(4 - j) / 4.0f, z = quarter(j, e.z);
        for (int k = 0; k < 8; ++k)
            segments[count++] = {around(e, k, scale, z), around(e, (k + 1) % 8, scale, z)};
    }
    return place_and_draw(instance, node_matrix, drawer, segments, count);
}

// Eight vertical lines of the third extent's height, and five rings at quarter heights.
int cylinder_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer)
{
    const Extents e = extents_of(instance);
    WireSegment segments[48];
    int count = 0;
    for (int k = 0; k < 8; ++k)
        segments[count++] = {around(e, k, 1, 0), around(e, k, 1, e.z)};
    for (int i = 0; i <= 4; ++i) {
        const float z = quarter(i, e.z);
        for (int k = 0; k < 8; ++k)
            segments[count++] = {around(e, k, 1, z), around(e, (k + 1) % 8, 1, z)};
    }
    return place_and_draw(instance, node_matrix, drawer, segments, count);
}

// The hyperbola (ex cosh t, ey cosh t, ez/2 sinh t) for t from -T to T, T = atan((ez/2)/ex).
int hyper1_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer)
{
    const Extents e = extents_of(instance);
    const double limit = std::atan((e.z / 2) / e.x);
    const double ex = e.x, ey = e.y, half_ez = e.z / 2;
    point profile[5];
    for (int i = 0; i < 5; ++i) {
        const double t = -limit + i * limit / 2;
        profile[i] = {float(ex * std::cosh(t)), float(ey * std::cosh(t)), float(half_ez * std::sinh(t))};
    }
    return turned_profile(instance, node_matrix, drawer, profile, 0);
}

// The upper sheet (ex sinh t, ey sinh t, ez cosh t - ez) from its vertex, t in quarters of
// sqrt(3) ex; no ring at the vertex.
int hyper2_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer)
{
    const Extents e = extents_of(instance);
    const double ex = e.x, ey = e.y, ez = e.z;
    point profile[5];
    for (int i = 0; i < 5; ++i) {
        const double t = i * std::sqrt(3.0) * ex / 4;
        profile[i] = {float(ex * std::sinh(t)), float(ey * std::sinh(t)), float(ez * std::cosh(t) - ez)};
    }
    return turned_profile(instance, node_matrix, drawer, profile, 1);
}

// The parabola (ex sqrt z, ey sqrt z, z) up to the third extent; no ring at the vertex.
int paraboloid_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer)
{
    const Extents e = extents_of(instance);
    point profile[5];
    for (int i = 0; i < 5; ++i) {
        const float z = quarter(i, e.z);
        const float root = std::sqrt(std::fabs(z));
        profile[i] = {e.x * root, e.y * root, z};
    }
    return turned_profile(instance, node_matrix, drawer, profile, 1);
}

} // namespace fotrel
