// The torus: a tube whose cross-section is an ellipse of half-width a and half-height b, swept
// around the z axis at the distance R. Unlike the other analytic kinds it keeps its surface in
// object space, ((sqrt(x^2 + y^2) - R) / a)^2 + (z / b)^2 = 1, with the current transformation
// and its inverse: rays are carried into object space and solved as a quartic, hit points are
// carried back for the normal and the mapping.
#include "blobra/blobra.h"
#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/api/transform.h"
#include "render/core/matrix.h"
#include "render/core/vector_math.h"
#include "render/geometry/primitive_kinds.h"
#include "render/params/param_table.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr const char *TorusMessage = "toriのパラメータに誤りがある";

struct TorusInstance {
    short flag;              // nonzero: the ray's second crossing pair rather than its first
    point pole, equator;     // object space, for the mapping only
    float radii[3];          // R, a, b
    float bound2;            // camera space: the squared radius of a sphere around the torus
    point centre;            // camera space: the object origin
    double ratio2;           // (a / b)^2
    double four_r2;          // 4 R^2
    double r2_minus_a2;      // R^2 - a^2
    Matrix object_to_camera; // the current transformation at create
    Matrix camera_to_object; // its inverse
};

struct TorusSettings {
    point radii, pole, equator;
    ScriptShort flag;
};

constexpr ParamRow<TorusSettings> TorusRows[] = {
    param<&TorusSettings::radii>("Ss", {1, 0.5f, 0.5f}),
    param<&TorusSettings::pole>("Sp", {0, 0, 1}),
    param<&TorusSettings::equator>("Se", {1, 0, 0}),
    param<&TorusSettings::flag>("flag", {0}),
};

// A bound on how far the matrix stretches a vector: the square root of the largest eigenvalue
// of A A^T (A the upper-left 3x3), bounded by its largest absolute row sum. For a rotation with
// a uniform scale s it is s itself.
double largest_stretch(const Matrix &m)
{
    double gram[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += double(m[i][k]) * double(m[j][k]);
            gram[i][j] = sum;
        }
    double largest = 0;
    for (const auto &row : gram)
        largest = std::max(largest, std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]));
    return std::sqrt(largest);
}

// The ray in object space, carried by the camera-to-object matrix in double precision.
struct WideRay {
    double ox, oy, oz, dx, dy, dz;
};

WideRay object_ray(const TorusInstance &torus)
{
    const Matrix &m = torus.camera_to_object;
    const WidePoint e = widen(shading::E), i = widen(shading::I);
    double o[3], d[3];
    for (int k = 0; k < 3; ++k) {
        o[k] = e.x * double(m[0][k]) + e.y * double(m[1][k]) + e.z * double(m[2][k]) + double(m[3][k]);
        d[k] = i.x * double(m[0][k]) + i.y * double(m[1][k]) + i.z * double(m[2][k]);
    }
    return {o[0], o[1], o[2], d[0], d[1], d[2]};
}

double quartic_at(const double c[5], double t) { return (((c[4] * t + c[3]) * t + c[2]) * t + c[1]) * t + c[0]; }

void torus_create(void *instance, ParamList &params)
{
    auto &torus = *static_cast<TorusInstance *>(instance);
    TorusSettings p;
    if (!read_settings(params, TorusMessage, TorusRows, p))
        return;
    // A tube without width or height, a negative distance to the tube, or a value that is not a
    // number has no surface the equation describes (a and b divide it).
    const float r = p.radii.x, a = p.radii.y, b = p.radii.z;
    if (!std::isfinite(r) || !std::isfinite(a) || !std::isfinite(b) || r < 0 || !(a > 0) || !(b > 0)) {
        RiErrorPrint(0, 0, TorusMessage);
        return;
    }
    const Matrix &m = current_transform();
    if (!matrix_invert(m, torus.camera_to_object))
        return; // reported; the primitive is discarded
    torus.object_to_camera = m;
    torus.flag = p.flag.value;
    torus.pole = p.pole;
    torus.equator = p.equator;
    torus.radii[0] = r;
    torus.radii[1] = a;
    torus.radii[2] = b;
    torus.centre = eyetransform({0, 0, 0}, m);
    // The object-space sphere of radius R + max(a, b) holds the torus; in camera space it is
    // stretched by the transformation's scale, a little more for rounding.
    const double rw = r, aw = a, bw = b;
    const double radius = (rw + std::max(aw, bw)) * largest_stretch(m) * (1 + 1e-6);
    torus.bound2 = radius * radius < double(FLT_MAX) ? float(radius * radius) : HUGE_VALF;
    torus.ratio2 = (aw / bw) * (aw / bw);
    torus.four_r2 = 4 * rw * rw;
    torus.r2_minus_a2 = rw * rw - aw * aw;
}

// Sets the interval [entry, exit] and returns 2; roots the solver lost to overflow are a miss.
short hit(double entry, double exit)
{
    if (!(std::isfinite(entry) && std::isfinite(exit)))
        return 0;
    const double far = FarDistance;
    shading::HitEntry = static_cast<float>(std::clamp(entry, -far, far));
    shading::HitExit = static_cast<float>(std::clamp(exit, -far, far));
    return 2;
}

short torus_intersect(const void *instance)
{
    const auto &torus = *static_cast<const TorusInstance *>(instance);

    // bounding sphere, camera space
    const WidePoint c = widen(torus.centre), e = widen(shading::E), i = widen(shading::I);
    const double gx = c.x - e.x, gy = c.y - e.y, gz = c.z - e.z;
    const double g2 = gx * gx + gy * gy + gz * gz;
    const double along = gx * i.x + gy * i.y + gz * i.z;
    const double bound2 = torus.bound2;
    if (g2 - bound2 > 0 && along < SurfaceEpsilonDouble)
        return 0; // outside, and the centre is not ahead
    // The closest approach from |g x I|, which keeps its digits for a far origin.
    const double wx = gy * i.z - gz * i.y, wy = gz * i.x - gx * i.z, wz = gx * i.y - gy * i.x;
    const double disc = bound2 - (wx * wx + wy * wy + wz * wz);
    if (!(disc >= SurfaceEpsilonDouble))
        return 0; // grazing rays count as misses
    const double half = std::sqrt(disc);
    const double near = along - half, far = along + half;

    // The ray in object space has the same parameter t.
    const WideRay ray = object_ray(torus);

    // slab test: the chord of the bounding sphere wholly above or below the tube
    const double b = torus.radii[2];
    const double z0 = ray.oz + near * ray.dz, z1 = ray.oz + far * ray.dz;
    if ((z0 > b && z1 > b) || (z0 < -b && z1 < -b))
        return 0;

    // solve the quartic
    const double k = torus.ratio2;
    const double dxy = ray.dx * ray.dx + ray.dy * ray.dy;
    const double bxy = 2 * (ray.dx * ray.ox + ray.dy * ray.oy);
    const double cxy = ray.ox * ray.ox + ray.oy * ray.oy;
    const double a2 = dxy + k * ray.dz * ray.dz;
    const double a1 = bxy + 2 * k * ray.dz * ray.oz;
    const double a0 = cxy + k * ray.oz * ray.oz + torus.r2_minus_a2;
    if (torus.four_r2 == 0) {
        // With R = 0 the tube closes into an ellipsoid of revolution: the quartic is the square
        // of a2 t^2 + a1 t + a0, every root double, and that quadratic is solved instead. There
        // is one crossing pair, the first.
        const double d = a1 * a1 - 4 * a2 * a0;
        if (torus.flag != 0 || !(d > 0))
            return 0;
        const double q = -0.5 * (a1 + std::copysign(std::sqrt(d), a1));
        const double t0 = q / a2, t1 = a0 / q;
        const double entry = std::min(t0, t1), exit = std::max(t0, t1);
        if (exit < SurfaceEpsilonDouble)
            return 0;
        return hit(entry, exit);
    }
    const double four_r2 = torus.four_r2;
    double coefficients[5] = {
        a0 * a0 - four_r2 * cxy,
        2 * a1 * a0 - four_r2 * bxy,
        a1 * a1 + 2 * a2 * a0 - four_r2 * dxy,
        2 * a2 * a1,
        a2 * a2,
    };
    // The leading coefficient is |D|^4 at least min(1, k)^2 > 0, but a transformation that scales
    // the torus up makes D short, and the solver takes a leading coefficient below 1e-9 for no
    // quartic at all. Divided through by it the roots stay and the solver sees 1.
    const double leading = coefficients[4];
    for (double &coefficient : coefficients)
        coefficient /= leading;
    double r[4];
    const short n = quarticroot(coefficients, r);

    // The second crossing pair exists only when the ray crosses the tube twice.
    if (torus.flag != 0)
        return n == 4 ? hit(r[2], r[3]) : 0;
    switch (n) {
    case 2: return hit(r[0], r[1]);
    case 3: {
        // A grazing root is counted once: the pair whose middle is inside the tube is the crossing.
        const double middle = (r[0] + r[1]) / 2;
        return quartic_at(coefficients, middle) > 0 ? hit(r[1], r[2]) : hit(r[0], r[1]);
    }
    case 4:
        // The first crossing ahead: when the nearer pair lies behind the origin (a ray from the
        // inner wall across the hole), the farther one.
        if (r[1] >= SurfaceEpsilonDouble)
            return hit(r[0], r[1]);
        return r[3] >= SurfaceEpsilonDouble ? hit(r[2], r[3]) : 0;
    default: return 0;
    }
}

// The hit point in object space and its distance from the axis.
struct ObjectPoint {
    double x, y, z, rho;
};

ObjectPoint object_point(const TorusInstance &torus)
{
    const point p = eyetransform(shading::P, torus.camera_to_object);
    const double x = p.x, y = p.y, z = p.z;
    return {x, y, z, std::sqrt(x * x + y * y)};
}

// The gradient of the surface function, carried to camera space as a normal (by the inverse
// transpose, so that a non-uniform scale keeps it perpendicular to the surface).
void torus_normal(const void *instance)
{
    const auto &torus = *static_cast<const TorusInstance *>(instance);
    const ObjectPoint p = object_point(torus);
    const double r = torus.radii[0], a = torus.radii[1], b = torus.radii[2];
    // On the axis (a tube wider than R reaches it) the radial part has no direction.
    const double radial = p.rho > 0 ? 2 * (p.rho - r) / (a * a * p.rho) : 0;
    const double n[3] = {p.x * radial, p.y * radial, 2 * p.z / (b * b)};
    const Matrix &inverse = torus.camera_to_object;
    float camera[3];
    for (int j = 0; j < 3; ++j)
        camera[j] = float(n[0] * double(inverse[j][0]) + n[1] * double(inverse[j][1]) + n[2] * double(inverse[j][2]));
    shading::N = normalize({camera[0], camera[1], camera[2]});
}

// The tangent of the parallel through P, in the direction of growing u.
void torus_derivatives(const void *, const Matrix &node_matrix)
{
    const double angle = 2 * Pi * double(shading::u);
    shading::dPdu = eyerotate({float(-std::sin(angle)), float(std::cos(angle)), 0}, node_matrix);
    shading::dPdv = cross(shading::N, shading::dPdu);
}

// v around the tube from its inner equator, u around the axis from the object's x axis.
short torus_mapping(const void *instance)
{
    const auto &torus = *static_cast<const TorusInstance *>(instance);
    const ObjectPoint p = object_point(torus);
    const point at{float(p.x), float(p.y), float(p.z)};

    const double w = -(p.rho - double(torus.radii[0])) / double(torus.radii[1]);
    if (w > 1) {
        shading::v = 0;
    } else if (w < -1) {
        shading::v = 0.5f;
    } else {
        const double v = std::acos(w) / (2 * Pi);
        shading::v = float(dot(torus.pole, at) > 0 ? 1 - v : v);
    }

    // On the axis the longitude is undefined.
    const double q = p.rho > 0 ? p.x / p.rho : 2;
    if (q > 1) {
        shading::u = 0;
    } else if (q < -1) {
        shading::u = 0.5f;
    } else {
        const double u = std::acos(q) / (2 * Pi);
        shading::u = float(dot(at, cross(torus.pole, torus.equator)) <= 0 ? 1 - u : u);
    }
    return 1;
}

// The object-space box (+-(R + a), +-(R + a), +-b) carried to camera space.
bool torus_bounds(const void *instance, BoundingBox &box)
{
    const auto &torus = *static_cast<const TorusInstance *>(instance);
    const Matrix &m = torus.object_to_camera;
    const double reach = double(torus.radii[0]) + double(torus.radii[1]);
    const double extents[3] = {reach, reach, torus.radii[2]};
    float half[3];
    for (int k = 0; k < 3; ++k) {
        double sum = 0;
        for (int j = 0; j < 3; ++j)
            sum += extents[j] * std::fabs(double(m[j][k]));
        half[k] = float(sum);
    }
    box = {torus.centre - point(half[0], half[1], half[2]), torus.centre + point(half[0], half[1], half[2])};
    widen_for_rounding(box);
    return true;
}

// Eight meridians (circles of the tube, eight segments each) and the four parallels through
// their inner and outer equators, top and bottom, drawn through the torus's own matrix.
constexpr int WireMeridians = 8;
constexpr int WireTubePoints = 8;
constexpr int WireParallels = 4;
constexpr int WireSegments = WireMeridians * WireTubePoints + WireParallels * WireMeridians;

int torus_wire(const void *instance, const Matrix &, SegmentDrawer &drawer)
{
    const auto &torus = *static_cast<const TorusInstance *>(instance);
    const double r = torus.radii[0], a = torus.radii[1], b = torus.radii[2];
    point grid[WireMeridians][WireTubePoints];
    for (int k = 0; k < WireMeridians; ++k) {
        const double phi = 2 * Pi * k / WireMeridians;
        for (int j = 0; j < WireTubePoints; ++j) {
            const double theta = 2 * Pi * j / WireTubePoints;
            const double rho = r + a * std::cos(theta);
            grid[k][j] =
                transform_point({float(rho * std::cos(phi)), float(rho * std::sin(phi)), float(b * std::sin(theta))},
                                torus.object_to_camera);
        }
    }
    WireSegment segments[WireSegments];
    int count = 0;
    for (int k = 0; k < WireMeridians; ++k)
        for (int j = 0; j < WireTubePoints; ++j)
            segments[count++] = {grid[k][j], grid[k][(j + 1) % WireTubePoints]};
    for (int j = 0; j < WireTubePoints; j += WireTubePoints / WireParallels)
        for (int k = 0; k < WireMeridians; ++k)
            segments[count++] = {grid[k][j], grid[(k + 1) % WireMeridians][j]};
    return drawer.draw(count, segments);
}

constexpr t_rayprimitivetbl Torus{
    sizeof(TorusInstance), torus_create,  torus_intersect, torus_intersect, torus_normal,
    torus_derivatives,     torus_mapping, torus_wire,      nullptr,         torus_bounds,
};

} // namespace

const t_rayprimitivetbl *tori_kind() { return &Torus; }

} // namespace fotrel
