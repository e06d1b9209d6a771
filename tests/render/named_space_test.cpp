/*
 * Checks how points are carried between named coordinate spaces, with camera space as the meeting
 * point of each conversion. Tests build up the current transform, enter it under a name with
 * RiCoordinateSystem or RiWorldBegin, then compare transform() with positions worked out by hand.
 * Order matters, since a name keeps the transform in force when it was entered. The "shader" and
 * "object" spaces are instead read from the shading globals at the time of the call.
 */
#include "render/api/transform.h"
#include "render/core/render_context.h"
#include "render/scene/scene.h"
#include "support/render_fixture.h"

#include <string>

namespace {

using testing_support::expect_near;
using NamedSpaceTest = testing_support::RenderTest;

TEST_F(NamedSpaceTest, CameraSynonymsAndUnknownNamesAreTheIdentity)
{
    const point p{1, 2, 3};
    RiTranslate(5, 5, 5); // CurrentTransform plays no part in these
    // This test makes no RiWorldBegin call, so "world" counts as unknown here, just like
    // "nowhere".
    const char *pairs[][2] = {{"current", "camera"}, {"camera", "current"}, {"camera", "camera"},
                              {"nowhere", "camera"}, {"camera", "nowhere"}, {"world", "screen"},
                              {"shader", "shader"},  {"object", "camera"},  {"camera", "shader"}};
    for (auto &pair : pairs) {
        SCOPED_TRACE(std::string(pair[0]) + " -> " + pair[1]);
        expect_near(transform(pair[0], pair[1], p), p);
    }
    expect_near(transform("current", p), p);
    // An unknown name is not an error: the point comes back unchanged and no message is raised.
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(NamedSpaceTest, WorldNamedAtWorldBeginMapsToCamera)
{
    // A camera 5 units back: world origin lies at z = 5 in camera space.
    RiTranslate(0, 0, 5);
    _RiRotY(0.25f);
    RiWorldBegin();
    const point world_origin_in_camera = eyetransform({0, 0, 0}, fotrel::current_transform());
    expect_near(transform("world", "camera", {0, 0, 0}), world_origin_in_camera);
    expect_near(transform("camera", "world", world_origin_in_camera), {0, 0, 0});
    expect_near(transform("world", world_origin_in_camera), {0, 0, 0}); // from camera space

    // A second name: from one named space to another goes through camera space.
    RiTranslate(1, 0, 0);
    RiCoordinateSystem("shifted");
    expect_near(transform("shifted", "world", {0, 0, 0}), {1, 0, 0});
    expect_near(transform("world", "shifted", {1, 0, 0}), {0, 0, 0});

    // The array is converted in place and its own address returned; each point gains 1 in x.
    point points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(RiTransformPoints("shifted", "world", 3, points), points);
    expect_near(points[0], {1, 0, 0});
    expect_near(points[1], {2, 0, 0});
    expect_near(points[2], {1, 0, 1});
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(NamedSpaceTest, IdentityWithANameMovesCurrentToThatSpace)
{
    RiTranslate(0, 0, 5);
    RiWorldBegin();
    RiTranslate(3, 0, 0);
    // Replaces the current transform, so the translation by 3 must vanish; left in, it would put x
    // off by 3.
    RiIdentity("world");
    // CurrentTransform is now camera -> world: the world origin (camera z = 5) goes to 0.
    expect_near(eyetransform({0, 0, 5}, fotrel::current_transform()), {0, 0, 0});
}

TEST_F(NamedSpaceTest, NamesAreCopiedAndMatchedExactly)
{
    char name[] = "mine";
    RiTranslate(2, 0, 0);
    RiCoordinateSystem(name);
    name[0] = 'x'; // the caller's buffer changes after the call
    expect_near(transform("mine", "camera", {0, 0, 0}), {2, 0, 0});
    expect_near(transform("Mine", "camera", {0, 0, 0}), {0, 0, 0}); // case-sensitive
    // The buffer now reads "xine"; a table that kept the caller's pointer would find it and give x
    // = 2.
    expect_near(transform("xine", "camera", {0, 0, 0}), {0, 0, 0});

    // The translations add up to 7, so x = 7 below would mean the later entry had won.
    RiTranslate(5, 0, 0);
    RiCoordinateSystem("mine"); // the first of equal names wins
    expect_near(transform("mine", "camera", {0, 0, 0}), {2, 0, 0});
}

TEST_F(NamedSpaceTest, ThirtyThirdNameOverflows)
{
    std::string names[33];
    // Translations accumulate, so space i has its origin at camera x = i + 1: space31, the 32nd
    // and last to fit, lies at 32.
    for (int i = 0; i < 33; ++i) {
        names[i] = "space" + std::to_string(i);
        RiTranslate(1, 0, 0);
        RiCoordinateSystem(names[i].c_str());
    }
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"名前付座標系のバッファオーバーフロー"});
    EXPECT_EQ(RiStatus(), -1);
    expect_near(transform("space31", "camera", {0, 0, 0}), {32, 0, 0});
    expect_near(transform("space32", "camera", {0, 0, 0}), {0, 0, 0}); // not stored
}

TEST_F(NamedSpaceTest, SingularCurrentTransformIsReportedAndTheNameStillEntered)
{
    RiScale(0, 1, 1);
    RiCoordinateSystem("flat");
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"逆行列が有りません"});
    EXPECT_EQ(fotrel::render_context().transforms.space_count, 1);
    EXPECT_STREQ(fotrel::render_context().transforms.spaces[0].name, "flat");
}

TEST_F(NamedSpaceTest, ShaderAndObjectSpacesFollowTheRunningShaderAndTheShadedSolid)
{
    // This matrix leads from camera to shader, whereas node_matrix below leads from object to
    // camera, so the two are inverted in opposite cases.
    Matrix camera_to_shader = IdentityMatrix;
    camera_to_shader[3][0] = -4; // the shader sits at camera x = 4
    t_rayshader surface{};
    surface.space = &camera_to_shader;
    SceneNode solid{};
    solid.node_matrix = IdentityMatrix;
    solid.node_matrix[0][0] = 2;
    solid.node_matrix[3][2] = 10;
    shading::CurrentLight = &surface;
    shading::CurrentSolid = &solid;

    expect_near(transform("shader", {4, 0, 0}), {0, 0, 0});
    expect_near(transform("shader", "camera", {0, 0, 0}), {4, 0, 0});
    expect_near(transform("object", "camera", {1, 0, 0}), {2, 0, 10});
    expect_near(transform("object", {2, 0, 10}), {1, 0, 0});
    // Through camera space: (1, 0, 0) doubles in x and moves to (2, 0, 10), then x - 4 gives -2.
    expect_near(transform("object", "shader", {1, 0, 0}), {-2, 0, 10});

    t_raylight light{};
    shading::CurrentLight = &light; // a light has no shader space of its own
    expect_near(transform("shader", {4, 0, 0}), {4, 0, 0});

    // Both globals point at locals of this test and must be cleared before those go out of scope.
    shading::CurrentLight = nullptr;
    shading::CurrentSolid = nullptr;
}

} // namespace
