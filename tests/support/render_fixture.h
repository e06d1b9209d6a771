// A fresh render context for each test, with the message boxes recorded.
#pragma once

#include "fotrel/fotrel.h"
#include "support/message_recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace testing_support {

// Starts a context through SetUp before each test body, while the expect_near overloads compare
// points and 4x4 matrices component by component within an absolute tolerance.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RiBegin(nullptr);
        RiStatus();
    }

    // Built with the fixture, so it already exists when SetUp calls RiBegin.
    MessageRecorder recorder;
};

inline void expect_near(const point &actual, const point &expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expect_near(const Matrix &actual, const Matrix &expected, float tolerance = 1e-5f)
{
    // EXPECT_NEAR does not stop the loop, so one run reports every mismatch, for example "element
    // 3,0".
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << "element " << i << "," << j;
}

} // namespace testing_support
