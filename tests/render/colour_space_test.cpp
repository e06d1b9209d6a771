// Colour conversion between rgb, hsv, xyz, xyY and YIQ.
#include "fotrel/transform.h"
#include "support/render_fixture.h"

#include <cmath>
#include <random>
#include <string>

namespace {

using ColourSpaceTest = testing_support::RenderTest;

void expect_colour(const color &got, const color &want, float tolerance, const std::string &what)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST_F(ColourSpaceTest, KnownColoursConvertAsDefined)
{
    const struct {
        const char *from, *to;
        // Hue is in degrees. For (0.2, 0.4, 0.8) blue is largest, so hue is 240 + 60 * (0.2 - 0.4)
        // / 0.6 = 220, saturation 0.6 / 0.8 = 0.75 and value 0.8. Grey has no spread between its
        // components, so hue and saturation are 0. From xyY, a y of 0 would divide by zero on the
        // way to X, and black is expected instead.
        color in, out;
    } cases[] = {
        {"rgb", "hsv", {1, 0, 0}, {0, 1, 1}},
        {"rgb", "hsv", {0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {"rgb", "hsv", {0, 0, 0}, {0, 0, 0}},
        {"rgb", "hsv", {0.2f, 0.4f, 0.8f}, {220, 0.75f, 0.8f}},
        {"rgb", "hsv", {1, 0, 0.5f}, {330, 1, 1}},
        {"hsv", "rgb", {120, 1, 1}, {0, 1, 0}},
        {"hsv", "rgb", {360, 1, 1}, {1, 0, 0}},
        {"hsv", "rgb", {300, 0.5f, 0.8f}, {0.8f, 0.4f, 0.8f}},
        {"hsv", "rgb", {-60, 1, 1}, {1, 0, 1}}, // an angle below 0 turns round
        {"rgb", "YIQ", {1, 1, 1}, {1, 0, 0}},
        {"rgb", "YIQ", {1, 0, 0}, {0.299f, 0.596f, 0.211f}},
        {"rgb", "xyz", {1, 0, 0}, {0.478f, 0.263f, 0.020f}},
        {"rgb", "xyz", {0, 1, 1}, {0, 0.736f, 0.748f}},
        {"rgb", "xyY", {0, 1, 0}, {0, 0.655f / 0.495f, 0.655f}},
        {"rgb", "xyY", {0, 0, 0}, {0, 0, 0}}, // black: no chromaticity, no division by zero
        {"xyY", "rgb", {0.3f, 0, 0.5f}, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        color in = c.in;
        expect_colour(transform(c.from, c.to, in), c.out, 2e-5f, std::string(c.from) + " -> " + c.to);
    }
}

// Every space converts to RGB with the exact inverse of its map from RGB, and a conversion
// between two other spaces goes through RGB.
TEST_F(ColourSpaceTest, ConversionsRoundTripThroughRgb)
{
    // A fixed seed gives the same 200 colours on each run, so a failure can be repeated.
    std::mt19937 random(5);
    // Starts above 0 to stay clear of black, which has no chromaticity in xyY.
    std::uniform_real_distribution<float> unit(0.05f, 1);
    for (int k = 0; k < 200; ++k) {
        color c{unit(random), unit(random), unit(random)};
        for (const char *space : {"hsv", "xyz", "xyY", "YIQ"}) {
            color there = transform("rgb", space, c);
            expect_colour(transform(space, "rgb", there), c, 2e-5f, std::string("rgb -> ") + space + " -> rgb");
        }
        c.r *= 360; // a hue
        color rgb = transform("hsv", "rgb", c);
        // Both sides should take the same two steps, so the tolerance is tighter than for a round
        // trip, where the inverse adds rounding.
        expect_colour(transform("hsv", "YIQ", c), transform("rgb", "YIQ", rgb), 1e-6f, "hsv -> YIQ");
        // c keeps its scaled r here, up to 360; it need not be a real colour, as only the
        // agreement of the two routes is checked.
        rgb = transform("xyz", "rgb", c);
        expect_colour(transform("xyz", "hsv", c), transform("rgb", "hsv", rgb), 1e-6f, "xyz -> hsv");
    }
}

TEST_F(ColourSpaceTest, AnUnsupportedPairIsReportedAndGivesBlack)
{
    const struct {
        const char *from, *to, *message;
    } cases[] = {
        {"rgb", "rgb", "rgbからrgbへの変換はサポートしていません"},
        {"rgb", "cmy", "rgbからcmyへの変換はサポートしていません"},
        {"HSV", "rgb", "HSVからrgbへの変換はサポートしていません"}, // names are compared exactly
        {"hsv", "lab", "rgbからlabへの変換はサポートしていません"}, // the second step names rgb
    };
    for (const auto &c : cases) {
        // Cleared so that the count below covers this case's message alone.
        recorder.clear();
        color in{0.3f, 0.6f, 0.9f};
        expect_colour(transform(c.from, c.to, in), {0, 0, 0}, 0, c.message);
        // One message even for hsv to lab, where the step to rgb succeeds and only the second
        // fails.
        ASSERT_EQ(recorder.texts().size(), 1u) << c.message;
        EXPECT_NE(recorder.texts()[0].find(c.message), std::string::npos) << recorder.texts()[0];
    }
}

} // namespace
