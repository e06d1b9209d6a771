// The triangle's inside test, shared by the triangle kind and the fans of the polygon models:
// the plane's crossing projected on the two coordinate axes the normal leaves most of, and its
// barycentric weights there; and the box test both cull general rays with.
#pragma once

#include "fotrel/primitive.h"
#include "fotrel/shading.h"
#include "fotrel/types.h"
#include "render/core/vector_math.h"

#include <algorithm>
#include <cmath>

namespace fotrel {

inline float axis_of(const point &p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

/// The barycentric weights of a point of the plane: p = p1 + gamma (p2 - p1) + beta (p3 - p1).
struct Weights {
    float gamma, beta, alpha;
};

/// The edges p2 - p1 and p3 - p1 on the two kept axes.
struct ProjectedEdges {
    short i0, i1;
    float e1a, e2a, e1b, e2b, determinant;
};

/// The axes kept for a plane of normal n: project along the largest normal component; ties drop
/// x first, then y.
inline void projection_axes(const point &n, short &i0, short &i1)
{
    const float nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
    const float largest = std::max({nx, ny, nz});
    if (nx == largest)
        i0 = 1, i1 = 2;
    else if (ny == largest)
        i0 = 2, i1 = 0;
    else
        i0 = 0, i1 = 1;
}

inline ProjectedEdges project_edges(const point &e1, const point &e2, short i0, short i1)
{
    ProjectedEdges p{i0, i1, axis_of(e1, i0), axis_of(e2, i0), axis_of(e1, i1), axis_of(e2, i1), 0};
    p.determinant = p.e2b * p.e1a - p.e2a * p.e1b;
    return p;
}

/// The weights of the point p of the plane through p1, from its projection on the kept axes.
inline Weights weights_at(const ProjectedEdges &e, const point &p1, const point &p)
{
    const double pa = axis_of(p, e.i0) - axis_of(p1, e.i0);
    const double pb = axis_of(p, e.i1) - axis_of(p1, e.i1);
    const double e1a = e.e1a, e2a = e.e2a, e1b = e.e1b, e2b = e.e2b;
    double beta, gamma;
    if (e1a != 0) {
        beta = (e1a * pb - pa * e1b) / double(e.determinant);
        gamma = (pa - beta * e2a) / e1a;
    } else {
        beta = pa / e2a;
        gamma = (pb - beta * e2b) / e1b;
    }
    return {float(gamma), float(beta), float(1 - (beta + gamma))};
}

/// The inside test. gamma and the sum get a tolerance of 5e-5, so that rays along the edges
/// P1 P3 and P2 P3 count as inside; beta is held exactly to 0..1. Weights that are not numbers
/// (a triangle of no area) are outside.
inline bool inside(const Weights &w)
{
    return w.beta >= 0 && w.beta <= 1 && w.gamma >= -SurfaceEpsilon && w.beta + w.gamma <= 1 + SurfaceEpsilon;
}

// Whether the ray E + t I meets the box ahead of E (slab test).
inline bool meets_box(const BoundingBox &box, const point &origin)
{
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {shading::I.x, shading::I.y, shading::I.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    float near = -FarDistance, far = FarDistance;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < SurfaceEpsilon) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis])
                return false;
            continue;
        }
        const float t1 = (lo[axis] - o[axis]) / d[axis], t2 = (hi[axis] - o[axis]) / d[axis];
        near = std::max(near, std::min(t1, t2));
        far = std::min(far, std::max(t1, t2));
        if (near > far || far < SurfaceEpsilon)
            return false;
    }
    return true;
}

} // namespace fotrel
