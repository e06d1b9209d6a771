// Whole renders of a small scene into a recording display.
#include "fotrel/options.h"
#include "fotrel/render.h"
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "render/shading/random.h"
#include "support/recording_display.h"
#include "support/render_fixture.h"
#include "support/test_shaders.h"

#include <functional>

namespace {

using testing_support::RecordingDisplay;
using RenderLoopTest = testing_support::RenderTest;

constexpr int Width = 64, Height = 48;

// A red unit sphere 5 in front of the camera on a blue background.
RecordingDisplay &describe_scene(
    const char *mode = "rgb", std::function<void()> options = [] {})
{
    RecordingDisplay &display = testing_support::record_display(Width, Height, mode);
    options();
    RiWorldBegin();
    RiBackColor({0, 0, 1});
    RiAttributeBegin();
    RiColor({1, 0, 0});
    RiSurface(&testing_support::ConstantSurface, RI_NULL);
    const point centre{0, 0, 5};
    SceneNode *ball = RiPrimitive("sphere", "Sc", &centre, RI_NULL);
    RiAttributeEnd();
    RiSolidInstance(ball);
    return display;
}

int render_to_end(int limit = 100000)
{
    int steps = 0;
    while (RiRayExec(1) == 0 && steps < limit)
        ++steps;
    return steps + 1;
}

void expect_pixel(const RecordingDisplay &display, int x, int y, int r, int g, int b)
{
    EXPECT_EQ(display.at(x, y, 0), r) << x << "," << y;
    EXPECT_EQ(display.at(x, y, 1), g) << x << "," << y;
    EXPECT_EQ(display.at(x, y, 2), b) << x << "," << y;
}

TEST_F(RenderLoopTest, OneStepPerPixelPutsTheSphereInTheMiddle)
{
    RecordingDisplay &display = describe_scene("rgb", [] { RiPixelStep(1, 1); });
    RiWorldEnd();
    EXPECT_EQ(display.calls, std::vector<std::string>{"open"});
    EXPECT_EQ(render_to_end(), Width * Height);
    EXPECT_EQ(display.calls.back(), "finish");
    EXPECT_EQ(display.lines_written, Height);
    expect_pixel(display, 32, 24, 255, 0, 0);
    expect_pixel(display, 0, 0, 0, 0, 255);
    expect_pixel(display, 63, 47, 0, 0, 255);
    // The sphere's image is about 9.8 pixels across (its half-angle has tangent 1/sqrt(24)).
    int red = 0;
    for (int x = 0; x < Width; ++x)
        red += display.at(x, 24) == 255;
    EXPECT_GE(red, 9);
    EXPECT_LE(red, 11);
    EXPECT_EQ(RiRayExec(1), 0); // finished: nothing more to do
    EXPECT_TRUE(recorder.messages().empty());
}

// The projection's name picks the camera rays for the whole render: the perspective sees the
// unit sphere about 10 pixels across, the orthographic one (rays along z from the screen) its
// whole diameter of 2 screen units, 48 of the 64 pixels, and any other name is the cylindrical
// projection, whose rays along the middle line miss it altogether here.
TEST_F(RenderLoopTest, TheProjectionsNameChoosesTheCameraRays)
{
    const struct {
        const char *name;
        int least, most; // red pixels along the middle line
    } cases[] = {{"perspective", 9, 11}, {"orthographic", 48, 48}, {"cylinder", 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RiBegin(nullptr);
        RecordingDisplay &display = describe_scene("rgb", [&c] {
            RiPixelStep(1, 1);
            RiProjection(c.name, RI_NULL);
        });
        RiWorldEnd();
        render_to_end();
        int red = 0;
        for (int x = 0; x < Width; ++x)
            red += display.at(x, Height / 2) == 255;
        EXPECT_GE(red, c.least);
        EXPECT_LE(red, c.most);
    }
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(RenderLoopTest, PixelStepRepeatsEachTracedPixelOverItsBlock)
{
    RecordingDisplay &display = describe_scene();
    RiWorldEnd();
    EXPECT_EQ(render_to_end(), (Width / 4) * (Height / 4));
    EXPECT_EQ(display.lines_written, Height); // each traced line goes out four times
    for (int y = 20; y < 24; ++y)
        for (int x = 28; x < 32; ++x)
            EXPECT_EQ(display.at(x, y), display.at(28, 20));
}

TEST_F(RenderLoopTest, CropWindowRendersOnlyItsPart)
{
    RecordingDisplay &display = describe_scene("rgb", [] {
        RiPixelStep(1, 1);
        RiCropWindow(0.5f, 1, 0, 0.5f);
    });
    RiWorldEnd();
    EXPECT_EQ(render_to_end(), (Width / 2) * (Height / 2));
    EXPECT_EQ(display.at(10, 10), -1); // outside the crop: never written
    EXPECT_EQ(display.at(40, 30), -1);
    expect_pixel(display, 63, 0, 0, 0, 255);
    expect_pixel(display, 33, 23, 255, 0, 0); // the sphere's upper right quarter
    EXPECT_EQ(display.opened.columns, Width / 2);
    EXPECT_EQ(display.opened.x_offset, Width / 2);
}

TEST_F(RenderLoopTest, StopAndResumeGiveTheSameImage)
{
    // The jitter draws from the generator, which runs on from render to render: both renders
    // start from the same state.
    const fotrel::Random start = fotrel::random_generator();
    RecordingDisplay &whole = describe_scene("rgb", [] { RiPixelStep(2, 2); });
    RiWorldEnd();
    render_to_end();
    const std::vector<int> expected = whole.values;

    RiBegin(nullptr);
    fotrel::random_generator() = start;
    RecordingDisplay &parts = describe_scene("rgb", [] { RiPixelStep(2, 2); });
    RiWorldEnd();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(RiRayExec(1), 0);
    EXPECT_EQ(RiRayExec(0), 1);
    EXPECT_EQ(RiRayExec(0), 0);
    EXPECT_EQ(RiRayExec(1), 0); // stopped: steps do nothing
    EXPECT_EQ(RiRayExec(2), 0);
    render_to_end();
    EXPECT_EQ(parts.values, expected);
    EXPECT_EQ(parts.calls, (std::vector<std::string>{"open", "finish", "open resuming", "finish"}));
}

short failing_shade(void *)
{
    RiErrorAbort(0, 0, "失敗");
    return 0;
}
constexpr t_rayshadertbl FailingSurface{0, nullptr, failing_shade, nullptr};

TEST_F(RenderLoopTest, AnErrorInAStepEndsTheRender)
{
    describe_scene();
    RiSurface(&FailingSurface, RI_NULL);
    const point centre{2, 0, 5};
    RiSolidInstance(RiPrimitive("sphere", "Sc", &centre, RI_NULL));
    RiWorldEnd();
    int steps = 0;
    while (RiRayExec(1) == 0)
        ++steps;
    EXPECT_LT(steps, (Width / 4) * (Height / 4) - 1); // ended at that sphere, not at the end
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"失敗"});
    EXPECT_EQ(fotrel::render_context().progress.running, 0);
    EXPECT_EQ(RiRayExec(1), 0);
}

TEST_F(RenderLoopTest, AntiAliasingAveragesCornersAtTheEdge)
{
    RiBegin("anti");
    RecordingDisplay &display = describe_scene("rgb", [] { RiPixelStep(1, 1); });
    RiWorldEnd();
    EXPECT_EQ(render_to_end(), (Width + 1) + Width * Height);
    expect_pixel(display, 32, 24, 255, 0, 0);
    expect_pixel(display, 0, 0, 0, 0, 255);
    int mixed = 0;
    for (int x = 0; x < Width; ++x)
        mixed += display.at(x, 24) > 0 && display.at(x, 24) < 255;
    EXPECT_GT(mixed, 0); // the sphere's edge is blended
}

TEST_F(RenderLoopTest, ClearModeShowsTheBackgroundOnly)
{
    RiBegin("clear");
    RecordingDisplay &display = describe_scene();
    RiWorldEnd();
    render_to_end();
    expect_pixel(display, 32, 24, 0, 0, 255);
}

TEST_F(RenderLoopTest, ChannelLettersAndExposure)
{
    RecordingDisplay &display = describe_scene("rgbazdn", [] {
        RiClipping(1, 11);
        RiExposure(0.5f, 1);
        RiPixelStep(1, 1);
    });
    RiWorldEnd();
    render_to_end();
    const int centre[6] = {127, 0, 0, 255, 76, 76}; // half red, opaque, 4 of the 1..11 clipping
    for (int channel = 0; channel < 6; ++channel)
        EXPECT_EQ(display.at(32, 24, channel), centre[channel]) << channel;
    // The normal faces the camera: nearly (0, 0, -1) times 127, as 16-bit words.
    const auto component = [&](int channel) { return static_cast<std::int16_t>(display.at(32, 24, channel)); };
    EXPECT_LT(std::abs(component(6)), 32); // a jittered ray half a pixel off the middle
    EXPECT_LT(std::abs(component(7)), 32);
    EXPECT_LE(component(8), -120);
    EXPECT_EQ(display.at(0, 0, 3), 0); // alpha of the background
}

// A gamma other than 1 raises each channel, after the gain, to 1 / gamma: red 1 at a gain of
// 0.5 and a gamma of 2 is sqrt(0.5) = 0.707, 180 of 255.
TEST_F(RenderLoopTest, ExposureGammaRaisesTheChannels)
{
    RecordingDisplay &display = describe_scene("rgb", [] {
        RiExposure(0.5f, 2);
        RiPixelStep(1, 1);
    });
    RiWorldEnd();
    render_to_end();
    expect_pixel(display, 32, 24, 180, 0, 0);
    expect_pixel(display, 0, 0, 0, 0, 180);
}

TEST_F(RenderLoopTest, WireModeDrawsWithoutTracing)
{
    RiBegin("wire");
    RecordingDisplay &display = describe_scene();
    display.lines = true;
    RiWorldEnd();
    EXPECT_EQ(display.segments.size(), 56u);
    EXPECT_EQ(display.last_colour, (std::vector<float>{255, 0, 0}));
    for (const auto &segment : display.segments)
        for (int i = 0; i < 4; i += 2) {
            EXPECT_GE(segment[i], 0);
            EXPECT_LE(segment[i], Width);
        }
    EXPECT_EQ(display.calls, (std::vector<std::string>{"open", "finish"}));
    EXPECT_EQ(RiRayExec(1), 0);
}

TEST_F(RenderLoopTest, ImagesWithoutPixelsDoNotStart)
{
    RecordingDisplay &display = describe_scene("rgb", [] { RiFormat(0, 0, 1); });
    RiWorldEnd();
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"画像の大きさに誤りがある"});
    EXPECT_EQ(display.calls, std::vector<std::string>{"finish"}); // flushed for the box, never opened
    EXPECT_EQ(RiRayExec(1), 0);
}

// A painter of one opaque cell in the pixel's colour, doubled in green.
struct OneCellBrush {
    short width, height;
    float colour[3], alpha;
};

short one_cell_paint(void *block)
{
    auto &brush = *static_cast<OneCellBrush *>(block);
    brush = {1, 1, {shading::Ci.r, 1, shading::Ci.b}, 1};
    return 0;
}
constexpr t_rayshadertbl OneCellPainter{sizeof(OneCellBrush), nullptr, one_cell_paint, nullptr};

TEST_F(RenderLoopTest, PainterStampsBrushesForThirtyTwoPasses)
{
    RecordingDisplay &display = describe_scene();
    RiPainter(&OneCellPainter, RI_NULL);
    RiPainterLoop(32);
    RiWorldEnd();
    // 16 x 12 positions make 6 cells of 32; a pass is at most one stroke per cell.
    EXPECT_EQ(render_to_end(), 32 * 6);
    EXPECT_EQ(display.calls.back(), "finish");
    int stamped = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (display.at(x, y) != -1) {
                ++stamped;
                EXPECT_EQ(display.at(x, y, 1), 255); // the painter's green
            }
    EXPECT_GT(stamped, 0);
    EXPECT_EQ(stamped % 16, 0); // whole 4 x 4 blocks
}

} // namespace
