// The triangle kind.
#include "primitive_rays.h"

#include "render/api/transform.h"
#include "support/render_fixture.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using primitive_testing::aim;
using primitive_testing::expect_intervals;
using primitive_testing::intersect;
using primitive_testing::wire_of;
using testing_support::expect_near;
using TriangleTest = testing_support::RenderTest;

// Stands for the open end of an interval. It stays below the largest float, so it can be negated
// and compared like an ordinary distance.
constexpr float Far = 1e38f;

// The right triangle (0,0) (1,0) (0,1) in the plane z = 5 of camera space, normal +z: there
// gamma is x and beta is y.
SceneNode *facing_triangle()
{
    // Taken from P1, the edge to P2 runs along x and the edge to P3 along y, so their cross
    // product is +z. The u values are 1 at P2 alone and the v values 1 at P3 alone, so a mapped u
    // reads back the weight of P2 and v the weight of P3.
    const point p1{0, 0, 5}, p2{1, 0, 5}, p3{0, 1, 5};
    const float us[3] = {0, 1, 0}, vs[3] = {0, 0, 1};
    return RiPrimitive("triangle", "P1", &p1, "P2", &p2, "P3", &p3, "u", us, "v", vs, RI_NULL);
}

TEST_F(TriangleTest, InsideTestWithItsTolerances)
{
    SceneNode *node = facing_triangle();
    ASSERT_NE(node, nullptr);
    // Hits are measured as distance along the ray: the length of (0.25, 0.25, 5) is sqrt(0.0625 +
    // 0.0625 + 25), about 5.012, although the direction passed in is not a unit vector.
    const float d = std::sqrt(0.125f + 25);
    // A hit counts as two crossings because the triangle bounds a half-space whose inside lies on
    // the side away from the normal. A ray going up from z = 0 starts inside and leaves at 5,
    // giving -Far to 5; one coming down from z = 8 enters at 3 and never leaves. The tolerance
    // rows bracket the limits: weights summing to 1.00004 pass and 1.0001 fail, x = -0.00004
    // passes and -0.0001 fails, while y has no slack at all.
    expect_intervals(node, {
                               {"camera ray inside", {0, 0, 0}, {0.25f, 0.25f, 5}, 2, -Far, d},
                               {"camera ray beside it", {0, 0, 0}, {2, 2, 5}, 0, 0, 0},
                               {"camera ray on the open side", {0, 0, 0}, {0.25f, 0.25f, -5}, 0, 0, 0},
                               {"from beyond, towards the camera", {0.25f, 0.25f, 8}, {0, 0, -1}, 2, 3, Far},
                               {"through P2", {1, 0, 0}, {0, 0, 1}, 2, -Far, 5},
                               {"through P3", {0, 1, 0}, {0, 0, 1}, 2, -Far, 5},
                               {"along the edge P2 P3", {0.5f, 0.5f, 0}, {0, 0, 1}, 2, -Far, 5},
                               {"beyond P2 P3 within the tolerance", {0.5f, 0.50004f, 0}, {0, 0, 1}, 2, -Far, 5},
                               {"beyond P2 P3", {0.5f, 0.5001f, 0}, {0, 0, 1}, 0, 0, 0},
                               {"beyond P1 P3 within the tolerance", {-0.00004f, 0.5f, 0}, {0, 0, 1}, 2, -Far, 5},
                               {"beyond P1 P3", {-0.0001f, 0.5f, 0}, {0, 0, 1}, 0, 0, 0},
                               {"beyond P1 P2, where there is no tolerance", {0.5f, -0.00001f, 0}, {0, 0, 1}, 0, 0, 0},
                               {"edge-on", {-1, 0.25f, 5}, {1, 0, 0}, 0, 0, 0},
                               {"plane behind the origin", {0.25f, 0.25f, 6}, {0, 0, 1}, 0, 0, 0},
                           });
}

// The planes are chosen so that the normal's largest component is y, then x, then a tie between x
// and y, because the inside test has to drop a coordinate in which the triangle does not collapse
// to a line. In the tie the ray meets the plane x + y = 0 at (0.25, -0.25, 5.5), a distance of
// sqrt(2) from its origin.
TEST_F(TriangleTest, EveryProjectionFindsItsHits)
{
    const struct {
        const char *name;
        point p1, p2, p3, origin, direction;
        float t;
    } cases[] = {
        // The default triangle lies in the object plane y = 0.
        {"default, moved below the camera",
         {0, -1, 0},
         {0, -1, 1},
         {1, -1, 0},
         {0, 0, 0},
         {0.25f, -1, 0.25f},
         std::sqrt(1.125f)},
        {"in a plane x = 5, first edge along z", {5, 0, 0}, {5, 0, 1}, {5, 1, 0}, {0, 0.25f, 0.25f}, {1, 0, 0}, 5},
        {"normal between x and y",
         {0, 0, 5},
         {1, -1, 5},
         {0, 0, 6},
         {-0.75f, -1.25f, 5.5f},
         {1, 1, 0},
         std::sqrt(2.0f)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RiIdentity(nullptr);
        SceneNode *node = RiPrimitive("triangle", "P1", &c.p1, "P2", &c.p2, "P3", &c.p3, RI_NULL);
        aim(c.origin, c.direction);
        ASSERT_EQ(intersect(node), 2);
        // The finite end is the entry or the exit depending on which side of the plane the origin
        // lies, so the test takes whichever is not open.
        const float t = shading::HitEntry > -Far ? shading::HitEntry : shading::HitExit;
        EXPECT_NEAR(t, c.t, 1e-4f);
    }
    // With no parameters, the default triangle after the same move.
    RiIdentity(nullptr);
    RiTranslate(0, -1, 0);
    SceneNode *node = RiPrimitive("triangle", RI_NULL);
    aim({0, 0, 0}, {0.25f, -1, 0.25f});
    EXPECT_EQ(intersect(node), 2);
    // The normal is the same over the whole plane, so an arbitrary P must do.
    shading::P = {};
    node->descriptor->normal(node->instance);
    expect_near(shading::N, {0, 1, 0});
}

TEST_F(TriangleTest, CameraRaysAndTheCameraPlane)
{
    // Wholly behind the camera: never hit by camera rays, but by rays from elsewhere.
    const point b1{0, 0, -5}, b2{1, 0, -5}, b3{0, 1, -5};
    SceneNode *behind = RiPrimitive("triangle", "P1", &b1, "P2", &b2, "P3", &b3, RI_NULL);
    aim({0, 0, 0}, {0.25f, 0.25f, -5});
    // The direction passes straight through the triangle, so the zero comes from the eye test
    // leaving out what lies behind the camera, not from a miss.
    EXPECT_EQ(behind->descriptor->intersect_eye(behind->instance), 0);
    aim({0.25f, 0.25f, 0}, {0, 0, -1});
    EXPECT_EQ(behind->descriptor->intersect(behind->instance), 2);

    // Reaching from behind the camera to ahead of it: hit close to the camera plane, where the
    // slopes of its visible part are far larger than those of its vertices.
    const point c1{-1, 0.5f, -1}, c2{1, 0.5f, -1}, c3{0, 0.5f, 3};
    SceneNode *crossing = RiPrimitive("triangle", "P1", &c1, "P2", &c2, "P3", &c3, RI_NULL);
    // The hit is at (0, 0.5, 0.1), where y / z is 5. At the vertices that ratio is -0.5 and about
    // 0.17, so limits taken from the vertices alone would throw this ray away.
    aim({0, 0, 0}, {0, 0.5f, 0.1f});
    ASSERT_EQ(intersect(crossing), 2);
    EXPECT_NEAR(shading::HitEntry > -Far ? shading::HitEntry : shading::HitExit, std::sqrt(0.26f), 1e-4f);
}

TEST_F(TriangleTest, MappingUsesTheWeightsOfItsOwnHit)
{
    SceneNode *node = facing_triangle();
    const t_rayprimitivetbl &triangle = *node->descriptor;
    // A byte copy of the whole instance, compared after the hits to show that intersecting and
    // mapping leave it unchanged.
    std::vector<unsigned char> before(triangle.size);
    std::memcpy(before.data(), node->instance, triangle.size);

    const struct {
        point at;
        float u, v;
    } cases[] = {
        {{1, 0, 5}, 1, 0}, // P2
        {{0, 1, 5}, 0, 1}, // P3
        {{1 / 3.0f, 1 / 3.0f, 5}, 1 / 3.0f, 1 / 3.0f},
        {{0.5f, 0.25f, 5}, 0.5f, 0.25f},
    };
    // Another triangle tested between the hit and its mapping leaves the hit's weights alone.
    const point o1{0, 0, 5}, o2{0, 4, 5}, o3{4, 0, 5};
    // The ray through (0.1, 0.2) gives this triangle the weights 0.05 and 0.025. If they replaced
    // those of the first hit, u and v below would come out wrong.
    SceneNode *other = RiPrimitive("triangle", "P1", &o1, "P2", &o2, "P3", &o3, RI_NULL);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        aim({c.at.x, c.at.y, 0}, {0, 0, 1});
        ASSERT_EQ(intersect(node), 2);
        aim({0.1f, 0.2f, 0}, {0, 0, 1});
        ASSERT_EQ(intersect(other), 2);
        // The test calls mapping directly, so it has to supply the hit point itself.
        shading::P = c.at;
        ASSERT_EQ(triangle.mapping(node->instance), 1);
        EXPECT_NEAR(shading::u, c.u, 1e-5f);
        EXPECT_NEAR(shading::v, c.v, 1e-5f);
    }
    // Nothing of a hit is written into the instance.
    EXPECT_EQ(std::memcmp(before.data(), node->instance, triangle.size), 0);

    // Each thread keeps its own weights.
    aim({1, 0, 0}, {0, 0, 1});
    ASSERT_EQ(intersect(node), 2);
    // The second thread hits P3 and is joined before the mapping below, so its hit is certainly
    // the later one. Weights shared between threads would give u = 0 and v = 1 instead of 1 and 0.
    std::thread([&] {
        aim({0, 1, 0}, {0, 0, 1});
        intersect(node);
    }).join();
    shading::P = {1, 0, 5};
    triangle.mapping(node->instance);
    EXPECT_NEAR(shading::u, 1, 1e-5f);
    EXPECT_NEAR(shading::v, 0, 1e-5f);

    triangle.normal(node->instance);
    expect_near(shading::N, {0, 0, 1});
    // With u equal to x and v equal to y, the derivatives are the plain x and y axes.
    triangle.derivatives(node->instance, node->node_matrix);
    expect_near(shading::dPdu, {1, 0, 0});
    expect_near(shading::dPdv, {0, 1, 0});
}

TEST_F(TriangleTest, WireBoxAndErrors)
{
    RiScale(3, 3, 3); // the wire is in camera space already: the node matrix is not applied again
    const point p1{0, 0, 1}, p2{1, 0, 2}, p3{0, 1, 3};
    SceneNode *node = RiPrimitive("triangle", "P1", &p1, "P2", &p2, "P3", &p3, RI_NULL);
    const auto edges = wire_of(node);
    ASSERT_EQ(edges.size(), 3u);
    // The edges run P1 to P2, P2 to P3 and back to P1. The scale shows once in each point: P2 (1,
    // 0, 2) becomes (3, 0, 6), where a second scaling would give (9, 0, 18).
    expect_near(edges[0].from, {0, 0, 3});
    expect_near(edges[0].to, {3, 0, 6});
    expect_near(edges[1].to, {0, 3, 9});
    expect_near(edges[2].to, {0, 0, 3});

    BoundingBox box;
    ASSERT_TRUE(node->descriptor->bounds(node->instance, box));
    expect_near(box.min, {0, 0, 3}, 1e-3f);
    expect_near(box.max, {3, 3, 9}, 1e-3f);

    // A parameter name with a null value refuses the whole primitive: no node comes back and one
    // message is recorded.
    EXPECT_EQ(RiPrimitive("triangle", "u", nullptr, RI_NULL), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"trinagleのパラメータに誤りがある"});
}

} // namespace
