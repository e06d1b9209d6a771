// The quadric surfaces. Each kind builds the symmetric matrix of its object-space equation from
// the shared parameters; create carries it to camera space once, and every ray is then solved
// against the same ten coefficients.
#include "render/geometry/quadric.h"

#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/api/transform.h"
#include "render/core/matrix.h"
#include "render/core/vector_math.h"
#include "render/geometry/longitude.h"
#include "render/geometry/primitive_kinds.h"
#include "render/geometry/quadric_camera.h"
#include "render/params/param_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

constexpr double Pi = std::numbers::pi;

// x / y, or 0 where a zero extent leaves it undefined.
float ratio(double x, double y)
{
    const double r = x / y;
    return std::isfinite(r) ? float(r) : 0.0f;
}

// The parameters every quadric kind reads, object space.
struct QuadricSettings {
    point centre, radii;
    float size;
    point pole, equator;
};

constexpr ParamRow<QuadricSettings> QuadricRows[] = {
    param<&QuadricSettings::centre>("Sc", {0, 0, 0}),
    param<&QuadricSettings::radii>("Ss", {1, 1, 1}),
    param<&QuadricSettings::size>("Sr", 1),
    param<&QuadricSettings::pole>("Sp", {0, 0, 1}),
    param<&QuadricSettings::equator>("Se", {1, 0, 0}),
};

// How a kind turns the parameters into its equation
//   f = (x-cx)^2/a^2 + (y-cy)^2/b^2 + z_square (z-z0)^2 + z_linear z + constant
// and the point its mapping and wire frame are measured from.
struct QuadricShape {
    double z_square, z0, z_linear, constant;
    point reference;
    bool doubled_height; // the third extent is twice s c
};

enum class Kind { ellipsoid, cone, hyper1, hyper2, cylinder, paraboloid };

QuadricShape shape_of(Kind kind, const QuadricSettings &p)
{
    const double s = p.size, c = p.radii.z, cz = p.centre.z;
    const double inv_c2 = 1 / (c * c);
    switch (kind) {
    case Kind::ellipsoid: return {inv_c2, cz, 0, -s * s, p.centre, false};
    case Kind::cone: // apex at cz + s c
        return {-inv_c2, cz + s * c, 0, 0, p.centre, false};
    case Kind::hyper1: // waist of radius s at cz; mapped from one c below it
        return {-inv_c2, cz, 0, -s * s, {p.centre.x, p.centre.y, float(cz - c)}, true};
    case Kind::hyper2: // the upper sheet's vertex at cz
        return {-inv_c2, cz - s * c, 0, s * s, p.centre, false};
    case Kind::cylinder: return {0, 0, 0, -s * s, p.centre, false};
    case Kind::paraboloid: // the constant is cz itself, so the vertex lies at z = c cz
        return {0, 0, -1 / c, cz, p.centre, false};
    }
    return {};
}

// The symmetric matrix of f in object space: (x, y, z, 1) Q (x, y, z, 1)^T = f.
Matrix4d object_matrix(const QuadricShape &shape, const QuadricSettings &p)
{
    const WidePoint radii = widen(p.radii);
    const double ax = 1 / (radii.x * radii.x), ay = 1 / (radii.y * radii.y);
    const double cx = p.centre.x, cy = p.centre.y;
    Matrix4d q{};
    q[0][0] = ax;
    q[1][1] = ay;
    q[2][2] = shape.z_square;
    q[0][3] = q[3][0] = -ax * cx;
    q[1][3] = q[3][1] = -ay * cy;
    q[2][3] = q[3][2] = -shape.z_square * shape.z0 + shape.z_linear / 2;
    q[3][3] = ax * cx * cx + ay * cy * cy + shape.z_square * shape.z0 * shape.z0 + shape.constant;
    return q;
}

// The camera-space box of the ellipsoid: its semi-axes s (a, b, c) along the object axes,
// carried by the current transformation.
BoundingBox ellipsoid_box(const QuadricSettings &p, const float extents[3], const Matrix &m)
{
    const point centre = eyetransform(p.centre, m);
    float half[3];
    for (int k = 0; k < 3; ++k) {
        double sum = 0;
        for (int j = 0; j < 3; ++j) {
            const double e = extents[j], mjk = m[j][k];
            sum += e * mjk * e * mjk;
        }
        half[k] = float(std::sqrt(sum));
    }
    BoundingBox box{centre - point(half[0], half[1], half[2]), centre + point(half[0], half[1], half[2])};
    widen_for_rounding(box);
    return box;
}

void quadric_create(void *instance, ParamList &params, Kind kind)
{
    auto &quadric = *static_cast<QuadricInstance *>(instance);
    QuadricSettings p;
    if (!read_settings(params, "二次曲面のパラメータに誤りがある", QuadricRows, p))
        return;

    const QuadricShape shape = shape_of(kind, p);
    SphereInstance &frame = quadric.frame;
    frame.radii[0] = p.size * p.radii.x;
    frame.radii[1] = p.size * p.radii.y;
    frame.radii[2] = p.size * p.radii.z * (shape.doubled_height ? 2 : 1);
    const float largest = std::max({std::fabs(frame.radii[0]), std::fabs(frame.radii[1]), std::fabs(frame.radii[2])});
    frame.radius2 = largest * largest;

    const Matrix &m = current_transform();
    frame.pole = normalize(eyerotate(p.pole, m));
    frame.equator = normalize(eyerotate(p.equator, m));
    frame.centre = eyetransform(shape.reference, m);

    // p_camera = p_object M, so f in camera space is p M^-1 Q (M^-1)^T p^T.
    Matrix inverse;
    if (!matrix_invert(m, inverse))
        return; // reported; the primitive is discarded
    // A zero radius gives infinite terms: such a quadric is left empty and no ray hits it.
    quadric.q = coefficients_of(camera_matrix(inverse, object_matrix(shape, p))).value_or(QuadricCoefficients{});
    quadric.box = ellipsoid_box(p, frame.radii, m);
}

void ellipsoid_create(void *i, ParamList &params) { quadric_create(i, params, Kind::ellipsoid); }
void cone_create(void *i, ParamList &params) { quadric_create(i, params, Kind::cone); }
void hyper1_create(void *i, ParamList &params) { quadric_create(i, params, Kind::hyper1); }
void hyper2_create(void *i, ParamList &params) { quadric_create(i, params, Kind::hyper2); }
void cylinder_create(void *i, ParamList &params) { quadric_create(i, params, Kind::cylinder); }
void paraboloid_create(void *i, ParamList &params) { quadric_create(i, params, Kind::paraboloid); }

// solve the quadric along origin + t I: f = A t^2 + 2 B t + C
struct Chord {
    double a, b, c;
};

Chord chord_from_eye(const QuadricCoefficients &q)
{
    const WidePoint d = widen(shading::I);
    const double a = q.q00 * d.x * d.x + q.q11 * d.y * d.y + q.q22 * d.z * d.z + q.q01_2 * d.x * d.y +
                     q.q02_2 * d.x * d.z + q.q12_2 * d.y * d.z;
    const double b = q.q03 * d.x + q.q13 * d.y + q.q23 * d.z;
    return {a, b, q.q33};
}

Chord chord_from(const QuadricCoefficients &q, const point &origin)
{
    const WidePoint d = widen(shading::I), o = widen(origin);
    Chord chord = chord_from_eye(q);
    chord.b += o.x * (q.q00 * d.x + q.q01 * d.y + q.q02 * d.z) + o.y * (q.q01 * d.x + q.q11 * d.y + q.q12 * d.z) +
               o.z * (q.q02 * d.x + q.q12 * d.y + q.q22 * d.z);
    chord.c = quadric_value(q, o); // the eye's c, q33, with the origin's terms
    return chord;
}

// The interval between the two roots, or 0 when the ray is (nearly) along a direction where
// the quadric is flat, the roots are missing or grazing, or both lie behind the origin.
// The midpoint rule: where the middle of the chord lies outside the solid (the ray crosses
// both nappes of a cone or both sheets of a hyperboloid), the ray is inside from far behind
// up to the first crossing.
short solve(const Chord &chord, bool midpoint_rule)
{
    if (!(std::fabs(chord.a) >= SurfaceEpsilonDouble))
        return 0;
    const double m = -chord.b / chord.a, k = chord.c / chord.a;
    const double disc = m * m - k;
    if (!(disc >= SurfaceEpsilonDouble))
        return 0;
    const double r = std::sqrt(disc);
    const double exit = m + r, entry = m - r;
    if (!(exit >= SurfaceEpsilonDouble))
        return 0;
    if (midpoint_rule && chord.a * m * m + 2 * chord.b * m + chord.c >= 0) {
        shading::HitEntry = -FarDistance;
        shading::HitExit = static_cast<float>(entry);
    } else {
        shading::HitEntry = static_cast<float>(entry);
        shading::HitExit = static_cast<float>(exit);
    }
    return 2;
}

const QuadricCoefficients &coefficients(const void *instance)
{
    return static_cast<const QuadricInstance *>(instance)->q;
}

short ellipsoid_intersect_eye(const void *i) { return ellipsoid_interval_eye(coefficients(i)); }
short ellipsoid_intersect(const void *i) { return ellipsoid_interval(coefficients(i)); }
short open_intersect_eye(const void *i) { return solve(chord_from_eye(coefficients(i)), true); }
short open_intersect(const void *i) { return solve(chord_from(coefficients(i), shading::E), true); }

// The gradient of f at P.
void quadric_normal(const void *instance)
{
    const QuadricCoefficients &q = coefficients(instance);
    const WidePoint p = widen(shading::P);
    shading::N = normalize({float(q.q00 * p.x + q.q01 * p.y + q.q02 * p.z + q.q03),
                            float(q.q01 * p.x + q.q11 * p.y + q.q12 * p.z + q.q13),
                            float(q.q02 * p.x + q.q12 * p.y + q.q22 * p.z + q.q23)});
}

// The tangent of the circle of longitude u, as on the sphere, scaled by the extents.
void quadric_derivatives(const void *instance, const Matrix &node_matrix)
{
    const SphereInstance &frame = static_cast<const QuadricInstance *>(instance)->frame;
    const double a = 2 * Pi * double(shading::u);
    const double rx = frame.radii[0], ry = frame.radii[1];
    const point tangent{float(-rx * std::sin(a)), float(ry * std::cos(a)), 0};
    shading::dPdu = normalize(eyerotate(tangent, node_matrix));
    shading::dPdv = cross(shading::N, shading::dPdu);
}

// v the height above the reference centre in third extents, u the longitude of the radial
// direction about the pole axis.
short cylindrical_mapping(const void *instance)
{
    const SphereInstance &frame = static_cast<const QuadricInstance *>(instance)->frame;
    const point d = shading::P - frame.centre;
    const double h = dot(frame.pole, d);
    shading::v = ratio(h, frame.radii[2]);
    const point radial = normalize(d - float(h) * frame.pole);
    shading::u = longitude_u(dot(frame.equator, radial), dot(d, cross(frame.pole, frame.equator)) > 0);
    return 1;
}

// v from 1 at the base level to 0 at the apex; u from the whole offset's direction.
short cone_mapping(const void *instance)
{
    const SphereInstance &frame = static_cast<const QuadricInstance *>(instance)->frame;
    const point d = shading::P - frame.centre;
    const float v = 1 - ratio(dot(frame.pole, d), frame.radii[2]);
    shading::v = v;
    if (v > -SurfaceEpsilon && v < SurfaceEpsilon) {
        shading::u = 0.5f; // the apex
        return 1;
    }
    const double w = ratio(dot(frame.equator, normalize(d)), frame.radii[0]);
    shading::u = longitude_u(w, dot(d, cross(frame.pole, frame.equator)) > 0);
    return 1;
}

bool ellipsoid_bounds(const void *instance, BoundingBox &box)
{
    box = static_cast<const QuadricInstance *>(instance)->box;
    return true;
}

constexpr t_rayprimitivetbl Ellipsoid{
    sizeof(QuadricInstance), ellipsoid_create, ellipsoid_intersect_eye,
    ellipsoid_intersect,     quadric_normal,   quadric_derivatives,
    sphere_mapping,          sphere_wire,      nullptr,
    ellipsoid_bounds,
};
constexpr t_rayprimitivetbl Cone{
    sizeof(QuadricInstance), cone_create,  open_intersect_eye, open_intersect, quadric_normal,
    quadric_derivatives,     cone_mapping, cone_wire,          nullptr,        unbounded,
};
constexpr t_rayprimitivetbl Hyper1{
    sizeof(QuadricInstance), hyper1_create,       open_intersect_eye, open_intersect, quadric_normal,
    quadric_derivatives,     cylindrical_mapping, hyper1_wire,        nullptr,        unbounded,
};
constexpr t_rayprimitivetbl Hyper2{
    sizeof(QuadricInstance), hyper2_create,       open_intersect_eye, open_intersect, quadric_normal,
    quadric_derivatives,     cylindrical_mapping, hyper2_wire,        nullptr,        unbounded,
};
constexpr t_rayprimitivetbl Paraboloid{
    sizeof(QuadricInstance), paraboloid_create,   open_intersect_eye, open_intersect, quadric_normal,
    quadric_derivatives,     cylindrical_mapping, paraboloid_wire,    nullptr,        unbounded,
};
constexpr t_rayprimitivetbl Cylinder{
    sizeof(QuadricInstance), cylinder_create,     open_intersect_eye, open_intersect, quadric_normal,
    quadric_derivatives,     cylindrical_mapping, cylinder_wire,      nullptr,        unbounded,
};

} // namespace

short ellipsoid_interval_eye(const QuadricCoefficients &q) { return solve(chord_from_eye(q), false); }
short ellipsoid_interval(const QuadricCoefficients &q) { return solve(chord_from(q, shading::E), false); }

const t_rayprimitivetbl *ellipsoid_kind() { return &Ellipsoid; }
const t_rayprimitivetbl *cone_kind() { return &Cone; }
const t_rayprimitivetbl *hyper1_kind() { return &Hyper1; }
const t_rayprimitivetbl *hyper2_kind() { return &Hyper2; }
const t_rayprimitivetbl *paraboloid_kind() { return &Paraboloid; }
const t_rayprimitivetbl *cylinder_kind() { return &Cylinder; }

} // namespace fotrel
