/*
 * Checks how an error travels from its report to the caller, and what RiBegin resets. A report
 * made by RiErrorPrint, RiErrorAbort, ri_fatal or a failed ri_alloc shows its text in a box and
 * leaves a -1 for RiStatus, which returns it once. RiErrorAbort also unwinds the running step when
 * a platform::AbortPoint is alive. The mode name, the blocks and the attributes live in the global
 * render context, so the tests read the results there.
 */
#include "platform/abort_point.h"
#include "render/core/allocator.h"
#include "render/core/errors.h"
#include "render/core/render_context.h"
#include "support/recording_display.h"
#include "support/render_fixture.h"

#include <csignal>
#include <cstring>
#include <string>

namespace {

using FrameTest = testing_support::RenderTest;

TEST_F(FrameTest, BeginStoresTheModeName)
{
    const struct {
        const char *given;
        const char *stored;
    } cases[] = {{nullptr, ""}, {"wire", "wire"}, {"anti", "anti"}, {"Pri", "Pri"}};
    for (const auto &c : cases) {
        RiBegin(c.given);
        EXPECT_EQ(fotrel::render_context().mode_name, c.stored);
    }
    std::string name = "clear";
    RiBegin(name.c_str());
    name = "changed";
    EXPECT_EQ(fotrel::render_context().mode_name, "clear"); // a copy, not the caller's buffer
}

TEST_F(FrameTest, StatusIsMinusOneOnceAfterAnError)
{
    EXPECT_EQ(RiStatus(), 0);
    RiErrorPrint(0, 0, "first");
    RiErrorPrint(0, 0, "second");
    // Two errors leave one pending -1, not a count: this call returns and clears it, so the next
    // gets 0.
    EXPECT_EQ(RiStatus(), -1);
    EXPECT_EQ(RiStatus(), 0);
}

// log_box dereferences this without a check, so it must be set before the handler is installed.
std::vector<std::string> *box_log = nullptr;
// Returns 7, which differs from IDOK, so a caller that passes the box's result on can be told from
// one with a fixed answer.
int log_box(const char *caption, const char *text, unsigned style)
{
    box_log->push_back(std::string(caption) + "|" + text + "|" + std::to_string(style));
    return 7;
}

TEST_F(FrameTest, ErrorPrintFlushesTheDisplayThenShowsTheBox)
{
    testing_support::RecordingDisplay &display = testing_support::record_display(8, 8);
    box_log = &display.calls; // the display's calls and the boxes in one list
    MessageBoxFn previous = SetMessageBoxHandler(log_box);
    EXPECT_EQ(RiErrorPrint(3, 2, "テスト"), 7); // the box's result
    SetMessageBoxHandler(previous);
    // The order matters: "finish" comes before the box. The arguments 3 and 2 leave no trace in
    // the text.
    EXPECT_EQ(display.calls,
              (std::vector<std::string>{"finish", "Vantelo DLL|テスト|" + std::to_string(MB_OK | MB_ICONERROR)}));
    EXPECT_EQ(RiStatus(), -1);
}

TEST_F(FrameTest, ErrorAbortUnwindsOnlyAnArmedStep)
{
    EXPECT_EQ(RiErrorAbort(0, 0, "outside"), IDOK); // returns like RiErrorPrint
    // Collects the first error, so the -1 at the end can come only from the abort inside the step.
    EXPECT_EQ(RiStatus(), -1);

    bool unwound = false;
    try {
        platform::AbortPoint step;
        RiErrorAbort(0, 0, "inside");
        ADD_FAILURE() << "RiErrorAbort returned inside an armed step";
    } catch (const platform::RenderStepAbort &) {
        unwound = true;
    }
    EXPECT_TRUE(unwound);
    // Unwinding destroyed the AbortPoint, and that disarmed it.
    EXPECT_FALSE(platform::AbortPoint::armed());
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"outside", "inside"}));
    EXPECT_EQ(RiStatus(), -1);
}

TEST_F(FrameTest, FatalReportsGoThroughTheInstalledHandler)
{
    // RiBegin installs RiErrorAbort: a table overflow inside a step ends the step.
    EXPECT_THROW(
        {
            platform::AbortPoint step;
            fotrel::ri_fatal(__FILE__, __LINE__, "table full");
        },
        platform::RenderStepAbort);
    // With RiErrorPrint installed the step goes on.
    RiErrorHandler(RiErrorPrint);
    {
        // The step is armed, so the missing throw is due to the handler.
        platform::AbortPoint step;
        EXPECT_NO_THROW(fotrel::ri_fatal(__FILE__, __LINE__, "table full again"));
    }
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"table full", "table full again"}));
}

TEST_F(FrameTest, AllocationFailureIsReportedWithTheSize)
{
    fotrel::render_context().blocks.set_limit(4096);
    EXPECT_NE(fotrel::ri_alloc(100), nullptr);
    // 5000 bytes exceed the limit of 4096, while the 100 before fitted.
    EXPECT_EQ(fotrel::ri_alloc(5000), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"\nGlobalAlloc error size = 5000"});
    EXPECT_EQ(RiStatus(), -1);
    fotrel::render_context().blocks.set_limit(0);

    recorder.clear();
    // Zero bytes give null from the guarded call and a block from the plain one; neither is an
    // error.
    EXPECT_EQ(fotrel::ri_alloc_guarded(0), nullptr);
    EXPECT_NE(fotrel::ri_alloc(0), nullptr);
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(FrameTest, AllocatedBlocksAreZeroAndAllGoAtTheNextBegin)
{
    const std::size_t fresh = fotrel::render_context().blocks.bytes_in_use(); // the default shaders
    auto *block = static_cast<unsigned char *>(fotrel::ri_alloc(64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, std::string(64, '\0').data(), 64), 0);
    // These levels are left open on purpose: RiBegin has to drop them along with their blocks.
    for (int i = 0; i < 10; ++i)
        RiAttributeBegin();
    EXPECT_GT(fotrel::render_context().blocks.bytes_in_use(), fresh + 64);
    RiBegin(nullptr);
    EXPECT_EQ(fotrel::render_context().blocks.bytes_in_use(), fresh);
    // A link straight to the defaults shows that none of the ten open levels survived.
    EXPECT_EQ(RiAttributeBegin()->link, &fotrel::render_context().default_attributes);
}

int last_signal = 0, last_errno = -1;
std::string last_text;
int signal_handler(int code, int severity, const char *message)
{
    last_signal = code;
    last_errno = severity;
    last_text = message;
    return IDOK;
}

TEST_F(FrameTest, InterruptIsReportedAtTheNextSafePoint)
{
    RiErrorHandler(signal_handler);
    last_signal = 0;
    // The report carries errno as its second argument and the matching strerror text, so a known
    // value is set first.
    errno = ENOENT;
    std::raise(SIGINT);
    EXPECT_EQ(last_signal, 0); // nothing is reported from inside the signal
    // RiStatus is the safe point here: it hands the pending signal to the handler and forgets it.
    RiStatus();
    EXPECT_EQ(last_signal, SIGINT);
    EXPECT_EQ(last_errno, ENOENT);
    EXPECT_EQ(last_text, std::strerror(ENOENT));
    last_signal = 0;
    RiStatus();
    EXPECT_EQ(last_signal, 0); // reported once
}

} // namespace
