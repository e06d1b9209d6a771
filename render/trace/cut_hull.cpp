#include "render/trace/cut_hull.h"

#include "render/geometry/half_space.h"
#include "render/geometry/primitive_kinds.h"
#include "render/geometry/quadric.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fotrel {
namespace {

WidePoint cross(const WidePoint &a, const WidePoint &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

WidePoint scaled(const WidePoint &p, double k) { return {p.x * k, p.y * k, p.z * k}; }

WidePoint sum(const WidePoint &a, const WidePoint &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

double largest(const WidePoint &p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

// Three unit normals whose determinant is below this are taken as lying in one plane (they
// meet in a line or not at all), and above the second as clearly independent. Between the two
// the corner they make moves too far with the rounding of the planes to be trusted.
constexpr double Dependent = 1e-10, Independent = 1e-4;

// Whether the solid may run to infinity: along the line where two of the planes meet, one way
// or the other, no plane turns it back. Planes that meet at too small an angle to tell count as
// running to infinity.
bool opens_to_infinity(const std::vector<CutPlane> &planes)
{
    for (std::size_t i = 0; i < planes.size(); ++i)
        for (std::size_t j = i + 1; j < planes.size(); ++j) {
            const WidePoint line = cross(planes[i].normal, planes[j].normal);
            const double length = std::sqrt(dot(line, line));
            if (length < Dependent)
                continue; // parallel planes meet in no line
            if (length < Independent)
                return true;
            for (const double sign : {1.0, -1.0}) {
                const WidePoint way = scaled(line, sign / length);
                const bool turned = std::any_of(planes.begin(), planes.end(),
                                                [&way](const CutPlane &h) { return dot(h.normal, way) > 1e-9; });
                if (!turned)
                    return true;
            }
        }
    return false;
}

WidePoint unit(const WidePoint &p) { return scaled(p, 1 / std::sqrt(dot(p, p))); }

// The symmetric matrix of a quadric's second-order part times a vector.
WidePoint times(const QuadricCoefficients &q, const WidePoint &v)
{
    return {q.q00 * v.x + q.q01 * v.y + q.q02 * v.z, q.q01 * v.x + q.q11 * v.y + q.q12 * v.z,
            q.q02 * v.x + q.q12 * v.y + q.q22 * v.z};
}

// The four faces of a prism around a cylinder (f = (X - C) Q (X - C) - s2 with Q of rank 2),
// each touching it, and the cylinder's figures for the ray test; false for a quadric too flat or
// too thin to tell its axis by.
bool cylinder_prism(const QuadricInstance &quadric, std::vector<CutPlane> &planes, HullCylinder &cylinder,
                    double &farthest)
{
    const QuadricCoefficients &q = quadric.q;
    const double trace = q.q00 + q.q11 + q.q22;
    if (!(trace > 0) || !std::isfinite(trace))
        return false;
    // The axis: the direction the second-order part sends to nothing.
    const WidePoint rows[3] = {{q.q00, q.q01, q.q02}, {q.q01, q.q11, q.q12}, {q.q02, q.q12, q.q22}};
    WidePoint axis{0, 0, 0};
    for (const auto &[i, j] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        const WidePoint candidate = cross(rows[i], rows[j]);
        if (dot(candidate, candidate) > dot(axis, axis))
            axis = candidate;
    }
    if (!(dot(axis, axis) > 0))
        return false;
    axis = unit(axis);
    const WidePoint sent = times(q, axis);
    if (!(std::sqrt(dot(sent, sent)) <= 1e-9 * trace))
        return false;
    // Two directions across the axis, and the cross-section's ellipse w B w <= s2 in them.
    const double ax = std::fabs(axis.x), ay = std::fabs(axis.y), az = std::fabs(axis.z);
    const WidePoint least = ax <= ay && ax <= az ? WidePoint{1, 0, 0}
                            : ay <= az           ? WidePoint{0, 1, 0}
                                                 : WidePoint{0, 0, 1};
    const WidePoint across = unit(cross(axis, least)), other = cross(axis, across);
    const double b11 = dot(across, times(q, across)), b22 = dot(other, times(q, other));
    const double b12 = dot(across, times(q, other));
    const double determinant = b11 * b22 - b12 * b12;
    if (!(determinant >= 1e-12 * trace * trace))
        return false;
    const WidePoint centre = widen(quadric.frame.centre);
    const double s2 = -quadric_value(q, centre);
    if (!(s2 > 0) || !std::isfinite(s2))
        return false;
    // The ellipse reaches sqrt(s2 (B^-1)_ii) along each direction.
    const double half_across = std::sqrt(s2 * b22 / determinant), half_other = std::sqrt(s2 * b11 / determinant);
    for (const auto &[direction, half] : {std::pair{across, half_across}, std::pair{other, half_other}}) {
        const double middle = dot(direction, centre);
        planes.push_back({direction, -middle - half});
        planes.push_back({scaled(direction, -1), middle - half});
        farthest = std::max(farthest, std::fabs(middle) + half);
    }
    // Rounded up where a larger figure only asks more of a ray; the coefficients' rounding is
    // within the slack the ray test allows for its own.
    const auto up = [](double x) {
        return std::nextafter(static_cast<float>(x), std::numeric_limits<float>::infinity());
    };
    cylinder = {static_cast<float>(q.q00),
                static_cast<float>(q.q11),
                static_cast<float>(q.q22),
                static_cast<float>(q.q01_2),
                static_cast<float>(q.q02_2),
                static_cast<float>(q.q12_2),
                up(trace),
                up(s2),
                up(std::fabs(centre.x) + std::fabs(centre.y) + std::fabs(centre.z))};
    return true;
}

} // namespace

std::optional<CutHull> cut_hull(const std::vector<SceneNode *> &operands)
{
    // The corners are found among all triples of faces: enough for the small solids users
    // build from cuts, and no solid of many cuts takes long to prepare.
    constexpr std::size_t MostCuts = 24;
    if (operands.empty() || operands.size() > MostCuts)
        return std::nullopt;
    std::vector<CutPlane> planes;
    CutHull hull{};
    double farthest = 1; // of the planes from the camera origin
    for (const SceneNode *operand : operands) {
        if (!operand || operand->type != NODE_PRIMITIVE)
            return std::nullopt;
        if (operand->descriptor == cylinder_kind()) {
            HullCylinder cylinder;
            if (!cylinder_prism(*static_cast<const QuadricInstance *>(operand->instance), planes, cylinder, farthest))
                return std::nullopt;
            hull.cylinders.push_back(cylinder);
            continue;
        }
        if (operand->descriptor != cut_kind())
            return std::nullopt;
        const CutPlane plane = cut_plane(operand->instance);
        if (!std::isfinite(plane.constant) || !std::isfinite(largest(plane.normal)))
            return std::nullopt;
        planes.push_back(plane);
        farthest = std::max(farthest, std::fabs(plane.constant));
        // A cut's a is exactly the negative of its opposite's, so one of the two is tested.
        const WidePoint opposite = scaled(plane.normal, -1);
        const auto same = [&](const WidePoint &n) {
            return (n.x == plane.normal.x && n.y == plane.normal.y && n.z == plane.normal.z) ||
                   (n.x == opposite.x && n.y == opposite.y && n.z == opposite.z);
        };
        if (std::none_of(hull.normals.begin(), hull.normals.end(), same))
            hull.normals.push_back(plane.normal);
    }
    if (opens_to_infinity(planes))
        return std::nullopt;
    // The margin: sixteen times the rounding a span's end can carry for an origin within reach.
    const double reach = 1e3 * farthest;
    hull.reach = std::nextafter(static_cast<float>(reach), 0.0f);
    const double margin = 1e-6 * (std::sqrt(3.0) * reach + farthest);
    hull.steepness = std::nextafter(static_cast<float>(1e-11 / margin), 1.0f);
    for (CutPlane &plane : planes)
        plane.constant -= margin;
    constexpr double Huge = std::numeric_limits<double>::max();
    WidePoint low{Huge, Huge, Huge}, high{-Huge, -Huge, -Huge};
    bool cornered = false;
    for (std::size_t i = 0; i < planes.size(); ++i)
        for (std::size_t j = i + 1; j < planes.size(); ++j)
            for (std::size_t k = j + 1; k < planes.size(); ++k) {
                const CutPlane &a = planes[i], &b = planes[j], &c = planes[k];
                const WidePoint bc = cross(b.normal, c.normal), ca = cross(c.normal, a.normal),
                                ab = cross(a.normal, b.normal);
                const double determinant = dot(a.normal, bc);
                if (std::fabs(determinant) < Dependent)
                    continue;
                if (std::fabs(determinant) < Independent)
                    return std::nullopt;
                // The point on all three planes: normal . X = -constant for each.
                const WidePoint corner =
                    scaled(sum(sum(scaled(bc, -a.constant), scaled(ca, -b.constant)), scaled(ab, -c.constant)),
                           1 / determinant);
                // A corner that lies outside another face is no corner of the solid; one within
                // rounding of it is kept, which only makes the box larger.
                const double slack = 1e-9 * (farthest + margin);
                const bool inside = std::all_of(planes.begin(), planes.end(), [&](const CutPlane &h) {
                    return dot(h.normal, corner) + h.constant <= slack;
                });
                if (!inside)
                    continue;
                cornered = true;
                low = {std::min(low.x, corner.x), std::min(low.y, corner.y), std::min(low.z, corner.z)};
                high = {std::max(high.x, corner.x), std::max(high.y, corner.y), std::max(high.z, corner.z)};
            }
    if (!cornered)
        return std::nullopt; // the cuts leave nothing: the plain walk says so for itself
    // The margin of a cylinder's span grows with the distance of the hit from the origin: the
    // solid must lie well within reach.
    if (!(std::max(largest(low), largest(high)) <= 0.1 * reach))
        return std::nullopt;
    const double lows[3] = {low.x, low.y, low.z}, highs[3] = {high.x, high.y, high.z};
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        hull.low[axis] = std::nextafter(static_cast<float>(lows[axis] - 3 * margin), -Infinity);
        hull.high[axis] = std::nextafter(static_cast<float>(highs[axis] + 3 * margin), Infinity);
    }
    hull.low[3] = -Infinity;
    hull.high[3] = Infinity;
    return hull;
}

namespace {

// Whether the ray crosses every cylinder of the hull steeply enough for its span to lie within
// the margin. With f = a t^2 + 2 b t + c along the ray, G = trace(Q) |origin - C|^2 + s2 bounds
// b^2 / a and |c|, so the square of the chord's middle m = -b / a and k = c / a stay within
// G / a. Then:
// - the intersect's midpoint rule (meant for the cones and hyperboloids) cannot fire by
//   rounding: that needs the rounding of f at the middle, about 1e-15 a (3 m^2 + |k|), to reach
//   a (m^2 - k) >= a SurfaceEpsilon, so G / a beyond 1e10; a >= 1e-8 G keeps it below 1e8;
// - the roots' rounding in double, below 1e-12 G / a of the ray's length, stays a quarter of
//   the margin away from the surface while a >= 1e-11 G |I| / margin (`steepness`).
// a is worked out here in floats, good to 1.5e-6 trace |I|^2, which the bound adds twice over;
// the bound's own rounding is covered by a thousandth.
bool steep_enough(const CutHull &hull, const point &o, const point &d)
{
    const float span = std::fabs(o.x) + std::fabs(o.y) + std::fabs(o.z);
    const float longest = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
    for (const HullCylinder &c : hull.cylinders) {
        const float a = c.q00 * d.x * d.x + c.q11 * d.y * d.y + c.q22 * d.z * d.z + c.q01_2 * d.x * d.y +
                        c.q02_2 * d.x * d.z + c.q12_2 * d.y * d.z;
        const float reach = span + c.offset; // at least |origin - C|
        const float bound = c.trace * reach * reach + c.s2;
        const float need = bound * (1e-8f + hull.steepness * longest) * 1.001f + 3e-6f * c.trace * length2;
        if (!(a >= need))
            return false;
    }
    return true;
}

// Whether the cut of each normal finds the ray crossing it, not running parallel, worked out
// as the cut works it out.
bool crosses_every_cut(const CutHull &hull, const point &direction)
{
    const WidePoint wide = widen(direction);
    for (const WidePoint &normal : hull.normals)
        if (runs_parallel(dot(normal, wide)))
            return false;
    return true;
}

} // namespace

bool misses_hull(const CutHull &hull, const point &origin, const point &direction)
{
    // The box first: a ray that meets it (or one whose test could not tell, for a coordinate
    // that is not a number) goes to the operands, and only a ray that misses it need be one
    // the box speaks for.
#if defined(__SSE2__)
    const __m128 from = _mm_set_ps(0, origin.z, origin.y, origin.x);
    const __m128 along = _mm_set_ps(1, direction.z, direction.y, direction.x);
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1), along);
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(hull.low), from), inverse);
    const __m128 t2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(hull.high), from), inverse);
    __m128 near = _mm_min_ps(t1, t2), far = _mm_max_ps(t1, t2);
    near = _mm_max_ps(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(1, 0, 3, 2)));
    near = _mm_max_ps(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(2, 3, 0, 1)));
    far = _mm_min_ps(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(1, 0, 3, 2)));
    far = _mm_min_ps(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(2, 3, 0, 1)));
    if (_mm_comigt_ss(_mm_max_ss(near, _mm_setzero_ps()), far) == 0)
        return false;
    // The origin within reach, the direction not too long, and no component of it 0 (or so
    // small that its inverse is not a float, which could make a slab distance that is not a
    // number); a coordinate that is not a number fails every comparison.
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 size = _mm_andnot_ps(sign, along);
    const __m128 fits = _mm_and_ps(_mm_cmple_ps(_mm_andnot_ps(sign, from), _mm_set1_ps(hull.reach)),
                                   _mm_and_ps(_mm_cmple_ps(size, _mm_set1_ps(float(HullLongestDirection))),
                                              _mm_cmpge_ps(size, _mm_set1_ps(1e-30f))));
    if (_mm_movemask_ps(fits) != 0xf)
        return false;
#else
    const float from[3] = {origin.x, origin.y, origin.z}, along[3] = {direction.x, direction.y, direction.z};
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(from[axis]) <= hull.reach && std::fabs(along[axis]) <= float(HullLongestDirection) &&
              std::fabs(along[axis]) >= 1e-30f))
            return false;
    float near = 0, far = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float t1 = (hull.low[axis] - from[axis]) / along[axis], t2 = (hull.high[axis] - from[axis]) / along[axis];
        near = std::max(near, std::min(t1, t2));
        far = std::min(far, std::max(t1, t2));
    }
    if (!(near > far))
        return false;
#endif
    return crosses_every_cut(hull, direction) && (hull.cylinders.empty() || steep_enough(hull, origin, direction));
}

} // namespace fotrel
