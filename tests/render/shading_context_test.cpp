/*
 * Checks the shading variables that each thread holds for itself, and the two stacks that go with
 * them. One stack saves and restores the variables as a block, the other tracks nested refraction
 * indices and keeps CurrentIOR in step with its top. Both outlive a single call, so pushes need
 * matching pops, or an RiBegin, which empties the index stack and restores the defaults.
 */
#include "fotrel/shading.h"
#include "support/render_fixture.h"

#include <thread>

namespace {

using ShadingContextTest = testing_support::RenderTest;

TEST_F(ShadingContextTest, ASavedStateComesBackWhole)
{
    using namespace shading;
    P = {1, 2, 3};
    N = {0, 1, 0};
    I = {0, 0, 1};
    E = {4, 5, 6};
    Cs = {0.5f, 0.5f, 0.5f};
    Ci = {1, 0, 0};
    HitEntry = 3;
    LightSample = 2;
    int part;
    HitPart = &part;
    ASSERT_TRUE(shading_stack().push());
    // Everything compared below gets a different value after the push, so the checks pass only if
    // pop() writes the saved state back.
    P = N = I = E = {9, 9, 9};
    Cs = Ci = Oi = {9, 9, 9};
    HitEntry = HitExit = eta = 9;
    LightSample = 9;
    HitPart = nullptr;
    shading_stack().pop();
    EXPECT_EQ(P, point(1, 2, 3));
    EXPECT_EQ(N, point(0, 1, 0));
    EXPECT_EQ(I, point(0, 0, 1));
    EXPECT_EQ(E, point(4, 5, 6));
    EXPECT_EQ(Cs, color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Ci, color(1, 0, 0));
    EXPECT_EQ(HitEntry, 3);
    EXPECT_EQ(LightSample, 2);
    EXPECT_EQ(HitPart, &part);
    EXPECT_EQ(shading_stack().level, 0);
}

TEST_F(ShadingContextTest, StackHasSixteenLevels)
{
    for (int level = 0; level < shading::ShadingStackDepth; ++level)
        ASSERT_TRUE(shading::shading_stack().push());
    // A full stack refuses the state and returns false, so callers must test the result.
    EXPECT_FALSE(shading::shading_stack().push());
    for (int level = 0; level < shading::ShadingStackDepth; ++level)
        shading::shading_stack().pop();
    shading::shading_stack().pop(); // nothing left: no change
    EXPECT_EQ(shading::shading_stack().level, 0);
}

TEST_F(ShadingContextTest, RefractionIndicesNestAndUnwind)
{
    shading::IORStack &stack = shading::ior_stack();
    EXPECT_EQ(shading::CurrentIOR, 1);
    stack.push(1.5f);  // into glass
    stack.push(1.33f); // into water inside the glass
    EXPECT_EQ(shading::CurrentIOR, 1.33f);
    // With 1.5 and then 1.33 pushed, this is the index around the current medium.
    EXPECT_EQ(stack.below_top(), 1.5f);
    stack.pop();
    EXPECT_EQ(shading::CurrentIOR, 1.5f);
    stack.pop();
    stack.pop(); // unmatched
    EXPECT_EQ(shading::CurrentIOR, 1);
}

TEST_F(ShadingContextTest, PointersReachTheCallingThreadsVariables)
{
    *shading::pointers().P = {7, 7, 7};
    EXPECT_EQ(shading::P, point(7, 7, 7));
    point other_thread_p;
    const point *other_thread_pointer = nullptr;
    std::thread worker([&] {
        other_thread_p = shading::P;
        other_thread_pointer = shading::pointers().P;
    });
    // Joining first makes the worker's writes visible here; reading them earlier would be a data
    // race.
    worker.join();
    EXPECT_EQ(other_thread_p, point(0, 0, 0)); // each thread has its own context
    EXPECT_NE(other_thread_pointer, shading::pointers().P);
}

TEST_F(ShadingContextTest, BeginResetsTheContext)
{
    shading::P = {1, 1, 1};
    shading::MetaWeight = 0.2f;
    shading::RayDepth = 3;
    // Left without a pop, so that only RiBegin can bring the count back to 0.
    shading::ior_stack().push(2);
    RiBegin(nullptr);
    EXPECT_EQ(shading::P, point());
    EXPECT_EQ(shading::MetaWeight, 1);
    EXPECT_EQ(shading::RayDepth, 0);
    EXPECT_EQ(shading::CurrentIOR, 1);
    EXPECT_EQ(shading::ior_stack().count, 0);
}

} // namespace
