#include "render/output/primary_ray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

float library_offset(double r, float p, bool sine)
{
    const double angle = double(p) * std::numbers::pi;
    return static_cast<float>(std::clamp(r * (sine ? std::sin(angle) : std::cos(angle)), -0.5, 0.5));
}

void expect_library_floats(double r, float p)
{
    float a = 0, b = 0;
    fotrel::polar_offsets(r, p, a, b);
    ASSERT_EQ(a, library_offset(r, p, false)) << "r " << r << " p " << p;
    ASSERT_EQ(b, library_offset(r, p, true)) << "r " << r << " p " << p;
}

// The offsets must be bit for bit the library's: every picture's sample positions hang on them.
TEST(PolarOffsetsTest, AreTheFloatsOfTheLibrarysSineAndCosine)
{
    // Quarter turns (where one part is 0 or the sign turns), their float neighbours, and the
    // ends of the range.
    for (const float p : {0.0f, 0.5f, 1.0f, 1.5f, 0.25f, 0.75f, 1.25f, 1.75f}) {
        float below = p, above = p;
        for (int k = 0; k < 64; ++k) {
            below = std::nextafter(below, -1.0f);
            above = std::nextafter(above, 3.0f);
            for (const double r : {0.2, 0.45, 0.7, 0.5 * double(1.0f / 32767.0f) + 0.2})
                for (const float q : {std::max(below, 0.0f), std::min(above, std::nextafter(2.0f, 0.0f)), p}) {
                    expect_library_floats(r, q);
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
        }
    }
    // The radii a sample's offsets take (0.5 · k / 32767 + 0.2) at phases spread over the range.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> step(0, 32767);
    std::uniform_real_distribution<float> phase(0.0f, 2.0f);
    for (int i = 0; i < 2'000'000; ++i) {
        const float p = std::min(phase(random), std::nextafter(2.0f, 0.0f));
        expect_library_floats(0.5 * double(float(step(random)) / 32767.0f) + 0.2, p);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace
