// The primitive table, RiPrimitive and the sphere and box kinds.
#include "primitive_rays.h"

#include "fotrel/primitive.h"
#include "render/api/transform.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/geometry/sphere.h"
#include "render/scene/scene.h"
#include "support/render_fixture.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using primitive_testing::aim;
using primitive_testing::expect_intervals;
using primitive_testing::intersect;
using primitive_testing::RecordingDrawer;
using testing_support::expect_near;
using PrimitiveTest = testing_support::RenderTest;

constexpr float Pi = std::numbers::pi_v<float>;

const fotrel::SphereInstance &sphere_of(const SceneNode *node)
{
    return *static_cast<const fotrel::SphereInstance *>(node->instance);
}

// Rays that never meet an unbounded kind ahead of their origin, in the object space of its
// default instance: parallel to it, or running away from it. Every unbounded kind needs one.
const struct {
    const char *kind;
    point origin, direction;
} AwayRays[] = {
    {"plane", {0, 1, 0}, {0, 1, 0}},     {"plane", {0, 1, 0}, {1, 0, 0}},    {"cut", {0, 1, 0}, {0, 1, 0}},
    {"cutdisk", {0, 0, -1}, {0, 0, -1}}, {"cone", {0.5f, 0, 3}, {0, 0, 1}}, // up the axis inside the upper nappe
    {"hyper1", {0, 0, 0}, {0, 0, 1}},                                       // up the axis inside the throat
    {"hyper2", {0, 0, -1}, {1, 0, 0}},                                      // between the sheets
    {"cylinder", {2, 0, 0}, {0, 0, 1}},  {"cylinder", {2, 0, 0}, {1, 0, 0}}, {"paraboloid", {2, 0, 1}, {1, 0, 0}},
};

bool reads_a_model_file(const char *kind)
{
    return std::strcmp(kind, "mode") == 0 || std::strcmp(kind, "dxf") == 0 || std::strcmp(kind, "vni") == 0;
}

TEST_F(PrimitiveTest, EveryKindIsHitByARayThroughItAndMissedByOnePast)
{
    for (const PrimitiveKind *kind = PrimitiveTable; kind->name; ++kind) {
        SCOPED_TRACE(kind->name);
        if (reads_a_model_file(kind->name))
            continue; // no defaults: a model comes from its file (tests/render/models)
        RiBegin(nullptr);
        RiTranslate(0, 0, 5);
        _RiRotX(-Pi / 3); // tilted so that the flat kinds face the camera whichever axis is their normal
        SceneNode *node = RiPrimitive(kind->name, RI_NULL); // every kind has defaults
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->descriptor, find_primitive_kind(kind->name));
        EXPECT_EQ(node->type, NODE_PRIMITIVE);

        aim({0, 0, 0}, {0.01f, 0.02f, 1});
        ASSERT_NE(intersect(node), 0);
        EXPECT_LE(shading::HitEntry, shading::HitExit);
        const point hit = shading::E + shading::HitEntry * shading::I;
        BoundingBox box;
        ASSERT_NE(node->descriptor->bounds, nullptr);
        if (node->descriptor->bounds(node->instance, box)) {
            EXPECT_GE(hit.x, box.min.x - 1e-4f);
            EXPECT_LE(hit.z, box.max.z + 1e-4f);
            EXPECT_GE(hit.z, box.min.z - 1e-4f);
            aim({0, 0, 0}, {1, 0, 1});
            EXPECT_EQ(intersect(node), 0);
            aim({10, 0, 5}, {0, 1, 0});
            EXPECT_EQ(intersect(node), 0);
            continue;
        }
        // Unbounded: a half-space reports the whole line, but nothing of it ahead of the origin.
        int away = 0;
        for (const auto &ray : AwayRays) {
            if (std::strcmp(ray.kind, kind->name) != 0)
                continue;
            ++away;
            const Matrix &m = fotrel::current_transform();
            aim(eyetransform(ray.origin, m), eyerotate(ray.direction, m));
            const short count = intersect(node);
            EXPECT_TRUE(count == 0 || shading::HitExit < 0)
                << "interval " << shading::HitEntry << " .. " << shading::HitExit;
        }
        EXPECT_GT(away, 0) << "no ray that misses this unbounded kind";
    }
}

TEST_F(PrimitiveTest, UnknownKindAndBadParametersGiveNoNode)
{
    EXPECT_EQ(RiPrimitive("Sphere", RI_NULL), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"未登録のプリミティブを指定した"});
    EXPECT_EQ(RiStatus(), -1);

    recorder.clear();
    const float r = 2;
    EXPECT_EQ(RiPrimitive("sphere", "Sc", nullptr, "Sr", &r, RI_NULL), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"球のパラメータに誤りがある"});
    EXPECT_EQ(fotrel::render_context().scene.objects, nullptr);
    // The error stays until it is collected, and discards correct primitives too.
    EXPECT_EQ(RiPrimitive("sphere", RI_NULL), nullptr);
    EXPECT_EQ(RiStatus(), -1);
    EXPECT_NE(RiPrimitive("sphere", RI_NULL), nullptr);
}

TEST_F(PrimitiveTest, SphereParametersGoToCameraSpaceButTheRadiusIsNotScaled)
{
    RiTranslate(1, 2, 3);
    RiScale(2, 2, 2);
    _RiRotZ(Pi / 2);
    const point centre{1, 0, 0}, pole{1, 0, 0}, equator{0, 1, 0};
    const float radius = 0.5f, later = 3;
    const RiParam params[] = {{"Sc", &centre},  {"Sr", &radius}, {"unknown", &radius}, {"Sp", &pole},
                              {"Se", &equator}, {"Sr", &later},  {nullptr, nullptr}};
    SceneNode *node = RiPrimitiveV("sphere", params);
    ASSERT_NE(node, nullptr);
    const fotrel::SphereInstance &s = sphere_of(node);
    expect_near(s.centre, {1, 4, 3}); // (1,0,0) turned to (0,1,0), scaled by 2, moved
    EXPECT_EQ(s.radii[0], 3);         // the later pair wins; no scaling
    EXPECT_EQ(s.radius2, 9);
    expect_near(s.pole, {0, 1, 0});
    expect_near(s.equator, {-1, 0, 0});
    EXPECT_EQ(node->node_matrix, fotrel::current_transform());
    EXPECT_EQ(node->attributes, &fotrel::render_context().default_attributes);
}

TEST_F(PrimitiveTest, SphereIntervals)
{
    RiTranslate(0, 0, 5);
    SceneNode *node = RiPrimitive("sphere", RI_NULL);
    ASSERT_NE(node, nullptr);
    expect_intervals(node, {
                               {"camera ray through the centre", {0, 0, 0}, {0, 0, 1}, 2, 4, 6},
                               {"camera ray away from it", {0, 0, 0}, {0, 0, -1}, 0, 0, 0},
                               {"from inside", {0, 0, 5}, {0, 0, 1}, 2, -1, 1},
                               {"from outside, pointing away", {0, 0, 7.5f}, {0, 0, 1}, 0, 0, 0},
                               {"tangent", {1, 0, 0}, {0, 0, 1}, 0, 0, 0},
                               {"grazing within the tolerance", {0.99999f, 0, 0}, {0, 0, 1}, 0, 0, 0},
                               {"just inside the tolerance", {0.9999f, 0, 0}, {0, 0, 1}, 2, 5 - 0.01414f, 5 + 0.01414f},
                               {"sideways", {-3, 0, 5}, {1, 0, 0}, 2, 2, 4},
                           });
}

// Rays that start far from a closed surface, as reflections of a distant floor and their
// shadow rays do: one through the middle gets the interval, one that passes two radii away
// gets none, whatever the distance of its origin. Many directions, because the rounding of a
// unit vector differs from one direction to the next.
TEST_F(PrimitiveTest, RaysFromFarAwayMeetOnlyWhatTheyPassThrough)
{
    const point centre{3, -2, 7};
    const float radius = 0.5f;
    const point radii{radius, radius, radius};
    for (const char *kind : {"sphere", "ellipsoid"}) {
        RiBegin(nullptr);
        SceneNode *node = std::strcmp(kind, "sphere") == 0 ? RiPrimitive(kind, "Sc", &centre, "Sr", &radius, RI_NULL)
                                                           : RiPrimitive(kind, "Sc", &centre, "Ss", &radii, RI_NULL);
        ASSERT_NE(node, nullptr);
        for (float distance : {1e2f, 1e3f, 1e4f}) {
            for (int k = 0; k < 200; ++k) {
                const double a = 0.37 * k, b = 0.11 * k;
                const point d = fotrel::normalize({float(std::cos(a) * std::sin(b + 0.3)),
                                                   float(std::sin(a) * std::sin(b + 0.3)), float(std::cos(b + 0.3))});
                const point side = fotrel::normalize(fotrel::cross(d, {0.3f, 0.5f, 0.8f}));
                SCOPED_TRACE(testing::Message() << kind << " from " << distance << ", direction " << k);
                aim(centre - distance * d, d);
                ASSERT_EQ(intersect(node), 2);
                EXPECT_NEAR(shading::HitEntry, distance - radius, 2e-3f * distance / 1e3f + 1e-4f);
                EXPECT_NEAR(shading::HitExit, distance + radius, 2e-3f * distance / 1e3f + 1e-4f);
                aim(centre - distance * d + 2 * radius * side, d);
                EXPECT_EQ(intersect(node), 0);
            }
        }
    }
}

TEST_F(PrimitiveTest, SphereNormalMappingAndDerivatives)
{
    RiTranslate(0, 0, 5);
    SceneNode *node = RiPrimitive("sphere", RI_NULL);
    const t_rayprimitivetbl &sphere = *node->descriptor;
    const struct {
        point offset;
        float u, v;
    } cases[] = {
        {{0, 0, 1}, 0.5f, 1},     // the pole
        {{0, 0, -1}, 0.5f, 0},    // the opposite end
        {{0, 1, 0}, 0.25f, 0.5f}, // a quarter turn from the equator axis
        {{0, -1, 0}, 0.75f, 0.5f}, {{-1, 0, 0}, 0.5f, 0.5f},
        {{1, 0, 0}, 1, 0.5f}, // on the equator axis itself: the seam
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << "," << c.offset.z);
        shading::P = point(0, 0, 5) + c.offset;
        sphere.normal(node->instance);
        expect_near(shading::N, c.offset);
        EXPECT_EQ(sphere.mapping(node->instance), 1);
        EXPECT_NEAR(shading::u, c.u, 1e-5f);
        EXPECT_NEAR(shading::v, c.v, 1e-5f);
    }
    shading::P = {0, 1, 5};
    sphere.normal(node->instance);
    sphere.mapping(node->instance);
    sphere.derivatives(node->instance, node->node_matrix);
    expect_near(shading::dPdu, {-1, 0, 0});
    expect_near(shading::dPdv, {0, 0, 1}); // N x dPdu
}

TEST_F(PrimitiveTest, SphereWireIsDrawnThroughTheNodeMatrix)
{
    RiTranslate(0, 0, 5);
    RiScale(2, 2, 2);
    SceneNode *node = RiPrimitive("sphere", RI_NULL);
    RecordingDrawer drawer;
    EXPECT_EQ(node->descriptor->wire(node->instance, node->node_matrix, drawer), 1);
    ASSERT_EQ(drawer.segments.size(), 56u);
    for (const WireSegment &segment : drawer.segments) {
        // Traced with radius 1, drawn scaled by the node matrix.
        EXPECT_NEAR(fotrel::length(segment.from - point(0, 0, 5)), 2, 1e-4f);
        EXPECT_NEAR(fotrel::length(segment.to - point(0, 0, 5)), 2, 1e-4f);
    }
    // Meridian k runs from the south pole at position 4k to the north pole at 4k + 3.
    expect_near(drawer.segments[0].from, {0, 0, 3});
    expect_near(drawer.segments[3].to, {0, 0, 7});
    // The parallels join neighbouring meridians at the same height.
    for (int i = 32; i < 56; ++i)
        EXPECT_NEAR(drawer.segments[i].from.z, drawer.segments[i].to.z, 1e-5f);
    EXPECT_EQ(RiSolidInstance(node)->object, node);
    BoundingBox box;
    ASSERT_TRUE(node->descriptor->bounds(node->instance, box));
    expect_near(box.min, {-1, -1, 4});
    expect_near(box.max, {1, 1, 6});
}

const float unit_box[6] = {-1, 1, -1, 1, -1, 1};

TEST_F(PrimitiveTest, RotatedBoxGetsACameraBoxAroundEveryCorner)
{
    RiTranslate(0, 0, 5);
    _RiRotZ(Pi / 4);
    SceneNode *node = RiPrimitive("bound", "bound", unit_box, RI_NULL);
    ASSERT_NE(node, nullptr);
    BoundingBox box;
    ASSERT_TRUE(node->descriptor->bounds(node->instance, box));
    const float r = std::sqrt(2.0f);
    expect_near(box.min, {-r, -r, 4});
    expect_near(box.max, {r, r, 6});
    for (int i = 0; i < 8; ++i) {
        const point corner =
            eyetransform({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f}, fotrel::current_transform());
        EXPECT_GE(corner.x, box.min.x - 1e-5f);
        EXPECT_LE(corner.x, box.max.x + 1e-5f);
        EXPECT_GE(corner.y, box.min.y - 1e-5f);
        EXPECT_LE(corner.y, box.max.y + 1e-5f);
    }
}

TEST_F(PrimitiveTest, BoxSlabsNormalsAndMapping)
{
    const float b[6] = {-1, 1, -2, 2, 4, 6};
    SceneNode *node = RiPrimitive("bound", "bound", b, RI_NULL);
    ASSERT_NE(node, nullptr);
    const t_rayprimitivetbl &box = *node->descriptor;
    expect_intervals(node, {
                               {"camera ray", {0, 0, 0}, {0, 0, 1}, 2, 4, 6},
                               {"parallel inside the slabs", {0.5f, 0, 0}, {0, 0, 1}, 2, 4, 6},
                               {"parallel outside a slab", {1.5f, 0, 0}, {0, 0, 1}, 0, 0, 0},
                               {"from inside", {0, 0, 5}, {1, 0, 0}, 2, -1, 1},
                               {"box behind", {0, 0, 7}, {0, 0, 1}, 0, 0, 0},
                               {"diagonal past a corner", {0, 0, 0}, {1, 0, 2}, 0, 0, 0},
                           });

    // The normal follows the ray's largest direction component and faces out of the box.
    aim({0, 0, 0}, {0, 0, 1});
    shading::P = {0.5f, 1, 4};
    box.normal(node->instance);
    expect_near(shading::N, {0, 0, -1});
    shading::P = {0.5f, 1, 6};
    box.normal(node->instance);
    expect_near(shading::N, {0, 0, 1});
    EXPECT_EQ(box.mapping(node->instance), 1);
    EXPECT_NEAR(shading::u, 0.75f, 1e-6f); // z-dominant: u from x
    EXPECT_NEAR(shading::v, 0.75f, 1e-6f); //             v from y
    aim({0, 0, 0}, {1, 0.5f, 0.5f});
    shading::P = {1, 1, 4.5f};
    box.normal(node->instance);
    expect_near(shading::N, {1, 0, 0});
    box.mapping(node->instance);
    EXPECT_NEAR(shading::u, 0.75f, 1e-6f); // x-dominant: u from y
    EXPECT_NEAR(shading::v, 0.25f, 1e-6f); //             v from z

    RecordingDrawer drawer;
    box.wire(node->instance, node->node_matrix, drawer);
    ASSERT_EQ(drawer.segments.size(), 12u);
    for (const WireSegment &edge : drawer.segments)
        EXPECT_NEAR(fotrel::length(edge.to - edge.from),
                    edge.from.x != edge.to.x   ? 2
                    : edge.from.y != edge.to.y ? 4
                                               : 2,
                    1e-6f);
}

TEST_F(PrimitiveTest, BoundGoesToTheCurrentAttributes)
{
    GraphicsState *attributes = RiAttributeBegin();
    RiBound(unit_box);
    ASSERT_NE(attributes->bound, nullptr);
    EXPECT_EQ(attributes->bound->descriptor, find_primitive_kind("bound"));
    RiAttributeEnd();
    EXPECT_EQ(fotrel::render_context().default_attributes.bound, nullptr);
    EXPECT_TRUE(recorder.messages().empty());

    EXPECT_EQ(RiPrimitive("bound", "bound", nullptr, RI_NULL), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"境界立方体の指定に誤りがある"});
}

} // namespace
