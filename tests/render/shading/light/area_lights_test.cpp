// The area lights: one jittered sample per cell of their grid, the again flag, the shared
// sample counter.
#include "light_fixture.h"

#include <cmath>
#include <vector>

namespace {

using light_testing::expect_near;
using AreaLights = light_testing::LightTest;

struct Sample {
    point L;
    color Cl;
    short again;
};

// Takes samples for the surface point p until the light says it is done (at most `limit`).
std::vector<Sample> take_all(t_raylight *light, const point &p, int limit = 100)
{
    std::vector<Sample> samples;
    for (int i = 0; i < limit; ++i) {
        shading::P = p;
        light->table->lightvector(light->param, p);
        const point L = shading::L;
        shading::CurrentLight = light;
        const short again = light->table->shade(light->param);
        samples.push_back({L, shading::Cl, again});
        if (!again)
            break;
    }
    return samples;
}

TEST_F(AreaLights, LineLightTakesOneSamplePerCell)
{
    t_raylight *light = RiLightSource("linelight", RI_NULL); // (-1, 0, 0) to (1, 0, 0), 4 cells
    ASSERT_NE(light, nullptr);
    const point p{0, 10, 0};
    const std::vector<Sample> samples = take_all(light, p);
    ASSERT_EQ(samples.size(), 4u);
    color sum;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(samples[k].again, k < 3 ? 1 : 0);
        const point position = p + samples[k].L;
        EXPECT_GE(position.x, -1 + 0.5f * float(k));
        EXPECT_LE(position.x, -0.5f + 0.5f * float(k));
        EXPECT_NEAR(position.y, 0, 1e-5f);
        // A quarter of the light, weakened as the segment is seen more along its length.
        const float d = std::sqrt(100 + position.x * position.x);
        EXPECT_NEAR(samples[k].Cl.r, (1 - std::fabs(position.x) / d) / (4 * d), 1e-6f);
        sum += samples[k].Cl;
    }
    EXPECT_EQ(shading::LightSample, 0); // ready for the next point
    // Together close to one light at the centre, up to the orientation factor.
    EXPECT_NEAR(sum.r, 0.095f, 0.005f);
}

TEST_F(AreaLights, LineLightIsDarkAlongItsOwnDirection)
{
    const float resolution = 1;
    t_raylight *light = RiLightSource("linelight", "resolution", &resolution, RI_NULL);
    const std::vector<Sample> samples = take_all(light, {10, 0, 0});
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_NEAR(samples[0].Cl.r, 0, 1e-6f);
}

TEST_F(AreaLights, PlaneLightVisitsRowsThenColumns)
{
    t_raylight *light = RiLightSource("planelight", RI_NULL); // x step (1, 0, 0), y step (0, 0, 1)
    ASSERT_NE(light, nullptr);
    const point p{0, -10, 0};
    const std::vector<Sample> samples = take_all(light, p);
    ASSERT_EQ(samples.size(), 4u);
    const float cells[4][2] = {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}; // lowest x and z of each cell
    color sum;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(samples[k].again, k < 3 ? 1 : 0);
        const point position = p + samples[k].L;
        EXPECT_GE(position.x, cells[k][0]);
        EXPECT_LE(position.x, cells[k][0] + 1);
        EXPECT_GE(position.z, cells[k][1]);
        EXPECT_LE(position.z, cells[k][1] + 1);
        sum += samples[k].Cl;
    }
    // Face on from 10 units: a quarter of the light per sample, linear falloff.
    EXPECT_NEAR(sum.g, 0.1f, 0.002f);
}

TEST_F(AreaLights, ResolutionIsTruncatedAndKeptInTheCounterRange)
{
    struct Case {
        const char *light;
        float resolution;
        std::size_t samples;
    };
    const Case cases[] = {
        {"linelight", 3.9f, 3},
        {"linelight", 0, 1},
        {"linelight", -5, 1},
        {"linelight", NAN, 1},
        {"planelight", 3.5f, 9},
        {"planelight", 0, 1},
        {"planelight", 1000, 181u * 181u}, // the count of samples must fit the 16-bit counter
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.light << " " << c.resolution);
        t_raylight *light = RiLightSource(c.light, "resolution", &c.resolution, RI_NULL);
        ASSERT_NE(light, nullptr);
        const std::vector<Sample> samples = take_all(light, {0, 5, 5}, 40000);
        EXPECT_EQ(samples.size(), c.samples);
        EXPECT_EQ(shading::LightSample, 0);
    }
}

// The shadow ray between a sample's light vector and its shade may shade a surface lit by an
// area light itself, one ray level deeper; the sample of the outer level must survive, and a
// second shade of the same sample gives the same light and the same flag.
TEST_F(AreaLights, TheSampleSurvivesNestedSamplingAndRepeatedShading)
{
    const float one = 1;
    t_raylight *outer = RiLightSource("linelight", "resolution", &one, RI_NULL);
    t_raylight *inner = RiLightSource("planelight", RI_NULL);
    const point p{0, 10, 0};
    shading::P = p;
    outer->table->lightvector(outer->param, p);
    const point L = shading::L;
    outer->table->shade(outer->param);
    const color first = shading::Cl;

    shading::RayDepth = 1;
    shading::P = {7, 7, 7};
    inner->table->lightvector(inner->param, shading::P);
    inner->table->shade(inner->param);
    shading::RayDepth = 0;
    shading::P = p;

    EXPECT_EQ(outer->table->shade(outer->param), 0);
    const point again_L = shading::L;
    const color again_Cl = shading::Cl;
    EXPECT_EQ(again_L, L);
    EXPECT_EQ(again_Cl, first);
}

} // namespace
