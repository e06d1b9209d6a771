// The sphere: centre, radius, and the pole and equator axes its mapping is measured from.
#include "render/geometry/sphere.h"

#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/api/transform.h"
#include "render/core/matrix.h"
#include "render/core/vector_math.h"
#include "render/geometry/primitive_kinds.h"
#include "render/params/param_table.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

constexpr double Pi = std::numbers::pi;

struct SphereSettings {
    point centre;
    float radius;
    point pole, equator;
};

constexpr ParamRow<SphereSettings> SphereRows[] = {
    param<&SphereSettings::centre>("Sc", {0, 0, 0}),
    param<&SphereSettings::radius>("Sr", 1),
    param<&SphereSettings::pole>("Sp", {0, 0, 1}),
    param<&SphereSettings::equator>("Se", {1, 0, 0}),
};

void sphere_create(void *instance, ParamList &params)
{
    auto &sphere = *static_cast<SphereInstance *>(instance);
    SphereSettings p;
    if (!read_settings(params, "球のパラメータに誤りがある", SphereRows, p))
        return;
    // Positions and axes go to camera space; the radius is not scaled.
    const Matrix &m = current_transform();
    sphere.centre = eyetransform(p.centre, m);
    sphere.radii[0] = sphere.radii[1] = sphere.radii[2] = p.radius;
    sphere.radius2 = p.radius * p.radius;
    sphere.pole = normalize(eyerotate(p.pole, m));
    sphere.equator = normalize(eyerotate(p.equator, m));
}

// The ray E + t I against the sphere whose centre lies at c relative to the ray's origin. The
// discriminant r^2 - e + b^2 is formed from the ray's closest approach to the centre,
// |c x I|^2 / |I|^2, rather than from e - b^2: for an origin far away that difference cancels
// every digit of r^2, and rays would get intervals of spheres they pass at a distance, or lose
// the one they start on. Products of floats are exact in double precision, so the cross product
// keeps its digits whatever the distance.
short intersect_relative(const SphereInstance &sphere, double cx, double cy, double cz)
{
    const double ix = shading::I.x, iy = shading::I.y, iz = shading::I.z;
    const double e = cx * cx + cy * cy + cz * cz;
    const double b = cx * ix + cy * iy + cz * iz;
    const double r2 = sphere.radius2;
    if (e - r2 > 0 && b < SurfaceEpsilonDouble)
        return 0; // outside, and the centre is not ahead
    const double wx = cy * iz - cz * iy, wy = cz * ix - cx * iz, wz = cx * iy - cy * ix;
    const double a = ix * ix + iy * iy + iz * iz; // 1 up to the rounding of I
    const double disc = r2 - (wx * wx + wy * wy + wz * wz) / a;
    if (disc < SurfaceEpsilonDouble)
        return 0; // grazing rays count as misses
    const double middle = b / a, half = std::sqrt(disc / a);
    shading::HitEntry = static_cast<float>(middle - half);
    shading::HitExit = static_cast<float>(middle + half);
    return 2;
}

void sphere_normal(const void *instance)
{
    const auto &sphere = *static_cast<const SphereInstance *>(instance);
    shading::N = normalize(shading::P - sphere.centre);
}

void sphere_derivatives(const void *instance, const Matrix &node_matrix)
{
    const auto &sphere = *static_cast<const SphereInstance *>(instance);
    const double a = 2 * Pi * double(shading::u);
    const double rx = sphere.radii[0], ry = sphere.radii[1];
    const point tangent{static_cast<float>(-rx * std::sin(a)), static_cast<float>(ry * std::cos(a)), 0};
    shading::dPdu = normalize(eyerotate(tangent, node_matrix));
    shading::dPdv = cross(shading::N, shading::dPdu);
}

} // namespace

short sphere_intersect_eye(const void *instance)
{
    const auto &sphere = *static_cast<const SphereInstance *>(instance);
    return intersect_relative(sphere, sphere.centre.x, sphere.centre.y, sphere.centre.z);
}

short sphere_intersect(const void *instance)
{
    const auto &sphere = *static_cast<const SphereInstance *>(instance);
    const WidePoint c = widen(sphere.centre), e = widen(shading::E);
    return intersect_relative(sphere, c.x - e.x, c.y - e.y, c.z - e.z);
}

bool sphere_bounds(const void *instance, BoundingBox &box)
{
    const auto &sphere = *static_cast<const SphereInstance *>(instance);
    const float r = std::fabs(sphere.radii[0]);
    box = {sphere.centre - point(r, r, r), sphere.centre + point(r, r, r)};
    return true;
}

short sphere_mapping(const void *instance)
{
    const auto &sphere = *static_cast<const SphereInstance *>(instance);
    const point d = shading::P - sphere.centre;
    const double c = std::clamp(dot(sphere.pole, d) / double(sphere.radii[2]), -1.0, 1.0);
    const double phi = std::acos(-c);
    shading::v = static_cast<float>(phi / Pi);
    // At either pole the longitude is undefined.
    if (phi < SurfaceEpsilonDouble || Pi - phi < SurfaceEpsilonDouble) {
        shading::u = 0.5f;
        return 1;
    }
    const double w = dot(sphere.equator, d) / (double(sphere.radii[0]) * std::sin(phi));
    if (w > 1) {
        shading::u = 0;
    } else if (w < -1) {
        shading::u = 0.5f;
    } else {
        const double theta = std::acos(w) / (2 * Pi);
        shading::u = static_cast<float>(dot(d, cross(sphere.pole, sphere.equator)) > 0 ? theta : 1 - theta);
    }
    return 1;
}

int sphere_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer)
{
    const auto &sphere = *static_cast<const SphereInstance *>(instance);
    const double rx = sphere.radii[0], ry = sphere.radii[1], rz = sphere.radii[2];

    // Profile at five latitudes from the south to the north pole.
    point profile[5];
    for (int i = 0; i < 5; ++i) {
        const double lambda = -Pi / 2 + i * Pi / 4;
        profile[i] = {float(rx * std::cos(lambda)), float(ry * std::cos(lambda)), float(rz * std::sin(lambda))};
    }
    // Eight meridians, four segments each: position 4k + j runs from latitude j to j + 1.
    WireSegment segments[56];
    for (int k = 0; k < 8; ++k) {
        const double phi = -Pi + k * Pi / 4;
        const float c = float(std::cos(phi)), s = float(std::sin(phi));
        for (int j = 0; j < 4; ++j) {
            const point &a = profile[j], &b = profile[j + 1];
            segments[4 * k + j] = {{a.x * c, a.y * s, a.z}, {b.x * c, b.y * s, b.z}};
        }
    }
    // Three parallels joining the start points of neighbouring meridians.
    int count = 32;
    for (int i = 0; i < 32; ++i)
        if (i % 4 != 0)
            segments[count++] = {segments[i].from, segments[(i + 4) % 32].from};

    // Place the frame: object-space centre, then through the node matrix.
    Matrix inverse;
    if (!matrix_invert(node_matrix, inverse))
        return 0;
    const point c0 = transform_point(sphere.centre, inverse);
    for (WireSegment &segment : segments) {
        segment.from = transform_point(segment.from + c0, node_matrix);
        segment.to = transform_point(segment.to + c0, node_matrix);
    }
    return drawer.draw(count, segments);
}

namespace {

constexpr t_rayprimitivetbl Sphere{
    sizeof(SphereInstance), sphere_create,  sphere_intersect_eye, sphere_intersect, sphere_normal,
    sphere_derivatives,     sphere_mapping, sphere_wire,          nullptr,          sphere_bounds,
};

} // namespace

const t_rayprimitivetbl *sphere_kind() { return &Sphere; }

} // namespace fotrel
