// The lights without extent and the cone lights: light vectors, falloff, cone factors.
#include "light_fixture.h"

#include <cmath>
#include <numbers>

namespace {

using light_testing::expect_near;
using testing_support::expect_near;
using PointLights = light_testing::LightTest;

constexpr double Degree = std::numbers::pi / 180;

TEST_F(PointLights, PointLightFallsOffLinearlyWithDistancePlusK0)
{
    struct Case {
        float k0;
        point p;
        color expected;
    };
    const color c{1, 0.5f, 0.25f};
    const Case cases[] = {
        {0, {0, 0, 2}, c * 0.5f},        // distance 2
        {1, {0, 0, 2}, c * (1.0f / 3)},  // 2 + k0
        {0, {3, 4, 0}, c * 0.2f},        // distance 5 off the axis
        {0, {0, 0, 0}, c * (1 / 5e-5f)}, // at the light: the distance stays off zero
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.k0);
        t_raylight *light = RiLightSource("pointlight", "lightcolor", &c, "k0", &k.k0, RI_NULL);
        ASSERT_NE(light, nullptr);
        expect_near(light_at(light, k.p), k.expected, 1e-4f * k.expected.r);
        expect_near(shading::L, -k.p);
    }
}

TEST_F(PointLights, PointsAreCarriedIntoCameraSpaceWhenTheLightIsMade)
{
    RiTranslate(0, 1, 0);
    const point from{2, 0, 0};
    t_raylight *given = RiLightSource("pointlight", "from", &from, RI_NULL);
    t_raylight *defaulted = RiLightSource("pointlight", RI_NULL);
    RiIdentity(nullptr);
    expect_near(light_vector(given, {0, 0, 0}), {2, 1, 0});
    expect_near(light_vector(defaulted, {0, 0, 0}), {0, 1, 0});
}

TEST_F(PointLights, DistantLightIsPracticallyInfinitelyFar)
{
    const float intensity = 2;
    const point from{0, 0, -1}, to{0, 0, 0};
    t_raylight *light = RiLightSource("distantlight", "intensity", &intensity, "from", &from, "to", &to, RI_NULL);
    ASSERT_NE(light, nullptr);
    const point L = light_vector(light, {5, 5, 5});
    EXPECT_FLOAT_EQ(L.z, -8e37f);
    EXPECT_EQ(L.x, 0);
    shade(light);
    EXPECT_EQ(shading::Cl, color(2, 2, 2));
}

TEST_F(PointLights, AmbientLightHasOnlyAColour)
{
    t_raylight *light = RiLightSource("ambientlight", RI_NULL);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->table->lightvector, nullptr);
    EXPECT_EQ(shade(light), 0);
    expect_near(shading::Cl, color(0.1f, 0.1f, 0.1f));
}

// A spotlight at the origin shining along +z with the default cone of 30 degrees and a soft
// edge of 5 degrees: points one unit away at a given angle off the axis.
TEST_F(PointLights, SpotlightConeFactors)
{
    t_raylight *light = RiLightSource("spotlight", RI_NULL);
    ASSERT_NE(light, nullptr);
    auto at_angle = [&](double degrees, double distance = 1) {
        const double a = degrees * Degree;
        return light_at(light, {float(distance * std::sin(a)), 0, float(distance * std::cos(a))}).r;
    };
    const auto beam = [](double degrees) { return float(std::pow(std::cos(degrees * Degree), 2)); };
    EXPECT_NEAR(at_angle(0), 1, 1e-5f);
    EXPECT_NEAR(at_angle(0, 4), 0.25f, 1e-5f);  // linear falloff
    EXPECT_NEAR(at_angle(20), beam(20), 1e-5f); // inside the inner cone: the full factor
    const float edge =
        ::smoothstep(float(std::cos(30 * Degree)), float(std::cos(25 * Degree)), float(std::cos(27.5 * Degree)), 1, 0);
    EXPECT_GT(edge, 0.05f);
    EXPECT_LT(edge, 0.95f);
    EXPECT_NEAR(at_angle(27.5), edge * beam(27.5), 1e-5f);
    EXPECT_EQ(at_angle(31), 0);
    EXPECT_EQ(at_angle(180), 0); // behind the light
}

TEST_F(PointLights, SpotlightParameters)
{
    const point from{0, 0, 0}, to{1, 0, 0};
    const float cone = 10, delta = 0, beam = 0, k0 = 1;
    t_raylight *light = RiLightSource("spotlight", "from", &from, "to", &to, "coneangle", &cone, "conedeltaangle",
                                      &delta, "beamdistribution", &beam, "k0", &k0, RI_NULL);
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(light_at(light, {2, 0, 0}).g, 1.0f / 3, 1e-6f);                      // c^0 = 1, falloff 1/(2 + 1)
    EXPECT_NEAR(light_at(light, {2, 0.3f, 0}).g, 1 / (std::sqrt(4.09f) + 1), 1e-5f); // 8.5 degrees
    EXPECT_EQ(light_at(light, {2, 0.4f, 0}).g, 0);                                   // 11.3 degrees: outside
}

} // namespace
