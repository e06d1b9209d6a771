// The plane and the cut: an infinite plane bounding the half-space away from its normal. The
// plane is hit only ahead of the ray origin; the cut reports the half-space on the whole line of
// the ray, so that it clips other solids. Both share the plane's parameters, normal, tangents
// and mapping.
#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/api/transform.h"
#include "render/core/vector_math.h"
#include "render/geometry/half_space.h"
#include "render/geometry/primitive_kinds.h"
#include "render/params/param_table.h"

namespace fotrel {
namespace {

struct PlaneInstance {
    point normal;      // unit, camera space; the solid side is normal . X + constant < 0
    point second_axis; // v runs along it (Pp)
    point first_axis;  // u runs along it (Pe)
    point origin;      // a point of the plane, where u = v = 0
    float constant;    // -(origin . normal)
    float du, dv;      // texture periods along the two axes
    WidePoint wide;    // the normal widened, for the cut spans of intersections
};

// The parameters of the plane and the cut, object space.
struct PlaneSettings {
    point normal, second_axis, first_axis, origin;
    float du, dv;
};

// "frequency" sets both periods at once; a du or dv later in the list overrides its own.
constexpr ParamRow<PlaneSettings> both_periods(const char *name, float fallback)
{
    ParamRow<PlaneSettings> row = param<&PlaneSettings::du>(name, fallback);
    row.store = [](PlaneSettings &settings, const void *value) { settings.du = settings.dv = read_float(value); };
    return row;
}

constexpr ParamRow<PlaneSettings> PlaneRows[] = {
    param<&PlaneSettings::normal>("Pn", {0, 1, 0}),
    param<&PlaneSettings::second_axis>("Pp", {0, 0, 1}),
    param<&PlaneSettings::first_axis>("Pe", {-1, 0, 0}),
    param<&PlaneSettings::origin>("Pd", {0, 0, 0}),
    param<&PlaneSettings::du>("du", 1),
    param<&PlaneSettings::dv>("dv", 1),
    both_periods("frequency", 1),
};

void plane_create(void *instance, ParamList &params)
{
    auto &plane = *static_cast<PlaneInstance *>(instance);
    PlaneSettings p;
    if (!read_settings(params, "planeのパラメータに誤りがある", PlaneRows, p))
        return;
    const Matrix &m = current_transform();
    plane.normal = normalize(eyenormal(p.normal, m));
    plane.second_axis = normalize(eyerotate(p.second_axis, m));
    plane.first_axis = normalize(eyerotate(p.first_axis, m));
    plane.origin = eyetransform(p.origin, m);
    plane.constant = static_cast<float>(-dot(plane.origin, plane.normal));
    plane.wide = widen(plane.normal);
    // A zero period would put the texture and the grid at infinity: it counts as one unit.
    plane.du = p.du != 0 ? p.du : 1;
    plane.dv = p.dv != 0 ? p.dv : 1;
}

// The distance along I from `origin_side` (n . origin + constant) to the plane, given
// a = n . I; the interval lies on the solid side.
short plane_interval(double a, double origin_side)
{
    if (runs_parallel(a))
        return 0;
    const double t = -origin_side / a;
    if (!(t >= SurfaceEpsilonDouble))
        return 0; // the plane lies behind the origin
    if (a <= 0) {
        shading::HitEntry = static_cast<float>(t);
        shading::HitExit = FarDistance;
    } else {
        shading::HitEntry = -FarDistance;
        shading::HitExit = static_cast<float>(t);
    }
    return 2;
}

short plane_intersect_eye(const void *instance)
{
    const auto &plane = *static_cast<const PlaneInstance *>(instance);
    return plane_interval(dot(plane.normal, shading::I), plane.constant);
}

short plane_intersect(const void *instance)
{
    const auto &plane = *static_cast<const PlaneInstance *>(instance);
    return plane_interval(dot(plane.normal, shading::I), dot(plane.normal, shading::E) + double(plane.constant));
}

short cut_intersect_eye(const void *instance)
{
    const auto &plane = *static_cast<const PlaneInstance *>(instance);
    return half_space_interval(dot(plane.normal, shading::I), plane.constant);
}

short cut_intersect(const void *instance)
{
    const auto &plane = *static_cast<const PlaneInstance *>(instance);
    return half_space_interval(dot(plane.normal, shading::I), dot(plane.normal, shading::E) + double(plane.constant));
}

void plane_normal(const void *instance) { shading::N = static_cast<const PlaneInstance *>(instance)->normal; }

void plane_derivatives(const void *, const Matrix &node_matrix)
{
    shading::dPdu = normalize(eyerotate({-1, 0, 0}, node_matrix));
    shading::dPdv = cross(shading::N, shading::dPdu);
}

// u and v in texture periods from the point of the plane; the texture lookup wraps them.
short plane_mapping(const void *instance)
{
    const auto &plane = *static_cast<const PlaneInstance *>(instance);
    const point d = shading::P - plane.origin;
    shading::u = static_cast<float>(dot(plane.first_axis, d) / double(plane.du));
    shading::v = static_cast<float>(dot(plane.second_axis, d) / double(plane.dv));
    return 1;
}

// A grid of 21 lines along each texture axis, stepped by the other axis divided by its period,
// ten steps either side of the point of the plane.
int plane_wire(const void *instance, const Matrix &, SegmentDrawer &drawer)
{
    const auto &plane = *static_cast<const PlaneInstance *>(instance);
    const point a = plane.first_axis / plane.du, b = plane.second_axis / plane.dv;
    const point corner = plane.origin - 10 * (a + b);
    WireSegment segments[42];
    segments[0] = {corner, plane.origin + 10 * (a - b)};
    segments[21] = {corner, plane.origin - 10 * (a - b)};
    for (int i = 1; i <= 20; ++i) {
        segments[i] = {segments[i - 1].from + b, segments[i - 1].to + b};
        segments[21 + i] = {segments[20 + i].from + a, segments[20 + i].to + a};
    }
    return drawer.draw(42, segments);
}

constexpr t_rayprimitivetbl Plane{
    sizeof(PlaneInstance), plane_create,  plane_intersect_eye, plane_intersect, plane_normal,
    plane_derivatives,     plane_mapping, plane_wire,          nullptr,         unbounded,
};

constexpr t_rayprimitivetbl Cut{
    sizeof(PlaneInstance), plane_create,  cut_intersect_eye, cut_intersect, plane_normal,
    plane_derivatives,     plane_mapping, nullptr,           nullptr,       unbounded,
};

} // namespace

void half_space_span(double a, double origin_side, float &entry, float &exit)
{
    if (runs_parallel(a)) {
        // The whole line, on whichever side the origin lies.
        entry = -FarDistance;
        exit = FarDistance;
        return;
    }
    const float t = static_cast<float>(-origin_side / a);
    if (a > 0) {
        entry = -FarDistance;
        exit = t;
    } else {
        entry = t;
        exit = FarDistance;
    }
}

short half_space_interval(double a, double origin_side)
{
    half_space_span(a, origin_side, shading::HitEntry, shading::HitExit);
    return 2;
}

void cut_span(const void *instance, const WideRayPoints &ray, bool from_eye, float &entry, float &exit)
{
    const auto &plane = *static_cast<const PlaneInstance *>(instance);
    const double a = dot(plane.wide, ray.direction);
    if (from_eye)
        half_space_span(a, plane.constant, entry, exit);
    else
        half_space_span(a, dot(plane.wide, ray.origin) + double(plane.constant), entry, exit);
}

CutPlane cut_plane(const void *instance)
{
    const auto &plane = *static_cast<const PlaneInstance *>(instance);
    return {plane.wide, plane.constant};
}

const t_rayprimitivetbl *plane_kind() { return &Plane; }
const t_rayprimitivetbl *cut_kind() { return &Cut; }

} // namespace fotrel
