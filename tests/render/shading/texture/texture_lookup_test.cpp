// The colour lookups texture and environment on raw maps and bitmaps the tests write.
#include "fotrel/texture.h"

#include "map_files.h"

#include <cmath>
#include <string>

namespace {

using texture_testing::bitmap;
using texture_testing::Bytes;
using texture_testing::raw_map;
using TextureLookup = texture_testing::MapFileTest;

std::string with_name(const char *format, const std::string &name)
{
    std::string text = format;
    text.replace(text.find("%s"), 2, name);
    return text;
}

color bytes(int r, int g, int b) { return color(float(r), float(g), float(b)) * (1.0f / 255); }

void expect_colour(const color &actual, const color &expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
}

// A 4 x 4 raw map whose pixel (x, y) is (10 x, 10 y, 1).
Bytes grid_map()
{
    Bytes pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.insert(pixels.end(), {static_cast<unsigned char>(10 * x), static_cast<unsigned char>(10 * y), 1});
    return raw_map(4, 4, pixels);
}

TEST_F(TextureLookup, RawMapPixelsByTruncation)
{
    const char *name = write("grid.raw", grid_map());
    struct Case {
        float s, t;
        int x, y;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 1, 3, 3}, {0.5f, 0.2f, 1, 0}, {0.99f, 0.67f, 2, 2}, {1, 0, 3, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << ", " << c.t);
        expect_colour(texture(name, c.s, c.t, RI_NULL), bytes(10 * c.x, 10 * c.y, 1));
    }
    shading::s = 1; // the first form reads the shading context's s, t
    shading::t = 0;
    expect_colour(texture(name, RI_NULL), bytes(30, 0, 1));
    const RiParam none[] = {{nullptr, nullptr}};
    expect_colour(textureV(name, 0, 1, none), bytes(0, 30, 1));
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(TextureLookup, OutsideTheUnitSquareIsBlackWithoutOpeningTheFile)
{
    const char *name = missing("absent.raw");
    const float outside[][2] = {{1.01f, 0}, {0, -0.01f}, {NAN, 0.5f}, {0.5f, INFINITY}};
    for (const auto &st : outside)
        EXPECT_EQ(texture(name, st[0], st[1], RI_NULL), color(0, 0, 0));
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(TextureLookup, BitmapsOfEveryDepth)
{
    // 24 bits, 3 x 2: stored bottom row first, rows padded to 12 bytes.
    const char *deep = write("deep.bmp", bitmap(3, 2, 24, {},
                                                {{3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0},             // bottom
                                                 {30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0}})); // top
    expect_colour(texture(deep, 0, 0, RI_NULL), bytes(10, 20, 30)); // t = 0 is the top row
    expect_colour(texture(deep, 0.5f, 0, RI_NULL), bytes(40, 50, 60));
    expect_colour(texture(deep, 1, 1, RI_NULL), bytes(7, 8, 9));

    // 8 bits through a table of three colours.
    const Bytes three = {0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 0}; // red 1, green 2, blue 3
    const char *indexed = write("indexed.bmp", bitmap(2, 1, 8, three, {{2, 0, 0, 0}}, 3));
    expect_colour(texture(indexed, 0, 0, RI_NULL), bytes(0, 0, 3));
    expect_colour(texture(indexed, 1, 0, RI_NULL), bytes(1, 0, 0));

    // 4 bits: the high nibble for even columns; sixteen table entries when none are counted.
    Bytes sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.insert(sixteen.end(), {0, 0, static_cast<unsigned char>(i), 0});
    const char *nibbles = write("nibbles.bmp", bitmap(3, 1, 4, sixteen, {{0x5A, 0xC0, 0, 0}}));
    expect_colour(texture(nibbles, 0, 0, RI_NULL), bytes(5, 0, 0));
    expect_colour(texture(nibbles, 0.5f, 0, RI_NULL), bytes(10, 0, 0));
    expect_colour(texture(nibbles, 1, 0, RI_NULL), bytes(12, 0, 0));

    // 1 bit: column 0 is the highest bit of the first byte, column 8 that of the second.
    const Bytes two = {0, 0, 0, 0, 255, 255, 255, 0};
    const char *bits = write("bits.bmp", bitmap(9, 1, 1, two, {{0x81, 0x80, 0, 0}}));
    const float s_of[] = {0, 1 / 8.0f, 2 / 8.0f, 7 / 8.0f, 1};
    const int white[] = {1, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i)
        expect_colour(texture(bits, s_of[i], 0, RI_NULL), white[i] ? color(1, 1, 1) : color(0, 0, 0));

    // A negative height stores the top row first.
    Bytes top_down = bitmap(1, 2, 24, {}, {{1, 1, 1, 0}, {2, 2, 2, 0}});
    texture_testing::put32(top_down, 22, -2);
    expect_colour(texture(write("top_down.bmp", top_down), 0, 0, RI_NULL), bytes(1, 1, 1));
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(TextureLookup, OnlyABmpExtensionMakesABitmap)
{
    const Bytes raw = raw_map(1, 1, {7, 8, 9});
    expect_colour(texture(write("map.bmp.raw", raw), 0, 0, RI_NULL), bytes(7, 8, 9));
    expect_colour(texture(write("map_without_extension", raw), 0, 0, RI_NULL), bytes(7, 8, 9));
    const Bytes picture = bitmap(1, 1, 24, {}, {{9, 8, 7, 0}});
    expect_colour(texture(write("upper.BMP", picture), 0, 0, RI_NULL), bytes(7, 8, 9));
    expect_colour(texture(write("mixed.bMp", picture), 0, 0, RI_NULL), bytes(7, 8, 9));
    // A raw map under a bitmap's name is not a bitmap.
    const char *pretender = write("raw.bmp", raw);
    EXPECT_EQ(texture(pretender, 0, 0, RI_NULL), color(0, 0, 0));
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{with_name("ﾌｧｲﾙ%s内容に誤りがある", pretender)});
}

TEST_F(TextureLookup, MissingMapsAreReportedAndBlack)
{
    for (const char *name : {missing("none.raw"), missing("none.bmp")}) {
        recorder.clear();
        EXPECT_EQ(texture(name, 0.5f, 0.5f, RI_NULL), color(0, 0, 0));
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{with_name("指定したファイル%sが見つかりません", name)});
        EXPECT_EQ(RiStatus(), -1);
    }
}

TEST_F(TextureLookup, MalformedRawMapsAreReportedAndBlack)
{
    Bytes truncated = grid_map();
    truncated.pop_back();
    Bytes negative = grid_map();
    texture_testing::put16(negative, 0, -4);
    Bytes zero = grid_map();
    texture_testing::put16(zero, 2, 0);
    const Bytes cases[] = {truncated, negative, zero, {4, 0, 4}, {}};
    int i = 0;
    for (const Bytes &contents : cases) {
        SCOPED_TRACE(i);
        recorder.clear();
        const char *name = write("bad" + std::to_string(i++) + ".raw", contents);
        EXPECT_EQ(texture(name, 0, 0, RI_NULL), color(0, 0, 0));
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{with_name("ファイル%sの内容に誤りがある", name)});
    }
}

TEST_F(TextureLookup, MalformedBitmapsAreReportedAndBlack)
{
    const Bytes good = bitmap(2, 2, 24, {}, {{1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}});
    auto changed = [&](std::size_t at, std::int64_t value, bool wide = true) {
        Bytes b = good;
        wide ? texture_testing::put32(b, at, value) : texture_testing::put16(b, at, static_cast<int>(value));
        return b;
    };
    Bytes wrong_type = good;
    wrong_type[1] = 'X';
    Bytes short_rows = good;
    short_rows.resize(good.size() - 1);
    Bytes indexed = bitmap(2, 1, 8, {0, 0, 0, 0}, {{0, 5, 0, 0}}, 1); // index 5 of a table of one
    const Bytes cases[] = {
        wrong_type,
        short_rows,
        Bytes(good.begin(), good.begin() + 20), // the headers end early
        changed(28, 16, false),                 // 16 bits per pixel
        changed(30, 1),                         // compressed
        changed(18, 0),                         // no width
        changed(18, -2),
        changed(22, 0),                              // no height
        changed(18, 0x7FFFFFFF),                     // rows far beyond the file
        changed(14, 39),                             // information header too small
        changed(14, 0x7FFFFFF0),                     // information header beyond the file
        bitmap(2, 1, 8, {}, {{0, 0, 0, 0}}, 100000), // colour table beyond the file
        indexed,
    };
    int i = 0;
    for (const Bytes &contents : cases) {
        SCOPED_TRACE(i);
        recorder.clear();
        const char *name = write("bad" + std::to_string(i++) + ".bmp", contents);
        EXPECT_EQ(texture(name, 1, 0, RI_NULL), color(0, 0, 0));
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{with_name("ﾌｧｲﾙ%s内容に誤りがある", name)});
    }
}

TEST_F(TextureLookup, ErrorsGoThroughTheInstalledHandler)
{
    static std::string reported;
    RiErrorHandler([](int code, int severity, const char *message) {
        reported = std::to_string(code) + " " + std::to_string(severity) + " " + message;
        return 0;
    });
    const char *name = missing("gone.raw");
    EXPECT_EQ(texture(name, 0, 0, RI_NULL), color(0, 0, 0));
    EXPECT_EQ(reported, "0 0 " + with_name("指定したファイル%sが見つかりません", name));
    EXPECT_TRUE(recorder.texts().empty());
}

// A lookup routine of the caller's own: records its arguments.
struct Call {
    std::string name;
    float s = -1, t = -1;
};
Call last_call;
void own_lookup(color *result, const char *name, float s, float t)
{
    last_call = {name, s, t};
    *result = {0.25f, 0.5f, 0.75f};
}

TEST_F(TextureLookup, AFunctionReplacesTheFileLookup)
{
    TextureFunction mine = own_lookup;
    const float variance = 2;
    const char *name = missing("not_read.raw");
    last_call = {};
    EXPECT_EQ(texture(name, 0.5f, 0.25f, "variance", &variance, "function", &mine, "other", &variance, RI_NULL),
              color(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(last_call.name, name);
    EXPECT_EQ(last_call.s, 0.5f);
    EXPECT_EQ(last_call.t, 0.25f);
    // Only for that call; and never outside the unit square.
    last_call = {};
    EXPECT_EQ(texture(name, 2, 0, "function", &mine, RI_NULL), color(0, 0, 0));
    EXPECT_EQ(last_call.s, -1);
    EXPECT_TRUE(recorder.texts().empty());
    texture(name, 0, 0, RI_NULL);
    EXPECT_EQ(recorder.texts().size(), 1u); // the file is read again: not found
}

TEST_F(TextureLookup, ANullOptionValueIsReportedAndTheLookupStillRuns)
{
    TextureFunction mine = own_lookup;
    const char *name = write("grid.raw", grid_map());
    // The list ends at the null value: the function after it is not taken.
    const RiParam params[] = {{"swidth", nullptr}, {"function", &mine}, {nullptr, nullptr}};
    expect_colour(textureV(name, 1, 1, params), bytes(30, 30, 1));
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"マッピンッグ指定に誤りがある"});
}

TEST_F(TextureLookup, EnvironmentDirections)
{
    TextureFunction mine = own_lookup;
    struct Case {
        point D;
        float s, t;
    };
    const Case cases[] = {
        {{0, 0, -1}, 0.5f, 0},    // the pole: phi = 0
        {{0, 0, -7}, 0.5f, 0},    // D need not be a unit vector
        {{0, 1, 0}, 0.25f, 0.5f}, // on the equator, a quarter turn from the x axis
        {{0, -1, 0}, 0.75f, 0.5f}, {{-1, 0, 0}, 0.5f, 0.5f},
        {{1, 0, 0}, 1, 0.5f}, // towards +x: theta 0 with y not positive gives 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.D.x << " " << c.D.y << " " << c.D.z);
        last_call = {};
        environment("sky.raw", c.D, "function", &mine, RI_NULL);
        EXPECT_NEAR(last_call.s, c.s, 1e-5f);
        EXPECT_NEAR(last_call.t, c.t, 1e-5f);
    }
    const char *name = write("sky.raw", grid_map());
    expect_colour(environment(name, {0, 0, 1}, RI_NULL), bytes(20, 30, 1)); // t = 1, s = 0.75
    const RiParam none[] = {{nullptr, nullptr}};
    expect_colour(environmentV(name, {0, 0, -1}, none), bytes(10, 0, 1));
}

} // namespace
