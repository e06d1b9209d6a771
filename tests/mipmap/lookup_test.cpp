// Colour lookups: bilinear values between texel centres, the wrap codes along s and t, the
// channel codes, the base colour under transparent texels, and the levels that depth reads.
#include "map_fixture.h"

#include <limits>
#include <numeric>

namespace maptest {
namespace {

using MapLookup = MapFixture;

// A picture whose red, green and blue are all `values` (row by row).
Picture grey_picture(int w, int h, const std::vector<int> &values)
{
    // The loop runs over the list, not over the picture, so the list must not be longer than
    // `p.texels`. Entries have to lie in 0..255, because the cast to a byte drops higher bits.
    Picture p(w, h);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto v = std::uint8_t(values[i]);
        p.texels[i] = {v, v, v};
    }
    return p;
}

// Scales the 0..1 result back to byte units, so the expectations can be written as texel values. A
// null base colour is passed.
float red_at(Map *map, float s, float t) { return map->MapLookup(s, t, nullptr).r * 255; }

TEST_F(MapLookup, BilinearBetweenTexelCentres)
{
    Map *map = open("quad.hgt", raw_file(grey_picture(2, 2, {0, 100, 200, 40}), true));
    ASSERT_NE(map, nullptr) << error();
    map->MapSetMode(MapColor, MapClamp, MapClamp);
    // texel centres are at 0.25 and 0.75; (0.3, 0.6) of the way between them
    EXPECT_NEAR(red_at(map, 0.25f, 0.25f), 0, 1e-3);
    EXPECT_NEAR(red_at(map, 0.75f, 0.75f), 40, 1e-3);
    // Worked through: the top row gives 0 + 0.3 * 100 = 30, the bottom row 200 - 0.3 * 160 = 152,
    // and 0.4 * 30 + 0.6 * 152 = 103.2. Swapping s and t would give another number.
    EXPECT_NEAR(red_at(map, 0.25f + 0.5f * 0.3f, 0.25f + 0.5f * 0.6f), 103.2, 1e-3);
    EXPECT_NEAR(red_at(map, 0.5f, 0.25f), 50, 1e-3);
}

// One wrap case: the code, the coordinate, and the red value read on a 4-texel row
// 0, 80, 160, 240 (texel centres 0.125, 0.375, 0.625, 0.875); -1 for black.
struct WrapCase {
    // Holds plain numbers as well as the named codes: the table also tries 7 and -1, which are
    // expected to wrap like MapPeriodic.
    short code;
    float at;
    float red;
};

TEST_F(MapLookup, WrapCodesAlongSAndT)
{
    const std::vector<int> row = {0, 80, 160, 240};
    Map *along_s = open("row.hgt", raw_file(grey_picture(4, 1, row), true));
    Map *along_t = open("column.hgt", raw_file(grey_picture(1, 4, row), true));
    ASSERT_TRUE(along_s && along_t) << error();
    // Periodic at 0.0 lies halfway between the last texel, 240, and the first, 0, hence 120. Clamp
    // holds the edge texel there. MapBlack still reads the full edge texel at exactly 0 and 1 and
    // turns black just outside. For code 7 at 1.25, the value 40 rules out clamping (240) and
    // black (0).
    const WrapCase cases[] = {
        {MapPeriodic, 0.125f, 0},  {MapPeriodic, 1.125f, 0},  {MapPeriodic, -0.875f, 0}, {MapPeriodic, 0.25f, 40},
        {MapPeriodic, 1.25f, 40},  {MapPeriodic, -0.75f, 40}, {MapPeriodic, 0.0f, 120},  {MapPeriodic, 1.0f, 120},
        {MapPeriodic, -3.0f, 120}, {MapClamp, 0.0f, 0},       {MapClamp, -0.5f, 0},      {MapClamp, 0.25f, 40},
        {MapClamp, 1.0f, 240},     {MapClamp, 1.5f, 240},     {MapBlack, 0.0f, 0},       {MapBlack, 0.25f, 40},
        {MapBlack, 1.0f, 240},     {MapBlack, -0.01f, -1},    {MapBlack, 1.01f, -1},     {7, 1.25f, 40},
        {-1, 0.0f, 120},
    };
    for (const WrapCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " at " << c.at);
        // The axis not under test gets MapBlack and the coordinate 0.5, the centre of its single
        // texel, so it adds nothing to the result. If the two codes were mixed up, the periodic
        // and clamped cases outside 0..1 would read black.
        along_s->MapSetMode(MapColor, c.code, MapBlack);
        along_t->MapSetMode(MapColor, MapBlack, c.code);
        const color s_got = along_s->MapLookup(c.at, 0.5f, nullptr);
        const color t_got = along_t->MapLookup(0.5f, c.at, nullptr);
        const float want = c.red < 0 ? 0 : c.red / 255;
        expect_near(s_got, {want, want, want}, 1e-4f);
        expect_near(t_got, {want, want, want}, 1e-4f);
    }
}

TEST_F(MapLookup, CoordinatesThatAreNotNumbersReadBlack)
{
    // A white texel, so that black can come only from the handling of the coordinate. MapBlack is
    // left out of the loop below because it would turn the large finite coordinates black too.
    Map *map = open("white.hgt", raw_file(grey_picture(1, 1, {255}), true));
    ASSERT_NE(map, nullptr) << error();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (short wrap : {MapPeriodic, MapClamp}) {
        map->MapSetMode(MapColor, wrap, wrap);
        EXPECT_EQ(map->MapLookup(nan, 0.5f, nullptr), (color{}));
        EXPECT_EQ(map->MapLookup(0.5f, -inf, nullptr), (color{}));
        // Finite coordinates far beyond the range of an int must still wrap or clamp onto the
        // texel, unlike NaN and infinity.
        expect_near(map->MapLookup(1e30f, -1e30f, nullptr), {1, 1, 1});
    }
}

TEST_F(MapLookup, ChannelCodes)
{
    // Three different channels that divide evenly: 51, 153 and 102 over 255 are 0.2, 0.6 and 0.4.
    // A single-channel code repeats its value in all three results, and the codes 9 and -2 expect
    // the same 0.6 as MapLargest.
    Picture p(1, 1, Texel{51, 153, 102});
    Map *map = open("one.png", png_file(p));
    ASSERT_NE(map, nullptr) << error();
    const struct {
        short channel;
        color want;
    } cases[] = {
        {MapColor, {0.2f, 0.6f, 0.4f}}, {MapRed, {0.2f, 0.2f, 0.2f}},     {MapGreen, {0.6f, 0.6f, 0.6f}},
        {MapBlue, {0.4f, 0.4f, 0.4f}},  {MapLargest, {0.6f, 0.6f, 0.6f}}, {9, {0.6f, 0.6f, 0.6f}},
        {-2, {0.6f, 0.6f, 0.6f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel);
        map->MapSetMode(c.channel, MapClamp, MapClamp);
        expect_near(map->MapLookup(0.5f, 0.5f, nullptr), c.want);
    }
}

TEST_F(MapLookup, BaseColourShowsThroughTransparency)
{
    Map *half = open("half.png", png_file(Picture(1, 1, Texel{255, 0, 0, 128}), PngKind::rgba));
    Map *opaque = open("opaque.png", png_file(Picture(1, 1, Texel{255, 0, 0})));
    ASSERT_TRUE(half && opaque) << error();
    const color blue{0, 0, 1};
    // Coverage of the half-transparent texel, about 0.502. Red keeps that share and the blue base
    // fills the remaining 0.498; with a null base the rest stays black.
    const float a = 128.0f / 255;
    expect_near(half->MapLookup(0.5f, 0.5f, &blue), {a, 0, 1 - a});
    expect_near(half->MapLookup(0.5f, 0.5f, nullptr), {a, 0, 0});
    expect_near(opaque->MapLookup(0.5f, 0.5f, &blue), {1, 0, 0});
}

TEST_F(MapLookup, DepthChoosesAndBlendsLevels)
{
    // 4 x 4 texels 16 (x + 4y); level 1 is 40, 72 / 168, 200; level 2 is 120
    std::vector<int> values(16);
    for (int i = 0; i < 16; ++i)
        values[std::size_t(i)] = 16 * i;
    const Bytes file = raw_file(grey_picture(4, 4, values), true);
    // Whole depths read one level, fractions blend two: depth 0.25 at the corner is 0.75 * 0 +
    // 0.25 * 40 = 10, and depth 1.5 is halfway between 40 and 120, so 80. Depth 50 stops at the
    // last level, while -3 and NaN fall back to level 0.
    const struct {
        float depth, s, t, red;
    } cases[] = {
        {0, 0.125f, 0.125f, 0},      {0, 0.875f, 0.875f, 240},
        {1, 0.25f, 0.25f, 40},       {1, 0.75f, 0.25f, 72},
        {1, 0.25f, 0.75f, 168},      {1, 0.5f, 0.5f, 120},
        {0.25f, 0.125f, 0.125f, 10}, {1.5f, 0.25f, 0.25f, 80},
        {2, 0.1f, 0.9f, 120},        {50, 0.3f, 0.3f, 120},
        {-3, 0.125f, 0.125f, 0},     {std::numeric_limits<float>::quiet_NaN(), 0.125f, 0.125f, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " at " << c.s << "," << c.t);
        // Depth is fixed when a map is opened, so every case needs a map of its own.
        Map *map = open("levels.hgt", file, c.depth);
        ASSERT_NE(map, nullptr) << error();
        EXPECT_EQ(map->MapLevels(), 3);
        map->MapSetMode(MapColor, MapClamp, MapClamp);
        EXPECT_NEAR(red_at(map, c.s, c.t), c.red, 1e-3);
    }
}

TEST_F(MapLookup, LevelsHalveDownToOneTexelAndKeepTheMean)
{
    // The level count follows the longer side, halved and rounded down until it is 1: 20, 10, 5,
    // 2, 1 makes five levels for 7 x 20. The odd sizes check that no row or column is lost from
    // the mean when a side does not halve evenly.
    const struct {
        int w, h, levels;
    } sizes[] = {{1, 1, 1}, {2, 1, 2}, {5, 3, 3}, {16, 4, 5}, {7, 20, 5}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h);
        std::vector<int> values(std::size_t(size.w * size.h));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = int((i * 97 + 13) % 256);
        const double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
        // Depth 99 lies past the last level, so the lookup reads the single texel at the top of
        // the pyramid, whatever the coordinates. That texel should be the mean of the whole
        // picture.
        Map *map = open("mean.hgt", raw_file(grey_picture(size.w, size.h, values), true), 99);
        ASSERT_NE(map, nullptr) << error();
        EXPECT_EQ(map->MapLevels(), size.levels);
        map->MapSetMode(MapColor, MapPeriodic, MapPeriodic);
        // rounding to 8 bits at each level loses at most half a step per level
        EXPECT_NEAR(red_at(map, 0.37f, 0.81f), mean, 0.5 * size.levels);
    }
}

} // namespace
} // namespace maptest
