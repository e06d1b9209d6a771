// Bumps (minus the surface gradient of the map's heights) and directions (latitude-longitude).
#include "map_fixture.h"

#include <limits>

namespace maptest {
namespace {

using MapBump = MapFixture;
using MapDirection = MapFixture;

// 16 x 16 texels whose chosen components rise 16 per texel along x (or y): heights
// h = 256 s / 255 between the edge texels, so dh/ds = 256 / 255.
constexpr float slope = 256.0f / 255.0f;
// Components that are not chosen stay 0, so a test can tell which channel the heights were read
// from.
Picture ramp(bool along_y, bool red, bool green, bool blue)
{
    Picture p(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Texel i has its centre at s = (i + 0.5) / 16, and 256 s is 16 i + 8. The values run
            // from 8 to 248 and so fit a byte.
            const auto v = std::uint8_t(16 * (along_y ? y : x) + 8);
            p.at(x, y) = {red ? v : std::uint8_t(0), green ? v : std::uint8_t(0), blue ? v : std::uint8_t(0)};
        }
    return p;
}

void expect_near(const point &got, const point &want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The surface gradient g is the vector in the tangent plane with g . dPdu = dh/ds and g . dPdv =
// dh/dt, and the map returns -g. For the skewed case g . (1, 0, 0) = slope and g . (1, 1, 0) = 0
// give g = (slope, -slope, 0), hence the wanted (-slope, slope, 0). Doubling dPdu halves g.
TEST_F(MapBump, MinusSurfaceGradientForTheCallersTangents)
{
    Map *along_s = open("s.png", png_file(ramp(false, true, true, true)));
    Map *along_t = open("t.png", png_file(ramp(true, true, true, true)));
    // On a level with half the texels, each step in height is twice as large but spans twice the
    // distance, so the slope should not change.
    Map *coarse = open("s.png", png_file(ramp(false, true, true, true)), 1);
    ASSERT_TRUE(along_s && along_t && coarse) << error();
    const point x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, minus_z{0, 0, -1};
    const struct {
        const char *label;
        Map *map;
        // A pointer, because having no normal at all is one of the cases.
        const point *n;
        point dpdu, dpdv, want;
    } cases[] = {
        {"unit tangents", along_s, &z, x, y, {-slope, 0, 0}},
        {"normal flipped", along_s, &minus_z, x, y, {-slope, 0, 0}},
        {"no normal", along_s, nullptr, x, y, {-slope, 0, 0}},
        {"longer dPdu", along_s, &z, {2, 0, 0}, y, {-slope / 2, 0, 0}},
        {"turned tangents", along_s, &z, y, {-1, 0, 0}, {0, -slope, 0}},
        {"skewed dPdv", along_s, &z, x, {1, 1, 0}, {-slope, slope, 0}},
        {"rising along t", along_t, &z, x, y, {0, -slope, 0}},
        {"coarser level, same slope", coarse, &z, x, y, {-slope, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Several cases share a map, so the mode is set afresh each time. The ramps carry equal
        // values in all three channels, so red serves for each of them.
        c.map->MapSetMode(MapRed, MapClamp, MapClamp);
        expect_near(c.map->MapBump(0.5f, 0.5f, c.n, &c.dpdu, &c.dpdv), c.want);
    }
}

TEST_F(MapBump, ChannelGivesTheHeights)
{
    Map *map = open("green.png", png_file(ramp(false, false, true, false)));
    ASSERT_NE(map, nullptr) << error();
    const point n{0, 0, 1}, a{1, 0, 0}, b{0, 1, 0};
    const struct {
        short channel;
        float dh;
    } cases[] = {{MapRed, 0}, {MapGreen, slope}, {MapBlue, 0}, {MapLargest, slope}, {MapColor, slope / 3}};
    // Only green rises. The largest component therefore follows green, while the colour mode
    // averages the three and gets a third of the slope.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel);
        map->MapSetMode(c.channel, MapClamp, MapClamp);
        expect_near(map->MapBump(0.5f, 0.5f, &n, &a, &b), {-c.dh, 0, 0});
    }
}

TEST_F(MapBump, ZeroWhereThereIsNothingToBend)
{
    Map *flat = open("flat.hgt", raw_file(Picture(8, 8, Texel{90, 90, 90}), true));
    Map *map = open("ramp.png", png_file(ramp(false, true, true, true)));
    ASSERT_TRUE(flat && map) << error();
    const point n{0, 0, 1}, a{1, 0, 0}, b{0, 1, 0}, parallel{3, 0, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    flat->MapSetMode(MapRed, MapPeriodic, MapPeriodic);
    EXPECT_EQ(flat->MapBump(0.3f, 0.7f, &n, &a, &b), (point{}));
    // With the black wrap mode, -0.1 and 1.1 fall outside the map, where there is no height to
    // differ. The lookup at the centre must still be non-zero, which shows that the zeros come
    // from the position and not from the mode.
    map->MapSetMode(MapRed, MapBlack, MapBlack);
    EXPECT_EQ(map->MapBump(-0.1f, 0.5f, &n, &a, &b), (point{}));
    EXPECT_EQ(map->MapBump(0.5f, 1.1f, &n, &a, &b), (point{}));
    EXPECT_NE(map->MapBump(0.5f, 0.5f, &n, &a, &b), (point{}));
    // Parallel tangents span no plane, so no gradient can be solved for, even with a normal given.
    EXPECT_EQ(map->MapBump(0.5f, 0.5f, &n, &a, &parallel), (point{}));
    EXPECT_EQ(map->MapBump(0.5f, 0.5f, &n, nullptr, &b), (point{}));
    EXPECT_EQ(map->MapBump(nan, 0.5f, &n, &a, &b), (point{}));
    const point bad{nan, 0, 0};
    EXPECT_EQ(map->MapBump(0.5f, 0.5f, &n, &bad, &b), (point{}));
}

TEST_F(MapDirection, LatitudeLongitude)
{
    Map *map = open("sky.hgt", raw_file(Picture(4, 2), true));
    ASSERT_NE(map, nullptr) << error();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // v is the angle from -z divided by pi, and u is the angle of (x, y) from +x as a fraction of
    // a full turn. For (1, 1, -1.414) the length is 2, so the angle from -z is 45 degrees and v =
    // 0.25; u is 45 / 360 = 0.125. At the poles u has no angle to follow and is 0.5; zero and NaN
    // directions give the centre.
    const struct {
        point d;
        float u, v;
    } cases[] = {
        {{0, 0, -1}, 0.5f, 0},     {{0, 0, -7}, 0.5f, 0},
        {{0, 0, 1}, 0.5f, 1},      {{1, 0, 0}, 0, 0.5f},
        {{0, 1, 0}, 0.25f, 0.5f},  {{-1, 0, 0}, 0.5f, 0.5f},
        {{0, -1, 0}, 0.75f, 0.5f}, {{1, 1, -1.41421356f}, 0.125f, 0.25f},
        {{0, 0, 0}, 0.5f, 0.5f},   {{nan, 0, 1}, 0.5f, 0.5f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d.x << "," << c.d.y << "," << c.d.z);
        // No direction maps to -1, so an output left unwritten fails the comparison.
        float u = -1, v = -1;
        map->MapDirection(&c.d, &u, &v);
        EXPECT_NEAR(u, c.u, 1e-5);
        EXPECT_NEAR(v, c.v, 1e-5);
    }
    float u = -1, v = -1;
    map->MapDirection(nullptr, &u, &v);
    EXPECT_EQ(u, 0.5f);
    map->MapDirection(&cases[0].d, nullptr, nullptr); // writes nothing, and does not fail
}

} // namespace
} // namespace maptest
