// The pseudo-random generator, the one-argument noise that draws from it, and lattice noise.
#include "fotrel/sl_math.h"
#include "render/shading/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// The first values of the generator from state 1. The second state, 2156045615, has bit 31 set,
// which the value leaves out (130, not 32898).
constexpr int FirstValues[] = {346, 130, 10982, 1090, 11656, 7117};

// Runs `body` on a thread of its own, whose generator is still at its starting state.
template <typename Body>
void on_fresh_thread(Body body)
{
    std::thread thread(body);
    thread.join();
}

TEST(Random, StartsAtStateOne)
{
    fotrel::Random r;
    for (int expected : FirstValues)
        EXPECT_EQ(r.next(), expected);
    EXPECT_EQ(r.state, 2613937339u);
}

TEST(Random, CopiesAreIndependentStreams)
{
    fotrel::Random a{12345};
    a.next();
    fotrel::Random b = a;
    const int first = a.next();
    a.next();
    EXPECT_EQ(b.next(), first);
}

TEST(NoiseOfOneArgument, DrawsTheThreadsGeneratorAndIgnoresItsArgument)
{
    on_fresh_thread([] {
        std::vector<float> seen;
        for (int i = 0; i < 3; ++i)
            seen.push_back(noise(0.25f));
        EXPECT_EQ(fotrel::random_generator().next(), FirstValues[3]); // one sequence shared
        seen.push_back(noise(-7));
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(seen[i], float(FirstValues[i]) / 32767.0f) << "draw " << i;
        EXPECT_FLOAT_EQ(seen[3], FirstValues[4] / 32767.0f);
    });
}

TEST(NoiseOfOneArgument, EachThreadStartsItsOwnSequence)
{
    for (int i = 0; i < 5; ++i)
        noise(0); // the test thread's draws do not move another thread's stream
    on_fresh_thread([] { EXPECT_FLOAT_EQ(noise(0), FirstValues[0] / 32767.0f); });
}

TEST(NoiseOfTwoArguments, InterpolatesTheLattice)
{
    struct Case {
        float x, y, expected; // expected times 255
    } const cases[] = {
        {0, 0, 90},
        {1, 0, 66},
        {0, 1, 97},
        {2, 3, 44},    // cell 57, entry 26
        {0.5f, 0, 78}, // 90 + 0.5·(66 - 90)
        {0.25f, 0, 84},
        {0.5f, 0.5f, 87.5f},
        // negative arguments: the remainder is moved up by 31, fractions extrapolate
        {0, -1, 60},     // cell -17, entry 14
        {-0.5f, 0, 102}, // 90 - 0.5·(66 - 90)
        {-1.25f, 0, 211.25f},
        {-3.5f, -2.25f, 338.125f},
        // cell numbers are 16-bit and wrap, and so do the neighbours' cell numbers
        {10923, 0, 90},        // 32769 wraps to -32767, entry 0
        {10922.5f, 0, 133.5f}, // cell 32766 and neighbour 32769 → -32767
        {1e30f, 0, 90},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(noise(c.x, c.y), c.expected / 255) << "(" << c.x << ", " << c.y << ")";
}

TEST(NoiseOfAPoint, InterpolatesTheLattice)
{
    struct Case {
        point p;
        float expected; // times 255
    } const cases[] = {
        {{0, 0, 0}, 90},
        {{1, 0, 0}, 66},
        {{0, 1, 0}, 222},
        {{0, 0, 1}, 97},
        {{1, 1, 1}, 90}, // cell 31
        {{1, 2, 0}, 117},
        {{0.5f, 0.5f, 0.5f}, 123.5f},
        // negative cells take the absolute remainder, unlike the plane form
        {{0, 0, -1}, 97}, // cell -17, entry 17
        {{-1.25f, 0, 0}, 60},
        {{-3.5f, -2.25f, 0.75f}, 43.03125f},
        // wrapping of the cell number and of a neighbour's
        {{0, 0, 1928}, 238}, // 32776 wraps to -32760, entry 24
        {{10922.5f, 0, 0}, 133.5f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(noise(c.p), c.expected / 255) << "(" << c.p.x << ", " << c.p.y << ", " << c.p.z << ")";
}

TEST(LatticeNoise, NumbersBeyondAnyCellStayDefined)
{
    const float inf = INFINITY;
    EXPECT_FLOAT_EQ(noise(inf, 0), 90.0f / 255);
    EXPECT_FLOAT_EQ(noise(point{-inf, 0, 0}), 90.0f / 255);
    EXPECT_TRUE(std::isnan(noise(NAN, 0)));
    EXPECT_TRUE(std::isnan(noise(point{0, 0, NAN})));
}

} // namespace
