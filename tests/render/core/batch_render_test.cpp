// Batch rendering on worker threads: the same image whatever the threads and time slices.
#include "fotrel/options.h"
#include "fotrel/render.h"
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "support/recording_display.h"
#include "support/render_fixture.h"

#include <functional>

namespace {

using testing_support::RecordingDisplay;
using BatchTest = testing_support::RenderTest;

// A surface whose colour depends on the pseudo-random generator, so that an image shows where
// its random numbers came from.
short speckled(void *)
{
    // N.y runs from -1 to 1, so halving it and adding 0.5 brings it into 0 to 1.
    shading::Ci = color(::noise(0.0f), 0.5f, shading::N.y * 0.5f + 0.5f);
    shading::Oi = color(1, 1, 1);
    return 0;
}
constexpr t_rayshadertbl Speckled{0, nullptr, speckled, nullptr};

RecordingDisplay &scene(const char *mode_name = nullptr)
{
    RiBegin(mode_name);
    RecordingDisplay &display = testing_support::record_display(48, 36);
    RiPixelStep(1, 1);
    RiPixelSamples(2, 4);
    RiPixelVariance(0.01f);
    RiWorldBegin();
    RiSurface(&Speckled, RI_NULL);
    const point centre{0, 0, 5};
    RiSolidInstance(RiPrimitive("sphere", "Sc", &centre, RI_NULL));
    RiWorldEnd();
    return display;
}

// Steps the scene until a call answers something other than 0, then hands back the recorded
// values. With the default stop_after of -1 the stop branch is not entered, since calls counts up
// from 0.
std::vector<int> render(int threads, double seconds, const char *mode_name = nullptr, int stop_after = -1)
{
    RecordingDisplay &display = scene(mode_name);
    int calls = 0;
    while (RiRayExecBatch(1, threads, seconds) == 0)
        if (++calls == stop_after) {
            // Step 0 stops the render and answers 1. While it is stopped, step 1 answers 0 just as
            // an unfinished render does, so without the resume by step 2 the loop would not end.
            // The count only grows, so this happens once per render.
            EXPECT_EQ(RiRayExecBatch(0, threads, seconds), 1);
            EXPECT_EQ(RiRayExecBatch(1, threads, seconds), 0); // stopped
            EXPECT_EQ(RiRayExecBatch(2, threads, seconds), 0);
        }
    EXPECT_EQ(display.calls.back(), "finish");
    EXPECT_EQ(display.lines_written, 36);
    return display.values;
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

TEST_F(BatchTest, StopAndResumeGiveTheSameImage)
{
    const std::vector<int> reference = render(4, 0);
    // The tiny slice is there to leave the render unfinished at the third call; a render done
    // sooner would skip the stop and resume.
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
    // An assertion rather than an expectation, as the next check indexes the first text.
    ASSERT_FALSE(recorder.texts().empty());
    EXPECT_EQ(recorder.texts()[0], "ワーカーの失敗");
    EXPECT_EQ(fotrel::render_context().progress.running, 0);
    EXPECT_EQ(RiStatus(), -1);
    // Here 0 means that no render is running, not that work is left: the error has ended it, so
    // looping on 0 would not end.
    EXPECT_EQ(RiRayExecBatch(1, 4, 0), 0);
}

} // namespace
