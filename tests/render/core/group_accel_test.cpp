// The hierarchy over a group's instances gives exactly the image of the plain walk.
#include "fotrel/options.h"
#include "fotrel/render.h"
#include "fotrel/shaders.h"
#include "render/core/group_accel.h"
#include "render/core/render_context.h"
#include "render/shading/random.h"
#include "support/recording_display.h"
#include "support/render_fixture.h"

#include <set>

namespace {

using AccelTest = testing_support::RenderTest;

short shade_by_normal(void *)
{
    // The two normal components move from -1..1 into 0..1, so a hit on the wrong surface or at the
    // wrong place changes red or green. Blue carries the surface colour and tells instances apart.
    shading::Ci = color(shading::N.x * 0.5f + 0.5f, shading::N.y * 0.5f + 0.5f, shading::Cs.b);
    shading::Oi = color(1, 1, 1);
    return 0;
}
constexpr t_rayshadertbl ByNormal{0, nullptr, shade_by_normal, nullptr};

// Many overlapping spheres, a CSG object, a triangle, and an unbounded floor.
std::vector<int> render(bool accelerated)
{
    RiBegin(nullptr);
    testing_support::RecordingDisplay &display = testing_support::record_display(64, 48);
    RiPixelStep(1, 1);
    RiWorldBegin();
    RiSurface(&ByNormal, RI_NULL);
    // Centres move 0.1 in x per step, from -3 to 2.9, while radii are 0.3 to 0.45, so neighbours
    // crowd each other and the nearest hit has to be picked among several. For i = 10 the depth is
    // 6 + 1 * 0.3 = 6.3 and the radius 0.3 + 0.05 * 2 = 0.4.
    for (int i = 0; i < 60; ++i) {
        RiAttributeBegin();
        RiColor({(i % 7) / 7.0f, 0, (i % 5) / 5.0f});
        const point centre{-3 + 0.1f * i, std::sin(i * 0.7f), 6 + (i % 9) * 0.3f};
        const float radius = 0.3f + 0.05f * (i % 4);
        RiSolidInstance(RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL));
        RiAttributeEnd();
    }
    // The node is kept because the solid is only described here; RiSolidInstance puts it into the
    // scene once it is closed. The centres are about 0.41 apart and the default radius is 1, so
    // the second sphere cuts deep into the first.
    SceneNode *carved = RiSolidBegin("difference");
    const point a{1, 1, 5}, b{1.3f, 1.2f, 4.8f};
    RiPrimitive("sphere", "Sc", &a, RI_NULL);
    RiPrimitive("sphere", "Sc", &b, RI_NULL);
    RiSolidEnd();
    RiSolidInstance(carved);
    const point p1{-2, -1, 4}, p2{-1, -1, 4}, p3{-1.5f, 0, 4}, floor{0, -1.5f, 0};
    RiSolidInstance(RiPrimitive("triangle", "P1", &p1, "P2", &p2, "P3", &p3, RI_NULL));
    RiSolidInstance(RiPrimitive("plane", "Pd", &floor, RI_NULL));
    RiWorldEnd();
    const auto &accelerations = fotrel::render_context().accelerations;
    EXPECT_EQ(accelerations.size(), 1u); // the scene group: large enough to be worth it
    // Must come after RiWorldEnd, when the hierarchy exists, and before the first step; without an
    // entry the render falls back to the plain walk.
    if (!accelerated)
        fotrel::render_context().accelerations.clear();
    // Both renders have to draw the same random numbers. Without a fresh generator the second
    // would go on where the first left off, and the images could differ for that reason alone.
    fotrel::random_generator() = fotrel::Random{};
    while (RiRayExec(1) == 0) {
    }
    return display.values;
}

TEST_F(AccelTest, HierarchyAndPlainWalkGiveTheSameImage)
{
    const std::vector<int> plain = render(false);
    // Two blank images would be equal as well, so the comparison counts only if the picture has
    // many distinct values.
    EXPECT_GT(std::set<int>(plain.begin(), plain.end()).size(), 40u);
    EXPECT_EQ(render(true), plain);
}

// One object: a long union of spheres with a nested difference among its operands, and a long
// primitive solid.
std::vector<int> render_chains(bool accelerated)
{
    RiBegin(nullptr);
    testing_support::RecordingDisplay &display = testing_support::record_display(64, 48);
    RiPixelStep(1, 1);
    RiWorldBegin();
    RiSurface(&ByNormal, RI_NULL);
    SceneNode *beads = RiSolidBegin("union");
    for (int i = 0; i < 40; ++i) {
        const point centre{-3 + 0.15f * i, 0.8f * std::sin(i * 0.5f), 6 + 0.5f * std::cos(i * 0.3f)};
        const float radius = 0.35f;
        RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
        // Opened while the union is still open, the difference becomes one of its operands, in the
        // middle of the chain with spheres before and after it. Its node is not needed, as it is
        // reached through beads.
        if (i == 20) {
            RiSolidBegin("difference");
            const point a{0, -1.5f, 5}, b{0.3f, -1.3f, 4.6f};
            RiPrimitive("sphere", "Sc", &a, RI_NULL);
            RiPrimitive("sphere", "Sc", &b, RI_NULL);
            RiSolidEnd();
        }
    }
    RiSolidEnd();
    RiSolidInstance(beads);
    SceneNode *shells = RiSolidBegin("primitive");
    for (int i = 0; i < 20; ++i) {
        const point centre{-2 + 0.2f * i, 1.6f, 7};
        const float radius = 0.3f;
        RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
    }
    RiSolidEnd();
    RiSolidInstance(shells);
    RiWorldEnd();
    // One for beads and one for shells; the nested difference has just two operands and gets none
    // of its own.
    EXPECT_EQ(fotrel::render_context().chains.size(), 2u);
    if (!accelerated)
        fotrel::render_context().chains.clear();
    fotrel::random_generator() = fotrel::Random{};
    while (RiRayExec(1) == 0) {
    }
    return display.values;
}

TEST_F(AccelTest, LongSolidsGiveTheSameImageThroughTheirHierarchy)
{
    const std::vector<int> plain = render_chains(false);
    EXPECT_GT(std::set<int>(plain.begin(), plain.end()).size(), 40u); // a picture, not a blank
    EXPECT_EQ(render_chains(true), plain);
}

TEST_F(AccelTest, ObjectBoundsCoverTheirLeaves)
{
    SceneNode *solid = RiSolidBegin("union");
    const point a{0, 0, 5}, b{3, 0, 5};
    RiPrimitive("sphere", "Sc", &a, RI_NULL);
    RiPrimitive("sphere", "Sc", &b, RI_NULL);
    RiSolidEnd();
    BoundingBox box;
    ASSERT_TRUE(fotrel::object_bounds(solid, box));
    // Spheres without a radius have radius 1, so x runs from 0 - 1 to 3 + 1.
    testing_support::expect_near(box.min, {-1, -1, 4});
    testing_support::expect_near(box.max, {4, 1, 6});
    // A plane has no finite box, which is reported by the result.
    EXPECT_FALSE(fotrel::object_bounds(RiPrimitive("plane", RI_NULL), box));
}

} // namespace
