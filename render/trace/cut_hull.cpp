#include "render/trace/cut_hull.h"

#include "render/geometry/half_space.h"
#include "render/geometry/primitive_kinds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fotrel {
namespace {

// The solid side of a plane: normal . X + constant <= 0.
struct HalfSpace {
    WidePoint normal;
    double constant;
};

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
bool opens_to_infinity(const std::vector<HalfSpace> &planes)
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
                                                [&way](const HalfSpace &h) { return dot(h.normal, way) > 1e-9; });
                if (!turned)
                    return true;
            }
        }
    return false;
}

} // namespace

std::optional<CutHull> cut_hull(const std::vector<SceneNode *> &operands)
{
    // The corners are found among all triples of faces: enough for the small solids users
    // build from cuts, and no solid of many cuts takes long to prepare.
    constexpr std::size_t MostCuts = 24;
    if (operands.empty() || operands.size() > MostCuts)
        return std::nullopt;
    std::vector<HalfSpace> planes;
    CutHull hull{};
    double farthest = 1; // of the planes from the camera origin
    for (const SceneNode *operand : operands) {
        if (!operand || operand->type != NODE_PRIMITIVE || operand->descriptor != cut_kind())
            return std::nullopt;
        const CutPlane plane = cut_plane(operand->instance);
        if (!std::isfinite(plane.constant) || !std::isfinite(largest(plane.normal)))
            return std::nullopt;
        planes.push_back({plane.normal, plane.constant});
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
    for (HalfSpace &plane : planes)
        plane.constant -= margin;
    constexpr double Huge = std::numeric_limits<double>::max();
    WidePoint low{Huge, Huge, Huge}, high{-Huge, -Huge, -Huge};
    bool cornered = false;
    for (std::size_t i = 0; i < planes.size(); ++i)
        for (std::size_t j = i + 1; j < planes.size(); ++j)
            for (std::size_t k = j + 1; k < planes.size(); ++k) {
                const HalfSpace &a = planes[i], &b = planes[j], &c = planes[k];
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
                const bool inside = std::all_of(planes.begin(), planes.end(), [&](const HalfSpace &h) {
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

bool misses_hull(const CutHull &hull, const point &origin, const point &direction)
{
#if defined(__SSE2__)
    const __m128 from = _mm_set_ps(0, origin.z, origin.y, origin.x);
    const __m128 along = _mm_set_ps(1, direction.z, direction.y, direction.x);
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
#endif
    const WidePoint wide = widen(direction);
    for (const WidePoint &normal : hull.normals) {
        const double a = dot(normal, wide);
        if (!(a <= -SurfaceEpsilonDouble || a >= SurfaceEpsilonDouble))
            return false; // the cut takes the whole line
    }
#if defined(__SSE2__)
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1), along);
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(hull.low), from), inverse);
    const __m128 t2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(hull.high), from), inverse);
    __m128 near = _mm_min_ps(t1, t2), far = _mm_max_ps(t1, t2);
    near = _mm_max_ps(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(1, 0, 3, 2)));
    near = _mm_max_ps(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(2, 3, 0, 1)));
    far = _mm_min_ps(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(1, 0, 3, 2)));
    far = _mm_min_ps(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_comigt_ss(_mm_max_ss(near, _mm_setzero_ps()), far) != 0;
#else
    float near = 0, far = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float t1 = (hull.low[axis] - from[axis]) / along[axis], t2 = (hull.high[axis] - from[axis]) / along[axis];
        near = std::max(near, std::min(t1, t2));
        far = std::min(far, std::max(t1, t2));
    }
    return near > far;
#endif
}

} // namespace fotrel
