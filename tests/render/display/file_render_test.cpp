// Whole renders into a raw image file whose disk fills up: the render ends with the error, the
// file and its log agree on the lines it holds, and a render appending to it completes it.
#include "display_fixture.h"
#include "fotrel/options.h"
#include "fotrel/render.h"
#include "fotrel/shaders.h"
#include "render/display/progress_log.h"
#include "support/test_shaders.h"

#include <sstream>

namespace {

using display_testing::file_bytes;
using display_testing::FileSizeLimit;

constexpr int Columns = 40, Lines = 8;
constexpr std::size_t LineBytes = 3 * Columns;

const std::string LinesWord = "\xd7\xb2\xdd:"; // ﾗｲﾝ: in CP932

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string unmade(const std::string &file) { return "ファイル" + file + "を作成できない"; }

// Run once stepping one image position at a time, once in batches on worker threads.
class FileRenderTest : public display_testing::DisplayTest, public testing::WithParamInterface<bool> {
protected:
    short exec(int step) { return GetParam() ? RiRayExecBatch(step, 2, 0) : RiRayExec(step); }

    // The calls until the render ends.
    int run_to_end()
    {
        int calls = 1;
        while (exec(1) == 0 && calls < 100000)
            ++calls;
        return calls;
    }

    // An orange sphere over the middle lines on blue. Anti-aliasing with one sample traces
    // only the unjittered corners, so the bytes do not depend on how the render was split.
    static void describe(const std::string &image, bool append)
    {
        RiBegin("anti");
        RiFormat(Columns, Lines, 1);
        RiPixelStep(1, 1);
        const char *access = "a";
        if (append)
            RiDisplay(image.c_str(), "file", "rgb", "access", &access, RI_NULL);
        else
            RiDisplay(image.c_str(), "file", "rgb", RI_NULL);
        RiWorldBegin();
        RiBackColor({0, 0, 1});
        RiAttributeBegin();
        RiColor({1, 0.5f, 0});
        RiSurface(&testing_support::ConstantSurface, RI_NULL);
        const point centre{0.3f, 0.1f, 2};
        RiSolidInstance(RiPrimitive("sphere", "Sc", &centre, RI_NULL));
        RiAttributeEnd();
        RiWorldEnd();
    }
};

TEST_P(FileRenderTest, AFullDiskEndsTheRenderAndARenderAppendingToTheFileCompletesIt)
{
    const std::string reference = path("reference.rgb");
    describe(reference, false);
    run_to_end();
    const std::string whole = file_bytes(reference);
    ASSERT_EQ(whole.size(), LineBytes * Lines);
    ASSERT_NE(whole.substr(0, LineBytes), whole.substr(3 * LineBytes, LineBytes)); // lines tell apart
    ASSERT_TRUE(recorder.texts().empty());

    // The disk takes two lines and a half.
    const std::string image = path("image.rgb");
    const std::string log = fotrel::progress_log_name(image);
    {
        FileSizeLimit limit(LineBytes * 5 / 2);
        describe(image, false);
        const int calls = run_to_end();
        if (!GetParam()) { // the row of top corners, then three lines: the third one fails
            EXPECT_EQ(calls, Columns + 1 + 3 * Columns);
        }
    }
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{unmade(image)});
    EXPECT_EQ(RiStatus(), -1);
    EXPECT_EQ(RiRayExecState(), 0); // ended: neither running nor able to resume
    EXPECT_EQ(exec(1), 0);
    EXPECT_EQ(exec(2), 0);
    EXPECT_EQ(file_bytes(image), whole.substr(0, 2 * LineBytes));
    std::vector<std::string> progress = lines_of(file_bytes(log));
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[2], LinesWord + "2/8(25%)");

    // With room again, appending goes on after the two lines.
    recorder.clear();
    describe(image, true);
    run_to_end();
    EXPECT_TRUE(recorder.texts().empty());
    EXPECT_EQ(RiStatus(), 0);
    EXPECT_EQ(file_bytes(image), whole);
    progress = lines_of(file_bytes(log));
    ASSERT_EQ(progress.size(), 8u);
    EXPECT_EQ(progress[4], "40 8 0 0 rgb");
    EXPECT_EQ(progress[6], LinesWord + "8/8(100%)");
}

TEST_P(FileRenderTest, ADisplayThatCannotBeOpenedEndsTheRender)
{
    // At the start: nothing is rendered.
    const std::string lost = path("missing/image.rgb");
    describe(lost, false);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{unmade(lost)});
    EXPECT_EQ(RiStatus(), -1);
    EXPECT_EQ(RiRayExecState(), 0);
    EXPECT_EQ(exec(1), 0);

    // At a resume: the resume step ends the render instead of tracing into nothing.
    recorder.clear();
    const std::string image = path("image.rgb");
    describe(image, false);
    EXPECT_EQ(exec(0), 1);
    std::filesystem::remove(image);
    std::filesystem::create_directory(image);
    EXPECT_EQ(exec(2), 1);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{unmade(image)});
    EXPECT_EQ(RiStatus(), -1);
    EXPECT_EQ(RiRayExecState(), 0);
    EXPECT_EQ(exec(1), 0);
    EXPECT_EQ(exec(2), 0);
}

INSTANTIATE_TEST_SUITE_P(Stepping, FileRenderTest, testing::Bool(), [](const testing::TestParamInfo<bool> &stepping) {
    return stepping.param ? "Batch" : "OnePosition";
});

} // namespace
