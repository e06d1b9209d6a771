// The quartic solver: quartics worked out by hand, mirrored quartics (the sign of q), what it
// leaves alone, and agreement with a long double reference on quartics of known roots, on the
// quartics of rays against tori and on sums of metaball fields.
#include "blobra/blobra.h"

#include "quartic_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

using quartic_reference::Real;
using Coefficients = std::array<double, 5>; // c0..c4, ascending powers

std::vector<double> solve(Coefficients c)
{
    double roots[4];
    const short n = quarticroot(c.data(), roots);
    return {roots, roots + n};
}

double scale_of(double t) { return std::max(1.0, std::fabs(t)); }

// lead times the product of (t - r) over `real` and of (t - u)(t - conj u) over u = re + i im in
// `pairs`, expanded in long double and rounded once.
Coefficients from_roots(double lead, const std::vector<double> &real, const std::vector<std::array<double, 2>> &pairs)
{
    Real p[5] = {lead, 0, 0, 0, 0};
    int degree = 0;
    auto multiply = [&](Real f0, Real f1, Real f2, int factor_degree) {
        Real q[5] = {0, 0, 0, 0, 0};
        const Real f[3] = {f0, f1, f2};
        for (int i = 0; i <= degree; ++i)
            for (int j = 0; j <= factor_degree; ++j)
                q[i + j] += p[i] * f[j];
        std::copy(q, q + 5, p);
        degree += factor_degree;
    };
    for (double r : real)
        multiply(-static_cast<Real>(r), 1, 0, 1);
    for (const auto &[re, im] : pairs)
        multiply(static_cast<Real>(re) * re + static_cast<Real>(im) * im, -2 * static_cast<Real>(re), 1, 2);
    Coefficients c;
    for (int i = 0; i < 5; ++i)
        c[static_cast<std::size_t>(i)] = static_cast<double>(p[i]);
    return c;
}

void expect_roots(const std::vector<double> &found, const std::vector<double> &expected)
{
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i], expected[i], 1e-12 * scale_of(expected[i])) << "root " << i;
}

struct HandCase {
    const char *name;
    Coefficients c;
    std::vector<double> roots;
};

// clang-format off
const HandCase HandCases[] = {
    {"(t-1)(t-2)(t-3)(t-4)", {24, -50, 35, -10, 1}, {1, 2, 3, 4}},
    {"t^4 - 1", {-1, 0, 0, 0, 1}, {-1, 1}},
    {"t^4 + 1", {1, 0, 0, 0, 1}, {}},
    {"(t^2 + 1)(t^2 + 4)", {4, 0, 5, 0, 1}, {}},
    {"c4 = 0: the cubic (t-1)(t-2)(t-3) is not solved", {-6, 11, -6, 1, 0}, {}},
    {"c4 within the zero tolerance", {-6, 11, -6, 1, 1e-10}, {}},
    // r = 0: the cubic branch plus the root 0; t^2 (t^2 - 4) reports 0 twice.
    {"t^2 (t^2 - 4)", {0, 0, -4, 0, 1}, {-2, 0, 0, 2}},
    {"t (t+3)(t-1)(t-2)", {0, 6, -7, 0, 1}, {-3, 0, 1, 2}},
    // q < 0; with U of the wrong sign this would give -3.5, -0.5, 2.5, 4.5. The quadratics give
    // 5, 2 and then -3, -1: the sort puts them in order.
    {"-3 (t+3)(t+1)(t-2)(t-5)", {-90, -57, 45, 9, -3}, {-3, -1, 2, 5}},
    {"2 (t-1/2)(t-3)(t^2+1)", {3, -7, 5, -7, 2}, {0.5, 3}},
    {"(t-100)(t-101)(t-102)(t-103), far from 0", {106110600, -4182206, 61811, -406, 1}, {100, 101, 102, 103}},
    // q = 0 and roots hundreds apart: T^2 = z^2 - r, of terms near 1e10, is -2e-6 after rounding.
    {"(t-500)(t-800)(t-1200)(t-1500)", {720000000000, -3420000000, 5710000, -4000, 1}, {500, 800, 1200, 1500}},
};
// clang-format on

TEST(Quartic, HandWorkedCases)
{
    for (const HandCase &k : HandCases) {
        SCOPED_TRACE(k.name);
        expect_roots(solve(k.c), k.roots);
    }
}

// f(-t) has the roots of f negated and the depressed quartic's q of the other sign, so each pair
// checks both signs of U. Scaling all coefficients leaves the roots alone.
TEST(Quartic, MirroredAndScaledQuarticsHaveMatchingRoots)
{
    struct Case {
        std::vector<double> real;
        std::vector<std::array<double, 2>> pairs;
    };
    const Case cases[] = {
        {{-3, -1, 2, 5}, {}},      {{-4, -0.5, 1, 7}, {}},      {{-10, 2, 3, 3.5}, {}},
        {{0.1, 0.2, 0.3, 10}, {}}, {{-2, -1}, {{3, 2}}},        {{1, 1.5}, {{-4, 0.5}}},
        {{20, 21}, {{-1, 3}}},     {{-0.25, 0.75}, {{0.5, 1}}}, {{}, {{1, 1}, {-3, 0.1}}},
    };
    for (const Case &k : cases) {
        for (double lead : {1.0, -3.0, 0.01}) {
            const Coefficients c = from_roots(lead, k.real, k.pairs);
            const Coefficients mirrored{c[0], -c[1], c[2], -c[3], c[4]};
            std::vector<double> negated;
            for (double r : k.real)
                negated.push_back(-r);
            std::sort(negated.begin(), negated.end());
            testing::Message trace;
            for (double r : k.real)
                trace << r << " ";
            for (const auto &[re, im] : k.pairs)
                trace << re << "+-" << im << "i ";
            SCOPED_TRACE(trace << "times " << lead);
            expect_roots(solve(c), k.real);
            expect_roots(solve(mirrored), negated);
        }
    }
}

TEST(Quartic, LeavesCoefficientsAndUnusedRootPlacesAlone)
{
    const Coefficients cases[] = {
        {-90, -57, 45, 9, -3}, // divided by c4
        {0, 6, -7, 0, 1},      // r = 0
        {1, 0, 0, 0, 1},       // no roots
        {-1, 0, 0, 0, 1},      // two
    };
    for (const Coefficients &k : cases) {
        Coefficients c = k;
        double roots[4] = {7e7, 7e7, 7e7, 7e7};
        const short n = quarticroot(c.data(), roots);
        EXPECT_EQ(c, k);
        for (int i = n; i < 4; ++i)
            EXPECT_EQ(roots[i], 7e7) << "place " << i << " of " << n;
    }
}

TEST(QuarticReference, FindsExactRootsEachOnce)
{
    struct Case {
        const char *name;
        std::vector<double> real;
        std::vector<std::array<double, 2>> pairs;
        std::vector<double> roots;
    };
    // Roots with few bits give coefficients that are exact in double, so the roots are exact too.
    const Case cases[] = {
        {"four integers", {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
        {"a double root", {1, 1, 2, 3}, {}, {1, 2, 3}},
        {"a fourfold root", {-2, -2, -2, -2}, {}, {-2}},
        {"a cluster far from 0",
         {128.03125, 128.0625, 128.09375, 128.125},
         {},
         {128.03125, 128.0625, 128.09375, 128.125}},
        {"a complex pair", {-0.5, 6}, {{1, 2}}, {-0.5, 6}},
        {"no real roots", {}, {{0, 1}, {5, 0.25}}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const Coefficients c = from_roots(1, k.real, k.pairs);
        Real roots[4];
        const int n = quartic_reference::quartic_roots(c.data(), roots);
        ASSERT_EQ(n, static_cast<int>(k.roots.size()));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(roots[i], static_cast<Real>(k.roots[static_cast<std::size_t>(i)]));
    }
}

// ---- agreement with the reference ----

// Deterministic on every standard library: the engine is fully specified, the scaling is ours.
struct Random {
    std::mt19937_64 engine;
    explicit Random(std::uint64_t seed) : engine(seed) {}
    double uniform(double a, double b) { return a + (b - a) * static_cast<double>(engine() >> 11) * 0x1p-53; }
    double log_uniform(double a, double b) { return std::pow(10.0, uniform(a, b)); }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine() % n); }
};

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a) { return (1 / std::sqrt(dot(a, a))) * a; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec random_unit(Random &g)
{
    const double z = g.uniform(-1, 1), phi = g.uniform(0, 2 * std::numbers::pi), s = std::sqrt(1 - z * z);
    return {s * std::cos(phi), s * std::sin(phi), z};
}

Vec random_in_ball(Random &g)
{
    Vec p;
    do
        p = {g.uniform(-1, 1), g.uniform(-1, 1), g.uniform(-1, 1)};
    while (dot(p, p) > 1);
    return p;
}

// Random quartics of known roots: a cluster of spread 0.1..100 anywhere within 100 of 0, four
// real roots, two and a complex pair, or two pairs, times a leading coefficient of either sign.
Coefficients known_roots_quartic(Random &g)
{
    const double centre = g.uniform(-100, 100), spread = g.log_uniform(-1, 2);
    const double lead = (g.below(2) ? -1 : 1) * g.log_uniform(-3, 3);
    auto root = [&] { return centre + spread * g.uniform(-1, 1); };
    auto pair = [&] { return std::array<double, 2>{root(), spread * g.log_uniform(-3, 0)}; };
    switch (g.below(3)) {
    case 0: return from_roots(lead, {root(), root(), root(), root()}, {});
    case 1: return from_roots(lead, {root(), root()}, {pair()});
    default: return from_roots(lead, {}, {pair(), pair()});
    }
}

// The torus's quartic for the object-space ray O + t D, as the torus primitive forms it.
Coefficients torus_quartic(Vec O, Vec D, double R, double a, double b)
{
    const double k = (a / b) * (a / b), four_r2 = 4 * R * R;
    const double A2 = D.x * D.x + D.y * D.y + k * D.z * D.z;
    const double A1 = 2 * (D.x * O.x + D.y * O.y) + 2 * k * D.z * O.z;
    const double A0 = O.x * O.x + O.y * O.y + k * O.z * O.z + (R * R - a * a);
    const double Bxy = 2 * (D.x * O.x + D.y * O.y), Cxy = O.x * O.x + O.y * O.y, Dxy = D.x * D.x + D.y * D.y;
    return {A0 * A0 - four_r2 * Cxy, 2 * A1 * A0 - four_r2 * Bxy, A1 * A1 + 2 * A2 * A0 - four_r2 * Dxy, 2 * A2 * A1,
            A2 * A2};
}

// Rays from 5..200 away against the torus R = 1 with a thin or thick round tube: aimed anywhere
// into its bounding sphere, edge-on through the plane of the ring, or tangent to the tube and
// moved off it by a tiny distance either way.
Coefficients torus_ray_quartic(Random &g)
{
    const double a = std::array{0.5, 0.2, 0.1, 0.05, 0.02}[g.below(5)];
    const double distance = g.uniform(5, 200);
    switch (g.below(3)) {
    case 0: {
        const Vec eye = distance * random_unit(g);
        return torus_quartic(eye, unit(((1 + a) * random_in_ball(g)) - eye), 1, a, a);
    }
    case 1: {
        const double elevation = g.uniform(-2, 2) * a / distance, azimuth = g.uniform(0, 2 * std::numbers::pi);
        const Vec eye = distance * Vec{std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
                                       std::sin(elevation)};
        const double rho = (1 + a) * std::sqrt(g.uniform(0, 1)), phi = g.uniform(0, 2 * std::numbers::pi);
        const Vec target{rho * std::cos(phi), rho * std::sin(phi), a * g.uniform(-1, 1)};
        return torus_quartic(eye, unit(target - eye), 1, a, a);
    }
    default: {
        const double theta = g.uniform(0, 2 * std::numbers::pi), psi = g.uniform(0, 2 * std::numbers::pi);
        const Vec ring{std::cos(theta), std::sin(theta), 0};
        const Vec normal{std::cos(psi) * ring.x, std::cos(psi) * ring.y, std::sin(psi)};
        const Vec t1 = unit(cross(normal, {0, 0, 1})), t2 = cross(normal, t1);
        const double w = g.uniform(0, 2 * std::numbers::pi);
        const Vec direction = unit((std::cos(w) * t1) + (std::sin(w) * t2));
        const double offset = (g.below(2) ? -1 : 1) * a * g.log_uniform(-8, -1);
        const Vec through = ring + ((a + offset) * normal);
        return torus_quartic(through - (distance * direction), direction, 1, a, a);
    }
    }
}

// The sum of 1..6 default elements' fields (R = 2, weight 16/9) along a ray from 0, minus the
// level 1: elements scattered about a point 5..200 away that the ray passes within 3 of.
Coefficients blob_quartic(Random &g)
{
    const double R = 2, w = static_cast<double>(1.7777778f / 16), level = 1;
    const Vec I = random_unit(g);
    const Vec centre = (g.uniform(5, 200) * I) + ((3 * std::sqrt(g.uniform(0, 1))) * unit(cross(I, random_unit(g))));
    Coefficients sum{};
    for (std::size_t n = 1 + g.below(6); n > 0; --n) {
        const Vec D = Vec{0, 0, 0} - (centre + (2.5 * random_in_ball(g)));
        const double d = dot(I, D), e = dot(D, D) - R * R;
        const Coefficients f{w * e * e, 4 * w * d * e, w * (4 * d * d + 2 * e), 4 * w * d, w};
        for (std::size_t i = 0; i < 5; ++i)
            sum[i] += f[i];
    }
    sum[0] -= level;
    return sum;
}

// sum |c_i t^i|: rounding leaves of a value at t no more than a small multiple of eps times this.
Real magnitude(const Coefficients &c, Real t)
{
    Real m = 0;
    for (int i = 4; i >= 0; --i)
        m = m * std::fabs(t) + std::fabs(static_cast<Real>(c[static_cast<std::size_t>(i)]));
    return m;
}

// How far changes of one unit in the last place of the coefficients move the root t.
Real sensitivity(const Coefficients &c, Real t)
{
    Real slope = 4 * static_cast<Real>(c[4]);
    for (int i = 3; i >= 1; --i)
        slope = slope * t + i * static_cast<Real>(c[static_cast<std::size_t>(i)]);
    return std::numeric_limits<double>::epsilon() / 2 * magnitude(c, t) / std::fabs(slope);
}

// Every reference root that the coefficients fix (it moves by less than 1e-8 of its distance
// under rounding of the coefficients) and that stands apart from the others by more than 1e-4 of
// its distance is found to 1e-7 of its distance; closer pairs are tangent rays, which may come
// out as one root, two or none. Every root reported is near a reference root or is a root of a
// quartic within rounding of the given one.
void expect_agreement(const Coefficients &c)
{
    Real reference[4];
    const int n_reference = quartic_reference::quartic_roots(c.data(), reference);
    const std::vector<double> found = solve(c);
    ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
    auto nearest = [&](Real t) {
        Real best = std::numeric_limits<Real>::infinity();
        for (double f : found)
            best = std::min(best, std::fabs(f - t));
        return best;
    };
    for (int i = 0; i < n_reference; ++i) {
        const Real t = reference[i];
        Real gap = std::numeric_limits<Real>::infinity();
        for (int j = 0; j < n_reference; ++j)
            if (j != i)
                gap = std::min(gap, std::fabs(reference[j] - t));
        const double scale = scale_of(static_cast<double>(t));
        if (gap > 1e-4L * scale && sensitivity(c, t) < 1e-8L * scale) {
            EXPECT_LT(nearest(t), 1e-7L * scale) << "root " << static_cast<double>(t);
        }
    }
    for (double f : found) {
        Real distance = std::numeric_limits<Real>::infinity();
        for (int i = 0; i < n_reference; ++i)
            distance = std::min(distance, std::fabs(reference[i] - f));
        if (distance > 1e-7L * scale_of(f)) {
            Real value = 0;
            for (int i = 4; i >= 0; --i)
                value = value * f + c[static_cast<std::size_t>(i)];
            EXPECT_LT(std::fabs(value), 1e-12L * magnitude(c, f)) << "reported root " << f;
        }
    }
}

struct Family {
    const char *name;
    Coefficients (*make)(Random &);
    int count;
};

const Family Families[] = {
    {"known roots", known_roots_quartic, 3000},
    {"torus rays", torus_ray_quartic, 3000},
    {"blob fields", blob_quartic, 1500},
};

TEST(Quartic, AgreesWithTheReference)
{
    for (const Family &family : Families) {
        Random g(20240601);
        for (int i = 0; i < family.count; ++i) {
            const Coefficients c = family.make(g);
            SCOPED_TRACE(testing::Message() << family.name << " " << i << ": " << c[0] << ", " << c[1] << ", " << c[2]
                                            << ", " << c[3] << ", " << c[4]);
            expect_agreement(c);
            if (HasFailure())
                return;
        }
    }
}

} // namespace
