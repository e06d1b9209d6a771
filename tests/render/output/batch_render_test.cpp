// Batch rendering on worker threads: the same image whatever the threads and time slices.
#include "fotrel/options.h"
#include "fotrel/render.h"
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "support/recording_display.h"
#include "support/render_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using testing_support::RecordingDisplay;
using BatchTest = testing_support::RenderTest;

// A surface whose colour depends on the pseudo-random generator, so that an image shows where
// its random numbers came from.
short speckled(void *)
{
    shading::Ci = color(::noise(0.0f), 0.5f, shading::N.y * 0.5f + 0.5f);
    shading::Oi = color(1, 1, 1);
    return 0;
}
constexpr t_rayshadertbl Speckled{0, nullptr, speckled, nullptr};

RecordingDisplay &scene(const char *mode_name = nullptr, const t_rayshadertbl *surface = &Speckled, float radius = 1)
{
    RiBegin(mode_name);
    RecordingDisplay &display = testing_support::record_display(48, 36);
    RiPixelStep(1, 1);
    RiPixelSamples(2, 4);
    RiPixelVariance(0.01f);
    RiWorldBegin();
    RiSurface(surface, RI_NULL);
    const point centre{0, 0, 5};
    RiSolidInstance(RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL));
    RiWorldEnd();
    return display;
}

// The speckled surface at a tenth of a millisecond a sample: longer than a time slice of a
// microsecond lasts, however the clock's waits round it.
short slow_speckled(void *parameters)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    while (std::chrono::steady_clock::now() < until) {
    }
    return speckled(parameters);
}
constexpr t_rayshadertbl SlowSpeckled{0, nullptr, slow_speckled, nullptr};

struct Render {
    int threads;
    double seconds;
    const char *mode_name = nullptr;
    int stop_after = -1;
    bool slow = false;
};

// The image of a render stepped as `how` says, and how many calls it took.
std::vector<int> render(const Render &how, int &calls)
{
    RecordingDisplay &display = how.slow ? scene(how.mode_name, &SlowSpeckled, 2) : scene(how.mode_name);
    const int threads = how.threads, stop_after = how.stop_after;
    const double seconds = how.seconds;
    calls = 0;
    while (RiRayExecBatch(1, threads, seconds) == 0)
        if (++calls == stop_after) {
            EXPECT_EQ(RiRayExecBatch(0, threads, seconds), 1);
            EXPECT_EQ(RiRayExecBatch(1, threads, seconds), 0); // stopped
            EXPECT_EQ(RiRayExecBatch(2, threads, seconds), 0);
        }
    EXPECT_EQ(display.calls.back(), "finish");
    EXPECT_EQ(display.lines_written, 36);
    return display.values;
}

std::vector<int> render(int threads, double seconds, const char *mode_name = nullptr, int stop_after = -1)
{
    int calls;
    return render({threads, seconds, mode_name, stop_after}, calls);
}

TEST_F(BatchTest, ImageIsTheSameForAnyThreadsAndSlices)
{
    const std::vector<int> reference = render(1, 0);
    EXPECT_EQ(std::count(reference.begin(), reference.end(), -1), 0); // every pixel written
    EXPECT_EQ(render(2, 0), reference);
    EXPECT_EQ(render(8, 0), reference);
    EXPECT_EQ(render(3, 1e-6), reference); // a line or so per worker per call
    EXPECT_EQ(render(0, 0.0005), reference);
}

// A call whose time is up ends within its workers' lines, and the next calls go on with them
// where they stopped: a worker does not hold the others up to the end of its line.
TEST_F(BatchTest, ACallEndsWithinALineAndTheNextGoesOnWithIt)
{
    for (const char *mode_name : {static_cast<const char *>(nullptr), "anti"}) {
        int calls;
        const std::vector<int> reference = render({1, 0, mode_name, -1, true}, calls);
        EXPECT_EQ(calls, 0) << "without a time limit the first call traces the whole image";
        EXPECT_EQ(render({1, 1e-6, mode_name, -1, true}, calls), reference);
        EXPECT_GT(calls, 2 * 36) << "a call ended within a line";
        EXPECT_EQ(render({3, 1e-6, mode_name, 40, true}, calls), reference) << "stopped with lines in pieces";
    }
}

// Lines that come faster than the display takes them do not hold a call beyond its time: the
// workers stop when it is up, and the lines they traced go out then.
TEST_F(BatchTest, ASlowDisplayDoesNotHoldACallBeyondItsTime)
{
    int calls;
    const std::vector<int> reference = render({2, 0, nullptr, -1, true}, calls);
    RecordingDisplay &display = scene(nullptr, &SlowSpeckled, 2);
    display.write_time = std::chrono::milliseconds(5);
    const short first = RiRayExecBatch(1, 2, 0.005);
    EXPECT_EQ(first, 0) << "the first call ended before the image";
    EXPECT_LT(display.lines_written, 36);
    for (int call = 0; first == 0 && call < 100000 && RiRayExecBatch(1, 2, 0.005) == 0; ++call) {
    }
    EXPECT_EQ(display.values, reference);
}

TEST_F(BatchTest, StopAndResumeGiveTheSameImage)
{
    const std::vector<int> reference = render(4, 0);
    EXPECT_EQ(render(4, 1e-6, nullptr, 3), reference);
}

TEST_F(BatchTest, AntiAliasingIsTheSameForAnyThreads)
{
    const std::vector<int> reference = render(1, 0, "anti");
    EXPECT_EQ(render(5, 1e-6, "anti"), reference);
}

short failing(void *)
{
    RiErrorAbort(0, 0, "ワーカーの失敗");
    return 0;
}
constexpr t_rayshadertbl Failing{0, nullptr, failing, nullptr};

TEST_F(BatchTest, AnErrorOnAWorkerIsShownHereAndEndsTheRender)
{
    RiBegin(nullptr);
    testing_support::record_display(48, 36);
    RiPixelStep(1, 1);
    RiWorldBegin();
    RiSurface(&Failing, RI_NULL);
    const point centre{0, 0, 5};
    RiSolidInstance(RiPrimitive("sphere", "Sc", &centre, RI_NULL));
    RiWorldEnd();
    EXPECT_EQ(RiRayExecBatch(1, 4, 0), 1);
    ASSERT_FALSE(recorder.texts().empty());
    EXPECT_EQ(recorder.texts()[0], "ワーカーの失敗");
    EXPECT_EQ(fotrel::render_context().progress.running, 0);
    EXPECT_EQ(RiStatus(), -1);
    EXPECT_EQ(RiRayExecBatch(1, 4, 0), 0);
}

} // namespace

namespace {

// Lights with shadows (a point light and an area light), plastic and metal surfaces, a
// reflection, a transparent refracting sphere, CSG with a bound, a triangle with a texture and
// holes, a dented mirror, a blob with a meta weight, a torus, polygon models, a floor, fog and
// an imager: everything a worker touches while it traces.
std::vector<int> render_full_scene(int threads)
{
    RiBegin(nullptr);
    RecordingDisplay &display = testing_support::record_display(64, 48);
    RiPixelStep(1, 1);
    RiRayNest(3);
    RiImager("hsv", RI_NULL);
    RiWorldBegin();
    const float fog_distance = 30;
    RiAtmosphere("fog", "distance", &fog_distance, RI_NULL);
    const point lamp_at{-3, 4, 2}, left{2, 4, 5}, right{3, 4, 5};
    t_raylight *lamp = RiLightSource("pointlight", "from", &lamp_at, RI_NULL);
    t_raylight *strip = RiLightSource("linelight", "left", &left, "right", &right, RI_NULL);
    const float shiny = 0.8f;
    RiAttributeBegin();
    RiSurface("plastic", "Ks", &shiny, RI_NULL);
    RiColor({0.9f, 0.3f, 0.2f});
    SceneNode *carved = RiSolidBegin("difference");
    const float box[6] = {-2.5f, -0.5f, -1, 1, 5, 7};
    RiBound(box);
    const point a{-1.5f, 0, 6}, b{-1, 0.5f, 5.3f};
    const float half = 0.6f;
    RiPrimitive("sphere", "Sc", &a, RI_NULL);
    RiPrimitive("sphere", "Sc", &b, "Sr", &half, RI_NULL);
    RiSolidEnd();
    RiAttributeEnd();
    RiAttributeBegin();
    RiSurface("metal", "Ks", &shiny, RI_NULL);
    RiDisplacement("dented", RI_NULL);
    const point c{1.2f, 0, 6.5f};
    SceneNode *mirror = RiPrimitive("sphere", "Sc", &c, RI_NULL);
    RiAttributeEnd();
    RiAttributeBegin();
    RiSurface("plastic", RI_NULL);
    RiOpacity({0.3f, 0.3f, 0.3f});
    const point g{0, -0.3f, 4};
    SceneNode *glass = RiPrimitive("sphere", "Sc", &g, "Sr", &half, RI_NULL);
    RiAttributeEnd();
    const point p1{-2, -1, 8}, p2{2, -1, 8}, p3{0, 2, 9}, below{0, -1, 0};
    RiAttributeBegin();
    const float squares = 4;
    RiTexture("checker", "frequency", &squares, RI_NULL);
    RiHit("screen", RI_NULL);
    SceneNode *sail = RiPrimitive("triangle", "P1", &p1, "P2", &p2, "P3", &p3, RI_NULL);
    RiAttributeEnd();
    SceneNode *floor = RiPrimitive("plane", "Pd", &below, RI_NULL);
    RiAttributeBegin();
    RiColor({0.3f, 0.8f, 0.4f});
    RiMetaWeight("metasin", RI_NULL);
    SceneNode *blob = RiSolidBegin("primitive");
    const point m1{-0.6f, 1.2f, 4.5f}, m2{0.4f, 1.4f, 4.8f}, m3{1.2f, 1.2f, 4.5f}, stretch{1.5f, 0.6f, 0.6f};
    const float size = 0.9f;
    RiPrimitive("meta", "Sc", &m1, "Sr", &size, RI_NULL);
    RiPrimitive("meta", "Sc", &m2, "Sr", &size, RI_NULL);
    RiPrimitive("mel", "Sc", &m3, "Ss", &stretch, "Sr", &size, RI_NULL);
    RiSolidEnd();
    RiTranslate(-1.5f, 1.5f, 5);
    _RiRotX(60);
    const point tube{0.8f, 0.25f, 0.25f};
    SceneNode *ring = RiPrimitive("tori", "Ss", &tube, RI_NULL);
    RiAttributeEnd();
    // A polygon model from a file: a pyramid.
    const std::string pyramid_file =
        (std::filesystem::temp_directory_path() / ("batch-pyramid-" + std::to_string(::getpid()) + ".mode")).string();
    std::ofstream(pyramid_file) << "p (1.5,-1,3), (2.5,-1,3), (2,-1,4);\np (1.5,-1,3), (2,0.2,3.5), (2.5,-1,3);\n"
                                   "p (2.5,-1,3), (2,0.2,3.5), (2,-1,4);\np (2,-1,4), (2,0.2,3.5), (1.5,-1,3);\n";
    const char *pyramid_name = pyramid_file.c_str();
    SceneNode *pyramid = RiPrimitive("mode", "name", &pyramid_name, RI_NULL);
    std::filesystem::remove(pyramid_file);
    // The example's DXF vase and VNI ball: models big enough for their polygon hierarchies.
    const std::filesystem::path examples = std::filesystem::path(__FILE__).parent_path() / "../../../examples/models";
    const std::string vase_file = (examples / "vase.dxf").string(), ball_file = (examples / "ball.vni").string();
    const char *vase_name = vase_file.c_str(), *ball_name = ball_file.c_str();
    RiAttributeBegin();
    RiTranslate(-0.6f, -1, 7);
    RiScale(1.5f, 1.5f, 1.5f);
    SceneNode *vase = RiPrimitive("dxf", "name", &vase_name, RI_NULL);
    RiAttributeEnd();
    RiAttributeBegin();
    RiTranslate(2.3f, 1.1f, 6.5f);
    RiScale(2, 2, 2);
    SceneNode *ball = RiPrimitive("vni", "name", &ball_name, RI_NULL);
    RiAttributeEnd();
    EXPECT_NE(vase, nullptr);
    EXPECT_NE(ball, nullptr);
    SceneNode *objects[] = {carved, mirror, glass, sail, floor, blob, ring, pyramid, vase, ball};
    for (SceneNode *object : objects) {
        RiPrimitiveBegin(object);
        for (t_raylight *light : {lamp, strip}) {
            RiLightBegin(light);
            for (SceneNode *caster : objects)
                if (caster != object && caster != floor)
                    RiSolidInstance(caster);
            RiLightEnd();
        }
        if (object == mirror) {
            RiReflectBegin(mirror);
            for (SceneNode *seen : objects)
                if (seen != mirror)
                    RiSolidInstance(seen);
            RiReflectEnd();
        }
        if (object == glass) {
            RiRefractBegin(glass);
            for (SceneNode *seen : objects)
                if (seen != glass)
                    RiSolidInstance(seen);
            RiRefractEnd();
        }
        RiPrimitiveEnd();
    }
    RiWorldEnd();
    while (RiRayExecBatch(1, threads, 0.002) == 0) {
    }
    return display.values;
}

TEST_F(BatchTest, AFullSceneIsTheSameOnAnyThreads)
{
    const std::vector<int> one = render_full_scene(1);
    EXPECT_GT(std::set<int>(one.begin(), one.end()).size(), 50u); // a picture, not a blank
    for (int threads : {2, 6, 8})
        EXPECT_EQ(render_full_scene(threads), one) << threads << " threads";
}

} // namespace
