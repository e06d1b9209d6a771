// Rays through CSG objects: merged intervals, rays from inside, misses.
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/trace/trace_context.h"
#include "support/render_fixture.h"
#include "support/test_shaders.h"

#include "platform/abort_point.h"

#include <functional>

namespace {

using testing_support::expect_near;
using TracerTest = testing_support::RenderTest;

// On the ray from the origin along +z, the sphere has its boundaries at z - r and z + r, so
// sphere_at(5) gives 4 and 6. A negative z puts it behind the eye. Called inside a solid block, it
// adds a child to that block.
SceneNode *sphere_at(float z, float r = 1)
{
    const point centre{0, 0, z};
    return RiPrimitive("sphere", "Sc", &centre, "Sr", &r, RI_NULL);
}

// The boundary distances of an object's event list along the camera ray +z.
std::vector<float> boundaries(SceneNode *object)
{
    // With the eye at the origin and a direction of length 1, an event's distance is also its z
    // coordinate, which keeps the expected lists easy to work out.
    shading::E = {0, 0, 0};
    shading::I = {0, 0, 1};
    // The merge table starts empty for each call, so the events of an earlier object take no room
    // from this one.
    fotrel::trace_context().merge.used = 0;
    std::vector<float> distances;
    // The distances are copied out of the linked events, so the result does not depend on the
    // table once the next call uses it again.
    for (const fotrel::t_csg *event = fotrel::intersect_object(object, fotrel::RAY_EYE); event; event = event->next)
        distances.push_back(event->distance);
    return distances;
}

TEST_F(TracerTest, SolidsKeepTheBoundariesOfTheirRegion)
{
    struct Case {
        const char *name;
        const char *type;
        std::function<void()> children;
        // The boundaries in ray order; an empty list means a miss. Spheres at 5 and 6 cover [4, 6]
        // and [5, 7]: the union runs from 4 to 7, the difference keeps [4, 5] and the intersection
        // [5, 6].
        std::vector<float> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"union of overlapping spheres", "union", [] { sphere_at(5); sphere_at(6); }, {4, 7}},
        {"union of apart spheres", "union", [] { sphere_at(5); sphere_at(10); }, {4, 6, 9, 11}},
        {"difference cuts the back", "difference", [] { sphere_at(5); sphere_at(6); }, {4, 5}},
        {"difference inside", "difference", [] { sphere_at(5, 2); sphere_at(5, 1); }, {3, 4, 6, 7}},
        {"difference by a container is empty", "difference", [] { sphere_at(5); sphere_at(5, 3); }, {}},
        {"intersection is the lens", "intersection", [] { sphere_at(5); sphere_at(6); }, {5, 6}},
        {"intersection of disjoint spheres is empty", "intersection", [] { sphere_at(5); sphere_at(10); }, {}},
        {"primitive solid keeps every surface", "primitive", [] { sphere_at(5); sphere_at(6); }, {4, 5, 6, 7}},
        {"three children chain", "union", [] { sphere_at(5); sphere_at(6); sphere_at(7); }, {4, 8}},
        {"a group misses with its first child", "group", [] { sphere_at(-5); sphere_at(6); }, {}},
        {"a union goes on without its first", "union", [] { sphere_at(-5); sphere_at(6); }, {5, 7}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its solid in a fresh renderer, so the objects of the case before cannot
        // mix in.
        RiBegin(nullptr);
        SceneNode *solid = RiSolidBegin(c.type);
        c.children();
        RiSolidEnd();
        // The comparison is exact, which works because the distances are small whole numbers that
        // a float holds without rounding.
        EXPECT_EQ(boundaries(solid), c.expected);
    }
}

TEST_F(TracerTest, NestedSolidsCombineTheirRegions)
{
    // union(difference(a, b), c): the difference leaves [4, 5], the union adds [9, 11].
    SceneNode *outer = RiSolidBegin("union");
    RiSolidBegin("difference");
    sphere_at(5);
    sphere_at(6);
    RiSolidEnd();
    sphere_at(10);
    RiSolidEnd();
    EXPECT_EQ(boundaries(outer), (std::vector<float>{4, 5, 9, 11}));

    // intersection(union(a, b), c)
    RiBegin(nullptr);
    // The union's spheres touch at 6, so [4, 6] and [6, 8] join to [4, 8]. The third sphere's
    // [5.5, 7.5] lies inside that, and a seam left at 6 would show up as extra boundaries.
    SceneNode *lens = RiSolidBegin("intersection");
    RiSolidBegin("union");
    sphere_at(5);
    sphere_at(7);
    RiSolidEnd();
    sphere_at(6.5f);
    RiSolidEnd();
    EXPECT_EQ(boundaries(lens), (std::vector<float>{5.5f, 7.5f}));
}

TEST_F(TracerTest, BoundsGateTheirSolid)
{
    // The box spans 10 to 11 on each axis, so the ray along z passes it by. The sphere at 5 lies
    // on the ray, so an empty result shows that the bound was tested before the child.
    const float far_box[6] = {10, 11, 10, 11, 10, 11};
    SceneNode *solid = RiSolidBegin("union");
    RiBound(far_box);
    sphere_at(5);
    RiSolidEnd();
    EXPECT_TRUE(boundaries(solid).empty());
}

TEST_F(TracerTest, MergeTableOverflowIsReported)
{
    // The printing handler returns, so boundaries() comes back after the overflow and the message
    // can be checked.
    RiErrorHandler(RiErrorPrint);
    SceneNode *solid = RiSolidBegin("union");
    // Neighbours are only 0.01 apart, so all the spheres overlap: the centres run from 5 to 6.28.
    // Together they bring 258 boundaries into the merge.
    for (int i = 0; i < 129; ++i)
        sphere_at(5 + 0.01f * float(i));
    RiSolidEnd();
    boundaries(solid);
    EXPECT_EQ(recorder.texts().back(), "マージテーブルオーバフロー");
    // With the default handler a render step ends there.
    RiErrorHandler(RiErrorAbort);
    // The abort point is made inside the tested block, so it exists while the tracer runs and is
    // gone once the exception has left the block.
    EXPECT_THROW(
        {
            platform::AbortPoint step;
            boundaries(solid);
        },
        platform::RenderStepAbort);
}

TEST_F(TracerTest, HitShadesTheSurfaceAndAMissGetsTheBackground)
{
    RiBackColor({0.1f, 0.2f, 0.3f});
    // The attribute block keeps the colour and the surface shader with the ball and restores the
    // outer attributes afterwards.
    RiAttributeBegin();
    RiColor({1, 0.5f, 0});
    RiSurface(&testing_support::ConstantSurface, RI_NULL);
    SceneNode *ball = sphere_at(5);
    RiAttributeEnd();
    // The trace below starts at the scene group, and this instance is what places the ball there.
    RiSolidInstance(ball);
    SceneGroup *scene = &fotrel::render_context().scene.scene_group;

    shading::E = {0, 0, 0};
    shading::I = {0, 0, 1};
    EXPECT_EQ(fotrel::trace(scene, fotrel::RAY_EYE), 1);
    EXPECT_EQ(shading::Ci, color(1, 0.5f, 0));
    // The near side of the ball is at 5 - 1 = 4, and its outward normal there points back at the
    // eye.
    expect_near(shading::P, {0, 0, 4});
    expect_near(shading::N, {0, 0, -1});
    EXPECT_EQ(shading::CurrentIOR, 1); // what the hit pushed is popped

    // Straight up from the origin, the ray stays at least 5 away from the ball's centre, well
    // outside its radius of 1.
    shading::I = {0, 1, 0};
    EXPECT_EQ(fotrel::trace(scene, fotrel::RAY_EYE), 0);
    EXPECT_EQ(shading::Ci, color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(shading::Oi, color(0, 0, 0));
    // N still reads as it did after the hit.
    expect_near(shading::N, {0, 0, -1});
}

TEST_F(TracerTest, ARayFromInsideLeavesThroughTheFarSide)
{
    RiInterior(&testing_support::CountingShader, RI_NULL); // the scene group's record
    RiAttributeBegin();
    RiSurface(&testing_support::ConstantSurface, RI_NULL);
    RiRefract(1.5f);
    SceneNode *ball = sphere_at(0, 2);
    RiAttributeEnd();
    RiSolidInstance(ball);
    // The counter is shared by the tests that use this shader, so it is zeroed just before the
    // trace.
    testing_support::interior_calls() = 0;
    shading::E = {0, 0, 0.5f};
    shading::I = {0, 0, 1};
    EXPECT_EQ(fotrel::trace(&fotrel::render_context().scene.scene_group, fotrel::RAY_GENERAL), 1);
    // The ball reaches to z = 2 and the ray starts at 0.5, which leaves 1.5 to the exit. The near
    // side at -2 lies behind the start and must not be taken.
    EXPECT_NEAR(shading::HitEntry, 1.5f, 1e-5f);
    expect_near(shading::N, {0, 0, -1});    // reversed to face the ray
    EXPECT_NEAR(shading::eta, 1.0f, 1e-6f); // out into the air
    EXPECT_EQ(testing_support::interior_calls(), 1);
}

} // namespace
