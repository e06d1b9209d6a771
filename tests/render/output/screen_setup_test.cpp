/*
 * Checks how options set through Ri calls become the screen window, raster size and pixel step
 * that fotrel::setup_screen() leaves in the render context. Options and record_display() may come
 * in either order, but both precede setup_screen(), and screen() reads the result afterwards. The
 * last two tests need no screen: they check filter weights, quantize records and the camera
 * transform directly. Reported errors are read back from the fixture's recorder.
 */
#include "fotrel/options.h"
#include "render/core/render_context.h"
#include "render/output/screen_setup.h"
#include "support/recording_display.h"
#include "support/render_fixture.h"

#include <functional>

namespace {

using ScreenTest = testing_support::RenderTest;

// Parameter lists take the address of a value, so this has to be an object. The tangent of half
// the angle, 22.5 degrees, is 0.41421356, the factor in the narrow case below.
const float narrow_fov = 45;

const fotrel::ScreenSetup &screen() { return fotrel::render_context().screen; }

TEST_F(ScreenTest, ScreenOfEachSetting)
{
    struct Case {
        const char *name;
        const char *mode;
        std::function<void()> options;
        float left, right, bottom, top;
        int columns, lines, step_x;
    };
    const float a = 4.0f / 3;
    // The shorter side of the frame spans -1 to 1 and the longer one grows with the aspect: 100 by
    // 200 gives -2 to 2 vertically. Crop fractions run from the top, so 0.75 lands at 1 - 2 * 0.75
    // = -0.5 and leaves 480 / 4 = 120 lines.
    const Case cases[] = {
        {"defaults", nullptr, [] {}, -a, a, -1, 1, 640, 480, 4},
        {"a square frame", nullptr, [] { RiFormat(200, 200, 1); }, -1, 1, -1, 1, 200, 200, 4},
        {"a tall frame", nullptr, [] { RiFormat(100, 200, 1); }, -1, 1, -2, 2, 100, 200, 4},
        {"orthographic frame", nullptr, [] { FrameCamera(0, 2, 2); }, -1, 1, -1, 1, 640, 480, 4},
        {"crop to the left half, given reversed", nullptr, [] { RiCropWindow(0.5f, 0, 0, 1); }, -a, 0, -1, 1, 320, 480,
         4},
        {"crop to the bottom quarter", nullptr, [] { RiCropWindow(0, 1, 0.75f, 1); }, -a, a, -1, -0.5f, 640, 120, 4},
        {"narrow field of view", nullptr, [] { RiProjection("perspective", "fov", &narrow_fov, RI_NULL); },
         -a * 0.41421356f, a * 0.41421356f, -0.41421356f, 0.41421356f, 640, 480, 4},
        {"preview grid", "pri", [] { RiPixelStep(2, 2); }, -a, a, -1, 1, 32, 24, 4},
        {"pixel step", nullptr, [] { RiPixelStep(1, 1); }, -a, a, -1, 1, 640, 480, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new RiBegin drops the options of the previous case; without it the 100 by 200 format
        // would carry over into the orthographic case.
        RiBegin(c.mode);
        testing_support::record_display(640, 480);
        c.options();
        ASSERT_TRUE(fotrel::setup_screen());
        EXPECT_NEAR(screen().left, c.left, 1e-5f);
        EXPECT_NEAR(screen().right, c.right, 1e-5f);
        EXPECT_NEAR(screen().bottom, c.bottom, 1e-5f);
        EXPECT_NEAR(screen().top, c.top, 1e-5f);
        EXPECT_EQ(screen().columns, c.columns);
        EXPECT_EQ(screen().lines, c.lines);
        EXPECT_EQ(screen().step_x, c.step_x);
    }
    // Reversed crop limits count as valid input, so they must not leave a message either.
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(ScreenTest, DefaultsStepEveryFourthPixelDownwards)
{
    testing_support::record_display(640, 480);
    ASSERT_TRUE(fotrel::setup_screen());
    EXPECT_NEAR(fotrel::render_context().options.frame_aspect, 4.0f / 3, 1e-6f);
    // With a step of 4, dx is 4 * (8/3) / 640 = 1/60 and dy is -4 * 2 / 480 = -1/60. The sign of
    // dy is negative because lines are counted from the top.
    EXPECT_NEAR(screen().dx, 4 * (8.0f / 3) / 640, 1e-7f);
    EXPECT_NEAR(screen().dy, -4 * 2.0f / 480, 1e-7f);
    EXPECT_NEAR(screen().tan_half_fov, 1, 1e-6f);
}

TEST_F(ScreenTest, RejectedOptionsKeepTheirValues)
{
    RiFrameAspectRatio(0);
    RiCropWindow(0, 1.5f, 0, 1);
    RiExposure(1, 0);
    RiProjection("perspective", "zoom", &narrow_fov, RI_NULL);
    // Texts are compared exactly and in call order, one for each refused call above.
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{
                                    "RiFrameAspectRatioのパラメータに誤りがる", "RiCropWindowのパラメータに誤りがある",
                                    "RiExposureのパラメータに誤りがる", "RiProjectionのパラメータに誤りがある"}));
    testing_support::record_display(640, 480);
    ASSERT_TRUE(fotrel::setup_screen());
    EXPECT_NEAR(fotrel::render_context().options.frame_aspect, 4.0f / 3, 1e-6f); // computed
    EXPECT_EQ(screen().columns, 640);
}

TEST_F(ScreenTest, ImagesWithoutPixelsAreRefused)
{
    // Zero width, negative height, and crop limits that coincide at 0.5 and so leave no columns.
    const std::function<void()> cases[] = {
        [] { RiFormat(0, 480, 1); },
        [] { RiFormat(640, -5, 1); },
        [] { RiCropWindow(0.5f, 0.5f, 0, 1); },
    };
    for (const auto &options : cases) {
        RiBegin(nullptr);
        // Cleared before options() runs, so the one expected message has to cover the option call
        // and setup_screen() together.
        recorder.clear();
        testing_support::record_display(640, 480);
        options();
        EXPECT_FALSE(fotrel::setup_screen());
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"画像の大きさに誤りがある"});
    }
}

TEST_F(ScreenTest, FiltersAndQuantizeRecords)
{
    EXPECT_EQ(RiBoxFilter(3, 3, 1, 1), 1);
    // 0.25 is halfway to the filter's edge at 0.5, hence 1 - 0.25 / 0.5 = 0.5.
    EXPECT_NEAR(RiTriangleFilter(0.25f, 0, 1, 1), 0.5f, 1e-6f);
    EXPECT_NEAR(RiGaussianFilter(0.5f, 0.5f, 1, 1), 0.5f, 1e-6f); // 2^(-4 * 0.5 / 2)
    EXPECT_NEAR(RiSincFilter(0, 0, 1, 1), 1, 1e-6f);              // the limit at the centre
    EXPECT_NEAR(RiCatmullRomFilter(1, 0, 1, 1), 0, 1e-6f);
    RiQuantize("rgx", 1000, 1, 900, 0);
    // A dither above zero divides the scale, 100 / 0.5 = 200, whereas the dither of 0 in the call
    // before leaves 1000 as it is.
    RiQuantize("z", 100, 0, 50, 0.5f);
    const fotrel::Options &o = fotrel::render_context().options;
    EXPECT_EQ(o.quantize[0].scale, 1000);
    EXPECT_EQ(o.quantize[1].max, 900);
    EXPECT_EQ(o.quantize[2].scale, 255); // 'x' selects nothing; blue keeps its default
    EXPECT_EQ(o.quantize[4].scale, 200); // one / dither
}

TEST_F(ScreenTest, PlaceCameraLooksAlongTheDirection)
{
    PlaceCamera({0, 0, -5}, {0, 0, 1}, 0);
    testing_support::expect_near(transform("current", "camera", {0, 0, 0}), {0, 0, 0});
    RiWorldBegin();
    testing_support::expect_near(transform("world", "camera", {0, 0, 0}), {0, 0, 5});
    RiBegin(nullptr);
    PlaceCamera({0, 0, 0}, {1, 0, 0}, 0); // looking along +x: a point on +x is straight ahead
    RiWorldBegin();
    testing_support::expect_near(transform("world", "camera", {3, 0, 0}), {0, 0, 3});
    RiBegin(nullptr);
    // This direction has no x or z part to take a heading from, yet the point above must still
    // come out straight ahead.
    PlaceCamera({0, 0, 0}, {0, 1, 0}, 0); // looking up
    RiWorldBegin();
    testing_support::expect_near(transform("world", "camera", {0, 2, 0}), {0, 0, 2});
}

} // namespace
