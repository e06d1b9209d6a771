// The disk and the cutdisk: a round piece of a plane, and the half-space of that plane. The
// intersection plane comes from the normal Sn and the centre; shading, mapping and tangents use
// the axis Sp, which normally points the other way round from Sn.
#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/api/transform.h"
#include "render/core/matrix.h"
#include "render/core/vector_math.h"
#include "render/geometry/half_space.h"
#include "render/geometry/longitude.h"
#include "render/geometry/primitive_kinds.h"
#include "render/params/param_table.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

constexpr double Pi = std::numbers::pi;

struct DiskInstance {
    point axis;      // unit, camera space: the shading normal (Sp)
    point reference; // unit, camera space: where u = 0 (Se)
    point centre;    // camera space
    point normal;    // unit, camera space: the normal of the intersection plane (Sn)
    float radius2;
    float constant; // -(centre . normal)
};

// The parameters of the disk and the cutdisk, object space.
struct DiskSettings {
    point axis, reference, centre, normal;
    float radius;
};

constexpr ParamRow<DiskSettings> DiskRows[] = {
    param<&DiskSettings::axis>("Sp", {0, 0, 1}),   param<&DiskSettings::reference>("Se", {1, 0, 0}),
    param<&DiskSettings::centre>("Sc", {0, 0, 0}), param<&DiskSettings::normal>("Sn", {0, 0, -1}),
    param<&DiskSettings::radius>("Sr", 1),
};

void disk_create(void *instance, ParamList &params)
{
    auto &disk = *static_cast<DiskInstance *>(instance);
    DiskSettings p;
    if (!read_settings(params, "diskのパラメータに誤りがある", DiskRows, p))
        return;
    const Matrix &m = current_transform();
    disk.axis = normalize(eyerotate(p.axis, m));
    disk.reference = normalize(eyerotate(p.reference, m));
    disk.centre = eyetransform(p.centre, m);
    disk.normal = normalize(eyenormal(p.normal, m));
    disk.radius2 = p.radius * p.radius;
    disk.constant = static_cast<float>(-dot(disk.centre, disk.normal));
}

// The plane's interval, kept only where the crossing lies within the rim.
short disk_interval(const DiskInstance &disk, const point &origin, double origin_side)
{
    const double a = dot(disk.normal, shading::I);
    if (runs_parallel(a))
        return 0;
    const double t = -origin_side / a;
    if (!(t >= SurfaceEpsilonDouble))
        return 0; // the plane lies behind the origin
    const point d = origin + static_cast<float>(t) * shading::I - disk.centre;
    if (!(dot(d, d) <= double(disk.radius2)))
        return 0; // beside the disk; the rim itself counts as a hit
    if (a <= 0) {
        shading::HitEntry = static_cast<float>(t);
        shading::HitExit = FarDistance;
    } else {
        shading::HitEntry = -FarDistance;
        shading::HitExit = static_cast<float>(t);
    }
    return 2;
}

short disk_intersect_eye(const void *instance)
{
    const auto &disk = *static_cast<const DiskInstance *>(instance);
    return disk_interval(disk, {0, 0, 0}, disk.constant);
}

short disk_intersect(const void *instance)
{
    const auto &disk = *static_cast<const DiskInstance *>(instance);
    return disk_interval(disk, shading::E, dot(disk.normal, shading::E) + double(disk.constant));
}

short cutdisk_intersect_eye(const void *instance)
{
    const auto &disk = *static_cast<const DiskInstance *>(instance);
    return half_space_interval(dot(disk.normal, shading::I), disk.constant);
}

short cutdisk_intersect(const void *instance)
{
    const auto &disk = *static_cast<const DiskInstance *>(instance);
    return half_space_interval(dot(disk.normal, shading::I), dot(disk.normal, shading::E) + double(disk.constant));
}

void disk_normal(const void *instance) { shading::N = static_cast<const DiskInstance *>(instance)->axis; }

void disk_derivatives(const void *instance, const Matrix &node_matrix)
{
    const auto &disk = *static_cast<const DiskInstance *>(instance);
    const double r = std::sqrt(disk.radius2);
    const double a = 2 * Pi * double(shading::u);
    const point tangent{static_cast<float>(-r * std::sin(a)), static_cast<float>(r * std::cos(a)), 0};
    shading::dPdu = normalize(eyerotate(tangent, node_matrix));
    shading::dPdv = cross(shading::N, shading::dPdu);
}

// Polar mapping: v from 1 at the centre to 0 on the rim (and beyond it, for the cutdisk), u the
// angle about the axis from the reference direction.
short disk_mapping(const void *instance)
{
    const auto &disk = *static_cast<const DiskInstance *>(instance);
    const point d = shading::P - disk.centre;
    const double b = length(d) / double(std::sqrt(disk.radius2));
    shading::v = b >= SurfaceEpsilonDouble ? static_cast<float>(1 - std::min(b, 1.0)) : 1.0f;
    const double w = dot(disk.reference, normalize(d));
    shading::u = longitude_u(w, dot(d, cross(disk.axis, disk.reference)) > 0);
    return 1;
}

// The rim as an octagon and four diameters, in the disk's object plane, through the node matrix.
int disk_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer)
{
    const auto &disk = *static_cast<const DiskInstance *>(instance);
    const double r = std::sqrt(disk.radius2);
    point rim[8];
    for (int k = 0; k < 8; ++k) {
        const double phi = -Pi + k * Pi / 4;
        rim[k] = {static_cast<float>(r * std::cos(phi)), static_cast<float>(r * std::sin(phi)), 0};
    }
    WireSegment segments[12];
    for (int k = 0; k < 8; ++k)
        segments[k] = {rim[k], rim[(k + 1) % 8]};
    for (int k = 0; k < 4; ++k)
        segments[8 + k] = {rim[k], rim[k + 4]};

    Matrix inverse;
    if (!matrix_invert(node_matrix, inverse))
        return 0;
    const point c0 = transform_point(disk.centre, inverse);
    for (WireSegment &segment : segments) {
        segment.from = transform_point(segment.from + c0, node_matrix);
        segment.to = transform_point(segment.to + c0, node_matrix);
    }
    return drawer.draw(12, segments);
}

// Every hit lies within the rim: along each axis the disk reaches r times the sine of the angle
// between that axis and the plane normal.
bool disk_bounds(const void *instance, BoundingBox &box)
{
    const auto &disk = *static_cast<const DiskInstance *>(instance);
    const double r = std::sqrt(disk.radius2);
    auto reach = [&](double n) { return static_cast<float>(r * std::sqrt(std::max(0.0, 1 - n * n))); };
    const point half{reach(disk.normal.x), reach(disk.normal.y), reach(disk.normal.z)};
    box = {disk.centre - half, disk.centre + half};
    widen_for_rounding(box);
    return true;
}

constexpr t_rayprimitivetbl Disk{
    sizeof(DiskInstance), disk_create,  disk_intersect_eye, disk_intersect, disk_normal,
    disk_derivatives,     disk_mapping, disk_wire,          nullptr,        disk_bounds,
};

constexpr t_rayprimitivetbl Cutdisk{
    sizeof(DiskInstance),
    disk_create,
    cutdisk_intersect_eye,
    cutdisk_intersect,
    disk_normal,
    disk_derivatives,
    disk_mapping,
    nullptr,
    nullptr,
    unbounded,
};

} // namespace

const t_rayprimitivetbl *disk_kind() { return &Disk; }
const t_rayprimitivetbl *cutdisk_kind() { return &Cutdisk; }

} // namespace fotrel
