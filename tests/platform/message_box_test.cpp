/*
 * Checks where ShowMessageBox sends a message: to standard error as one line when no handler is
 * installed, otherwise to the handler, whose return value it passes on. An installed handler stays
 * in force after the call, so a test that swaps it has to put the previous one back.
 */
#include "fotrel/platform.h"
#include "support/message_recorder.h"

#include <gtest/gtest.h>

namespace {

// 2 tells this handler's answer from the IDOK of the default.
int answer_cancel(const char *, const char *, unsigned) { return 2; }

TEST(MessageBox, DefaultWritesOneLineToStandardError)
{
    testing::internal::CaptureStderr();
    const int result = ShowMessageBox("Vantelo DLL", "球のパラメータに誤りがある", MB_OK | MB_ICONERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vantelo DLL: 球のパラメータに誤りがある\n");
    EXPECT_EQ(result, IDOK);
}

TEST(MessageBox, HandlerInstallReturnsThePreviousAndNullRestoresTheDefault)
{
    MessageBoxFn original = SetMessageBoxHandler(answer_cancel);
    EXPECT_EQ(ShowMessageBox("c", "t", MB_OK), 2);
    EXPECT_EQ(SetMessageBoxHandler(nullptr), answer_cancel);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("c", "t", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "c: t\n");
    // Without this, a handler installed before the test would be lost to later ones.
    SetMessageBoxHandler(original);
}

TEST(MessageBox, RecorderSeesCaptionTextAndStyle)
{
    testing_support::MessageRecorder recorder;
    ShowMessageBox("Vantelo", "text", MB_ICONEXCLAMATION);
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.messages()[0].caption, "Vantelo");
    EXPECT_EQ(recorder.messages()[0].text, "text");
    EXPECT_EQ(recorder.messages()[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
}

} // namespace
