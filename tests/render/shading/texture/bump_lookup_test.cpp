// The bump lookups on raw height maps and bitmaps.
#include "fotrel/texture.h"

#include "map_files.h"

#include <string>

namespace {

using testing_support::expect_near;
using texture_testing::bitmap;
using texture_testing::Bytes;
using texture_testing::raw_map;
using BumpLookup = texture_testing::MapFileTest;

// Runs bump lookups on small height maps written to disk and compares the returned displacement
// with values worked out by hand. With unit, mutually perpendicular tangents, x of a result shows
// only the slope along s and y only the slope along t. The failure cases expect a zero
// displacement plus one recorded message, so the recorder is cleared before each case. The last
// test passes a callback through the parameter list and checks what reaches it.
const point N{0, 0, 1}, dPds{1, 0, 0}, dPdt{0, 1, 0};

std::string with_name(const char *format, const std::string &name)
{
    // The format must contain %s: otherwise find gives npos and replace throws.
    std::string text = format;
    text.replace(text.find("%s"), 2, name);
    return text;
}

TEST_F(BumpLookup, RawHeightDifferencesTowardsTheNextPixel)
{
    // 3 x 2 heights: 0 128 255 / 64 192 255.
    const char *name = write("heights.raw", raw_map(3, 2, {0, 128, 255, 64, 192, 255}));
    struct Case {
        float s, t;
        point expected;
    };
    // Width 3 puts s = 0.25 at pixel position 0.25 * 2 = 0.5, so x is -(128 - 0) * 0.5 / 128 =
    // -0.5.
    const Case cases[] = {
        {0, 0, {0, 0, 0}},                 // on a pixel: no fraction towards the next
        {0.25f, 0, {-0.5f, 0, 0}},         // half way to a pixel 128 higher
        {0.25f, 0.5f, {-0.5f, -0.25f, 0}}, // and half way to the row 64 higher
        {1, 1, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << ", " << c.t);
        expect_near(bump(name, N, dPds, dPdt, c.s, c.t, RI_NULL), c.expected);
    }
    // The form without coordinates takes them from the shading context.
    shading::s = 0.25f;
    shading::t = 0;
    expect_near(bump(name, N, dPds, dPdt, RI_NULL), {-0.5f, 0, 0});
    const RiParam none[] = {{nullptr, nullptr}};
    // Doubling dPds doubles the displacement: the tangent is not normalised.
    expect_near(bumpV(name, N, {2, 0, 0}, dPdt, 0.25f, 0, none), {-1, 0, 0});
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(BumpLookup, AConstantMapIsFlat)
{
    const char *name = write("flat.raw", raw_map(4, 4, Bytes(16, 90)));
    // These land at pixel positions 0.3, 1.5 and 2.7, so the zero comes from equal heights and not
    // from a zero fraction.
    for (float s : {0.1f, 0.5f, 0.9f})
        EXPECT_EQ(bump(name, N, dPds, dPdt, s, s, RI_NULL), point(0, 0, 0));
}

TEST_F(BumpLookup, BitmapHeightsAreTheRedComponent)
{
    // 2 x 2 at 24 bits: the bottom row (stored first) has red 0 and 100, the top row 50 and 0.
    const char *name =
        write("heights.bmp", bitmap(2, 2, 24, {}, {{0, 0, 0, 0, 0, 100, 0, 0}, {9, 9, 50, 0, 0, 0, 0, 0}}));
    // t = 1 is the bottom row; the next row up the file is the top row.
    expect_near(bump(name, N, dPds, dPdt, 0.5f, 1, RI_NULL), {-100 * 0.5f / 128, 0, 0});
    // Half way between the rows at column 0, red goes from 0 to 50; the 9s in blue and green must
    // not count.
    expect_near(bump(name, N, dPds, dPdt, 0, 0.5f, RI_NULL), {0, -50 * 0.5f / 128, 0});
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(BumpLookup, FailuresAreReportedAndFlat)
{
    // Five heights where 3 x 2 needs six.
    Bytes truncated = raw_map(3, 2, {0, 128, 255, 64, 192});
    struct Case {
        const char *name;
        const char *message;
    };
    const Case cases[] = {
        {missing("none.raw"), "ファイル%sが見つかりません"},
        {missing("none.bmp"), "ファイル%sが見つかりません"},
        {write("short.raw", truncated), "ファイル%sの内容に誤りがあります"},
        {write("short.bmp", Bytes{'B', 'M', 0}), "ﾌｧｲﾙ%s内容に誤りがある"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        EXPECT_EQ(bump(c.name, N, dPds, dPdt, 0.5f, 0.5f, RI_NULL), point(0, 0, 0));
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{with_name(c.message, c.name)});
    }
    recorder.clear();
    EXPECT_EQ(bump(missing("none.raw"), N, dPds, dPdt, 1.5f, 0.5f, RI_NULL), point(0, 0, 0));
    EXPECT_TRUE(recorder.texts().empty()); // outside the unit square nothing is read
}

struct BumpCall {
    std::string name;
    const point *N = nullptr;
    float s = -1, t = -1;
};
// The callback has no user-data argument, so it leaves its arguments here for the test.
BumpCall last_bump;
void own_bump(point *result, const char *name, const point *n, const point *, const point *, float s, float t)
{
    last_bump = {name, n, s, t};
    *result = {1, 2, 3};
}

TEST_F(BumpLookup, AFunctionReplacesTheFileLookup)
{
    // The parameter list takes the address of the value, so the function pointer needs a variable
    // of its own.
    BumpFunction mine = own_bump;
    const char *name = missing("not_read.raw");
    EXPECT_EQ(bump(name, N, dPds, dPdt, 0.5f, 0.75f, "function", &mine, RI_NULL), point(1, 2, 3));
    EXPECT_EQ(last_bump.name, name);
    // Compares addresses: the callback gets the caller's own normal, not a copy.
    EXPECT_EQ(last_bump.N, &N);
    EXPECT_EQ(last_bump.s, 0.5f);
    EXPECT_EQ(last_bump.t, 0.75f);
    EXPECT_TRUE(recorder.texts().empty());
}

} // namespace
