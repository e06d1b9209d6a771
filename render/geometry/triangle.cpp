// The triangle: one flat triangle with a u and a v value at each vertex. Create precomputes
// the plane, the projection used by the inside test, a box for general rays and a rectangle of
// direction slopes for camera rays, so that the many triangles of a mesh are cheap to miss.
#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/api/transform.h"
#include "render/core/vector_math.h"
#include "render/geometry/primitive_kinds.h"
#include "render/geometry/triangle_inside.h"
#include "render/params/param_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fotrel {
namespace {

struct TriangleInstance {
    point p1, p2, p3;                 // camera space
    float us[3], vs[3];               // u and v at p1, p2, p3
    point normal;                     // unit, (p2 - p1) x (p3 - p1)
    float constant;                   // -(normal . p1)
    float slope_min[2], slope_max[2]; // x/z and y/z of the directions a camera ray can hit it along
    BoundingBox box;                  // around every point the inside test accepts
    ProjectedEdges edges;             // the edges p2 - p1 and p3 - p1 on the two kept axes
};

Weights weights_at(const TriangleInstance &tri, const point &p) { return weights_at(tri.edges, tri.p1, p); }

// The weights of the most recent accepted inside test of each triangle on this thread, so that
// the mapping of the nearest hit finds the values of its own test. A small table indexed by the
// instance's address; a triangle whose slot another one took since recomputes its weights at P.
struct LastTest {
    const void *triangle;
    Weights weights;
};
constexpr std::size_t LastTestSlots = 256;
thread_local constinit LastTest last_tests[LastTestSlots] = {};

LastTest &slot_of(const void *triangle)
{
    const auto address = reinterpret_cast<std::uintptr_t>(triangle);
    return last_tests[(address / alignof(std::max_align_t)) % LastTestSlots];
}

// The vertices, object space, and the u and v values at each.
struct TriangleSettings {
    point p1, p2, p3;
    float us[3], vs[3];
};

constexpr ParamRow<TriangleSettings> TriangleRows[] = {
    param<&TriangleSettings::p1>("P1", {0, 0, 0}), param<&TriangleSettings::p2>("P2", {0, 0, 1}),
    param<&TriangleSettings::p3>("P3", {1, 0, 0}), param<&TriangleSettings::us>("u", {0, 0, 1}),
    param<&TriangleSettings::vs>("v", {0, 1, 0}),
};

void triangle_create(void *instance, ParamList &params)
{
    auto &tri = *static_cast<TriangleInstance *>(instance);
    TriangleSettings p;
    if (!read_settings(params, "trinagleのパラメータに誤りがある", TriangleRows, p))
        return;

    const Matrix &m = current_transform();
    tri.p1 = eyetransform(p.p1, m);
    tri.p2 = eyetransform(p.p2, m);
    tri.p3 = eyetransform(p.p3, m);
    std::memcpy(tri.us, p.us, sizeof p.us);
    std::memcpy(tri.vs, p.vs, sizeof p.vs);
    const point e1 = tri.p2 - tri.p1, e2 = tri.p3 - tri.p1;
    tri.normal = normalize(cross(e1, e2));
    tri.constant = float(-dot(tri.normal, tri.p1));

    short i0, i1;
    projection_axes(tri.normal, i0, i1);
    tri.edges = project_edges(e1, e2, i0, i1);

    // The vertex box, widened by the inside test's tolerance along the edges.
    const point vertices[3] = {tri.p1, tri.p2, tri.p3};
    for (int axis = 0; axis < 3; ++axis) {
        float lo = FarDistance, hi = -FarDistance;
        for (const point &vertex : vertices) {
            lo = std::min(lo, axis_of(vertex, axis));
            hi = std::max(hi, axis_of(vertex, axis));
        }
        const float pad = SurfaceEpsilon * (std::fabs(axis_of(e1, axis)) + std::fabs(axis_of(e2, axis)));
        (axis == 0 ? tri.box.min.x : axis == 1 ? tri.box.min.y : tri.box.min.z) = lo - pad;
        (axis == 0 ? tri.box.max.x : axis == 1 ? tri.box.max.y : tri.box.max.z) = hi + pad;
    }
    widen_for_rounding(tri.box);

    // Slope rectangle. A triangle with no vertex ahead of the camera is never hit by a camera
    // ray. One with every vertex ahead projects inside the rectangle of its vertices' slopes.
    // Any other reaches out to the camera plane, where the slopes grow without bound.
    const bool any_ahead =
        std::any_of(std::begin(vertices), std::end(vertices), [](const point &v) { return v.z >= SurfaceEpsilon; });
    const bool all_ahead =
        std::all_of(std::begin(vertices), std::end(vertices), [](const point &v) { return v.z > SurfaceEpsilon; });
    if (!any_ahead) {
        tri.slope_min[0] = tri.slope_min[1] = FarDistance;
        tri.slope_max[0] = tri.slope_max[1] = -FarDistance;
    } else if (!all_ahead) {
        tri.slope_min[0] = tri.slope_min[1] = -FarDistance;
        tri.slope_max[0] = tri.slope_max[1] = FarDistance;
    } else {
        tri.slope_min[0] = tri.slope_min[1] = FarDistance;
        tri.slope_max[0] = tri.slope_max[1] = -FarDistance;
        for (const point &vertex : vertices) {
            const float s[2] = {vertex.x / vertex.z, vertex.y / vertex.z};
            for (int k = 0; k < 2; ++k) {
                tri.slope_min[k] = std::min(tri.slope_min[k], s[k]);
                tri.slope_max[k] = std::max(tri.slope_max[k], s[k]);
            }
        }
        // Room for the inside test's tolerance and the rounding of the ray's slopes.
        const float spread = (tri.slope_max[0] - tri.slope_min[0]) + (tri.slope_max[1] - tri.slope_min[1]);
        for (int k = 0; k < 2; ++k) {
            const float magnitude = std::max(std::fabs(tri.slope_min[k]), std::fabs(tri.slope_max[k]));
            const float pad = 2 * SurfaceEpsilon * spread + 1e-6f * (1 + magnitude);
            tri.slope_min[k] -= pad;
            tri.slope_max[k] += pad;
        }
    }
}

// The plane's interval at distance t along I from `origin`, kept when the crossing passes the
// inside test.
short triangle_hit(const TriangleInstance &tri, const point &origin, double origin_side)
{
    const double a = dot(tri.normal, shading::I);
    if (!(a <= -SurfaceEpsilonDouble || a >= SurfaceEpsilonDouble))
        return 0; // seen edge-on
    const double t = -origin_side / a;
    if (!(t >= SurfaceEpsilonDouble))
        return 0;
    const Weights w = weights_at(tri, origin + float(t) * shading::I);
    if (!inside(w))
        return 0;
    slot_of(&tri) = {&tri, w};
    if (a <= 0) {
        shading::HitEntry = float(t);
        shading::HitExit = FarDistance;
    } else {
        shading::HitEntry = -FarDistance;
        shading::HitExit = float(t);
    }
    return 2;
}

// Camera rays are first held against the rectangle of slopes, unless the triangle reaches the
// camera plane. A direction that does not run ahead of the camera cannot meet a triangle wholly
// ahead of it.
short triangle_intersect_eye(const void *instance)
{
    const auto &tri = *static_cast<const TriangleInstance *>(instance);
    const point &d = shading::I;
    if (tri.slope_min[0] > -FarDistance) {
        if (!(d.z > 0))
            return 0;
        const float sx = d.x / d.z, sy = d.y / d.z;
        if (!(sx >= tri.slope_min[0] && sx <= tri.slope_max[0] && sy >= tri.slope_min[1] && sy <= tri.slope_max[1]))
            return 0;
    }
    return triangle_hit(tri, {0, 0, 0}, tri.constant);
}

short triangle_intersect(const void *instance)
{
    const auto &tri = *static_cast<const TriangleInstance *>(instance);
    if (!meets_box(tri.box, shading::E))
        return 0;
    return triangle_hit(tri, shading::E, dot(tri.normal, shading::E) + double(tri.constant));
}

void triangle_normal(const void *instance) { shading::N = static_cast<const TriangleInstance *>(instance)->normal; }

void triangle_derivatives(const void *, const Matrix &node_matrix)
{
    shading::dPdu = normalize(eyerotate({1, 0, 0}, node_matrix));
    shading::dPdv = cross(shading::N, shading::dPdu);
}

// u and v interpolated with the weights of the inside test that accepted the hit.
short triangle_mapping(const void *instance)
{
    const auto &tri = *static_cast<const TriangleInstance *>(instance);
    const LastTest &last = slot_of(instance);
    const Weights w = last.triangle == instance ? last.weights : weights_at(tri, shading::P);
    shading::u = w.alpha * tri.us[0] + w.gamma * tri.us[1] + w.beta * tri.us[2];
    shading::v = w.alpha * tri.vs[0] + w.gamma * tri.vs[1] + w.beta * tri.vs[2];
    return 1;
}

int triangle_wire(const void *instance, const Matrix &, SegmentDrawer &drawer)
{
    const auto &tri = *static_cast<const TriangleInstance *>(instance);
    const WireSegment edges[3] = {{tri.p1, tri.p2}, {tri.p2, tri.p3}, {tri.p3, tri.p1}};
    return drawer.draw(3, edges);
}

bool triangle_bounds(const void *instance, BoundingBox &box)
{
    box = static_cast<const TriangleInstance *>(instance)->box;
    return true;
}

constexpr t_rayprimitivetbl Triangle{
    sizeof(TriangleInstance), triangle_create, triangle_intersect_eye,
    triangle_intersect,       triangle_normal, triangle_derivatives,
    triangle_mapping,         triangle_wire,   nullptr,
    triangle_bounds,
};

} // namespace

const t_rayprimitivetbl *triangle_kind() { return &Triangle; }

} // namespace fotrel
