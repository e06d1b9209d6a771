// The vector, colour and scalar shading-language functions.
#include "fotrel/fotrel.h"
// After the public header on purpose: the renderer's own vector helpers share names with the
// exported functions and must still compile and resolve unambiguously when both are seen.
#include "render/core/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <utility>

namespace fotrel {
// Inside the renderer, calls on const points and temporaries keep reaching its own
// double-precision helpers.
static_assert(std::is_same_v<decltype(length(std::declval<const point &>())), double>);
static_assert(std::is_same_v<decltype(length(point{1, 2, 3})), double>);
static_assert(std::is_same_v<decltype(normalize(point{1, 2, 3})), point>);
} // namespace fotrel

namespace {

void expect_point(const point &actual, const point &expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Length, SquaredLengthsBelowFloatEpsilonAreZero)
{
    struct Case {
        point v;
        float expected;
    } const cases[] = {
        {{3, 4, 0}, 5},
        {{0, 0, 0}, 0},
        {{3e-4f, 0, 0}, 0},                     // squared 9e-8
        {{1.9e-4f, 1.9e-4f, 1.9e-4f}, 0},       // squared 1.08e-7
        {{2e-4f, 2e-4f, 2e-4f}, 3.4641016e-4f}, // squared 1.2e-7
        {{3.5e-4f, 0, 0}, 3.5e-4f},             // squared 1.225e-7
        {{1e20f, 1e20f, 0}, 1.41421356e20f},    // squares beyond float range
    };
    for (const Case &c : cases) {
        point v = c.v;
        EXPECT_FLOAT_EQ(length(v), c.expected) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(v, c.v);
    }
}

TEST(Distance, IsTheLengthOfTheDifference)
{
    EXPECT_FLOAT_EQ(distance({1, 2, 3}, {4, 6, 3}), 5);
    EXPECT_EQ(distance({1, 1, 1}, {1, 1, 1.0001f}), 0); // below the length threshold
}

TEST(Normalize, ScalesByTheLargestComponentFirst)
{
    const float r2 = 0.70710678f, r3 = 0.57735027f;
    struct Case {
        point v, expected;
    } const cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{0, -3, 4}, {0, -0.6f, 0.8f}},
        {{1e30f, 0, 0}, {1, 0, 0}},       {{1e30f, -1e30f, 1e30f}, {r3, -r3, r3}},
        {{1e-5f, 1e-5f, 0}, {r2, r2, 0}}, // squared length far below the length threshold
        {{0, 1e-40f, 0}, {0, 1, 0}},      // denormal
    };
    for (const Case &c : cases) {
        point v = c.v;
        expect_point(normalize(v), c.expected);
        EXPECT_EQ(v, c.v);
    }
}

TEST(Faceforward, TurnsNormalsThatFaceAlongTheRay)
{
    const point n{0, 0, 1};
    struct Case {
        point i, expected;
    } const cases[] = {
        {{0, 0, 1}, {0, 0, -1}},     {{0, 0, -1}, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, 1}},      {{0, 0, 5e-5f}, {0, 0, 1}}, // N·I exactly at the threshold
        {{0, 0, 6e-5f}, {0, 0, -1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(faceforward(n, c.i), c.expected) << c.i.z;
}

TEST(Mix, InterpolatesWithoutClamping)
{
    const color c0{0.25f, 0.5f, 1}, c1{1, 0, 0.5f};
    struct Case {
        float x;
        color expected;
    } const cases[] = {
        {0, c0},
        {4e-5f, c0}, // near zero counts as zero: c0 exactly
        {-4e-5f, c0},
        {1, c1},
        {0.5f, {0.625f, 0.25f, 0.75f}},
        {2, {1.75f, -0.5f, 0}}, // 2·c1 - c0
        {-1, {-0.5f, 1, 1.5f}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mix(c0, c1, c.x), c.expected) << c.x;
    EXPECT_NE(mix(c0, c1, 5e-5f), c0);
}

TEST(Clamp, TestsTheLowerBoundFirst)
{
    struct Case {
        float x, min, max, expected;
    } const cases[] = {
        {0.5f, 0, 1, 0.5f},
        {-1, 0, 1, 0},
        {2, 0, 1, 1},
        {0, 0, 1, 0},
        {1, 0, 1, 1},
        // reversed bounds: min below it, max from it on
        {-5, 1, 0, 1},
        {0.5f, 1, 0, 1},
        {1, 1, 0, 0},
        {3, 1, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clamp(c.x, c.min, c.max), c.expected) << c.x << " in " << c.min << ".." << c.max;
}

TEST(Reflect, MirrorsAboutTheNormalAndNormalises)
{
    struct Case {
        point i, n, expected;
    } const cases[] = {
        {{0, 0, -1}, {0, 0, 1}, {0, 0, 1}},
        {{3, -4, 0}, {0, 1, 0}, {0.6f, 0.8f, 0}},
        {{1, -1, 0}, {0, 1, 0}, {0.70710678f, 0.70710678f, 0}},
        {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}}, // grazing: unchanged
    };
    for (const Case &c : cases)
        expect_point(reflect(c.i, c.n), c.expected);
}

TEST(Refract, BendsByTheRelativeIndex)
{
    const point n{0, 1, 0};
    const point down{0, -1, 0};
    const point at45{0.70710678f, -0.70710678f, 0};
    const point at60{0.8660254f, -0.5f, 0};
    struct Case {
        const char *what;
        point i;
        float eta;
        point expected;
    } const cases[] = {
        {"along the normal", down, 1.5f, down},
        {"entering glass at 45 degrees", at45, 1.5f, {0.47140452f, -0.88191710f, 0}}, // sin 45° / 1.5
        // beyond the critical angle the direction lies in the surface: total internal reflection
        {"leaving glass at 45 degrees", at45, 1 / 1.5f, {0, 0, 0}},
        {"leaving glass at 60 degrees", at60, 1 / 1.5f, {0, 0, 0}},
        {"leaving glass at 30 degrees", {0.5f, -0.8660254f, 0}, 1 / 1.5f, {0.75f, -0.66143783f, 0}},
        {"grazing", {1, 0, 0}, 1.5f, {0.66666669f, -0.74535599f, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expect_point(refract(c.i, n, c.eta), c.expected);
    }
}

TEST(Refract, PassesRaysThroughIndicesNearOne)
{
    const point n{0, 1, 0};
    const point i{3, -4, 1}; // not even unit length: returned as given
    for (float eta : {1.0f, 1.0005f, 0.9995f, 1.0009f})
        EXPECT_EQ(refract(i, n, eta), i) << eta;
    EXPECT_NE(refract(i, n, 1.0011f), i);
}

TEST(Smoothstep, IsAHermiteCubicBetweenTheBounds)
{
    struct Case {
        float min, max, x, slope0, slope1, expected;
    } const cases[] = {
        {0, 1, 0.5f, 0, 0, 0.5f},     {0, 1, 0.25f, 0, 0, 0.15625f}, // 3f² - 2f³
        {0, 1, -0.1f, 0, 0, 0},       {0, 1, 1.1f, 0, 0, 1},
        {0, 1, 0, 0, 0, 0},           {0, 1, 1, 0, 0, 1},
        {2, 4, 2.5f, 0, 0, 0.15625f}, // f measured across the bounds
        {0, 1, 0.25f, 1, 1, 0.25f},   // unit slopes at both ends: a straight line
        {0, 1, 0.5f, 2, 0, 0.75f},    {0, 1, -0.1f, 5, 5, 0},
        {0, 1, 1.1f, 5, 5, 1},        {1, 1, 1, 0, 0, 1}, // min = max: a step at min
        {1, 1, 0.5f, 0, 0, 0},        {1, 1, 2, 0, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(smoothstep(c.min, c.max, c.x, c.slope0, c.slope1), c.expected)
            << c.x << " in " << c.min << ".." << c.max << " slopes " << c.slope0 << "," << c.slope1;
}

TEST(Smoothstep, StartsAndEndsWithTheGivenSlopes)
{
    const float d = 1e-3f;
    for (const auto &[s0, s1] : {std::pair{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 3.0f}, {-1.0f, 0.5f}}) {
        EXPECT_NEAR(smoothstep(0, 1, d, s0, s1) / d, s0, 0.01f) << s0 << "," << s1;
        EXPECT_NEAR((1 - smoothstep(0, 1, 1 - d, s0, s1)) / d, s1, 0.01f) << s0 << "," << s1;
        // over a range of width 2 the same slopes are per half unit of x
        EXPECT_NEAR(smoothstep(3, 5, 3 + d, s0, s1) / d, s0 / 2, 0.01f) << s0 << "," << s1;
    }
}

} // namespace
