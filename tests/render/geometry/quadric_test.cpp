// The quadric kinds: ellipsoid, cone, hyper1, hyper2, cylinder and paraboloid.
#include "primitive_rays.h"

#include "render/api/transform.h"
#include "render/geometry/quadric.h"
#include "support/render_fixture.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>

namespace {

using primitive_testing::aim;
using primitive_testing::expect_intervals;
using primitive_testing::intersect;
using primitive_testing::RayCase;
using primitive_testing::wire_of;
using testing_support::expect_near;
using QuadricTest = testing_support::RenderTest;

constexpr float Pi = std::numbers::pi_v<float>;
// Entry expected when the ray's origin already lies inside an open solid and no surface is met
// behind it on that stretch: the interval then has only an exit. It stays below the largest float,
// so it is still a finite number.
constexpr float Far = 1e38f;
// Half chord shared by two kinds: the one-sheet hyperboloid at x = 2 gives 4 - h^2 = 1, and the
// two-sheet one at height 1 above its vertex gives (1 + 1)^2 - 1 = 3.
const float Root3 = std::sqrt(3.0f);

// The cast is unchecked, so the node must be non-null and made by one of the quadric kinds. The
// reference points into the node's own instance and is valid only as long as that is.
const fotrel::QuadricInstance &quadric_of(const SceneNode *node)
{
    return *static_cast<const fotrel::QuadricInstance *>(node->instance);
}

// The rays of one kind's default instance.
void expect_default_intervals(const char *kind, std::initializer_list<RayCase> cases)
{
    SCOPED_TRACE(kind);
    SceneNode *node = RiPrimitive(kind, RI_NULL);
    // A fatal assertion in a helper leaves only the helper, so the calling test still goes on to
    // its next kind.
    ASSERT_NE(node, nullptr);
    expect_intervals(node, cases);
}

TEST_F(QuadricTest, DefaultIntervals)
{
    // Every default quadric around (0, 0, 5): the cone's apex at z = 6, the hyperboloid of one
    // sheet's waist at z = 5, the sheets of the other's vertices at z = 5 and 3, the
    // paraboloid's vertex at z = 5.
    RiTranslate(0, 0, 5);
    // A row gives origin, direction, root count, entry and exit. A ray from inside counts as a hit
    // with a negative entry, while touching the surface at one point counts as a miss.
    expect_default_intervals("ellipsoid", {
                                              {"camera ray through the centre", {0, 0, 0}, {0, 0, 1}, 2, 4, 6},
                                              {"from inside", {0, 0, 5}, {0, 0, 1}, 2, -1, 1},
                                              {"tangent", {1, 0, 0}, {0, 0, 1}, 0, 0, 0},
                                              {"behind the origin", {0, 0, 7.5f}, {0, 0, 1}, 0, 0, 0},
                                          });
    // Distances are lengths along the ray, not values of z. The slanted ray starts inside the
    // lower nappe and leaves where 0.1 z = 6 - z, so z = 6 / 1.1, and the length of (0.1, 0, 1),
    // sqrt(1.01), turns that into a distance. The ray up the axis is inside the solid too, but
    // with both crossings behind it there is no exit ahead and it counts as a miss.
    expect_default_intervals(
        "cone", {
                    {"across one nappe", {-5, 0, 5}, {1, 0, 0}, 2, 4, 6},
                    {"camera ray through both nappes", {0, 0, 0}, {0.1f, 0, 1}, 2, -Far, 6 / 1.1f * std::sqrt(1.01f)},
                    {"up the axis inside the upper nappe", {0.5f, 0, 8}, {0, 0, 1}, 0, 0, 0},
                });
    // At x = 2 the ray begins inside, since 4 - 25 is below 1, and leaves at 5 - sqrt(3). It would
    // enter again at 5 + sqrt(3), but the interval reported is the one nearest the origin.
    expect_default_intervals("hyper1", {
                                           {"across the waist", {-5, 0, 5}, {1, 0, 0}, 2, 4, 6},
                                           {"in and out of the sheet", {2, 0, 0}, {0, 0, 1}, 2, -Far, 5 - Root3},
                                           {"up the throat", {0, 0, 0}, {0, 0, 1}, 0, 0, 0},
                                       });
    // The camera ray starts inside the lower sheet, so its interval ends at that sheet's vertex, z
    // = 3, and the upper sheet beyond is not reported.
    expect_default_intervals("hyper2", {
                                           {"camera ray through both sheets", {0, 0, 0}, {0, 0, 1}, 2, -Far, 3},
                                           {"across the upper sheet", {-5, 0, 6}, {1, 0, 0}, 2, 5 - Root3, 5 + Root3},
                                           {"between the sheets", {-5, 0, 4}, {1, 0, 0}, 0, 0, 0},
                                       });
    // The side has no ends: z = 7 is crossed just as z = 5 would be. A ray parallel to the axis
    // has no crossing with it, even from inside.
    expect_default_intervals("cylinder", {
                                             {"across", {-5, 0, 7}, {1, 0, 0}, 2, 4, 6},
                                             {"from inside", {0, 0, 5}, {1, 0, 0}, 2, -1, 1},
                                             {"along the axis", {0, 0, 0}, {0, 0, 1}, 0, 0, 0},
                                             {"both roots behind", {3, 0, 5}, {1, 0, 0}, 0, 0, 0},
                                         });
    expect_default_intervals("paraboloid", {
                                               {"across the bowl", {-5, 0, 6}, {1, 0, 0}, 2, 4, 6},
                                               {"both roots behind", {3, 0, 6}, {1, 0, 0}, 0, 0, 0},
                                           });
}

// Moves each parameter away from its default and measures one chord, which is enough to tell how
// size, radii and centre combine. For the two-sheet hyperboloid with size 2, ((1 + 2) / 2)^2 - 1 =
// 1.25, times 2^2 gives 5, hence sqrt(5). For the paraboloid, x^2 = z / c - cz = 4 / 2 - 1 = 1,
// and its size of 7 does not enter.
TEST_F(QuadricTest, ParametersShapeEachKind)
{
    const struct {
        const char *kind, *name;
        point centre, radii;
        float size;
        float half_chord; // of the ray along x at height z, centred on x = 0
        float z;
    } cases[] = {
        {"ellipsoid", "semi-axes s (a, b, c)", {0, 0, 0}, {2, 1, 1}, 0.5f, 1, 0},
        {"cone", "apex at cz + s c", {0, 0, 0}, {1, 1, 1}, 2, 2, 0},
        {"hyper1", "waist of radius s a at cz", {0, 0, 1}, {3, 1, 1}, 2, 6, 1},
        {"hyper2", "upper vertex stays at cz", {0, 0, 0}, {1, 1, 1}, 2, std::sqrt(5.0f), 1},
        {"cylinder", "radius s a", {0, 0, 0}, {1.5f, 1, 1}, 2, 3, 9},
        {"paraboloid", "constant cz, not cz / c", {0, 0, 1}, {1, 1, 2}, 7, 1, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        SceneNode *node = RiPrimitive(c.kind, "Sc", &c.centre, "Ss", &c.radii, "Sr", &c.size, RI_NULL);
        ASSERT_NE(node, nullptr);
        // Starting at x = -10 puts the chord's middle at distance 10. The waist row, with half
        // chord 2 * 3 = 6, therefore expects 4 to 16. A half chord has to stay below 10, or the
        // ray would start inside.
        expect_intervals(node, {{c.name, {-10, 0, c.z}, {1, 0, 0}, 2, 10 - c.half_chord, 10 + c.half_chord}});
    }
}

TEST_F(QuadricTest, FrameGoesToCameraSpace)
{
    RiTranslate(1, 2, 3);
    _RiRotZ(Pi / 2);
    // All three radii differ, so a swapped axis would show. The pole and equator are directions:
    // the quarter turn takes x to y and leaves z alone, and the translation must not touch them.
    const point centre{0, 0, 1}, radii{1, 2, 3}, pole{1, 0, 0}, equator{0, 0, 1};
    const float size = 2;
    SceneNode *node =
        RiPrimitive("hyper1", "Sc", &centre, "Ss", &radii, "Sr", &size, "Sp", &pole, "Se", &equator, RI_NULL);
    ASSERT_NE(node, nullptr);
    // The frame's centre drops by the plain third radius, not by the scaled one: 3 + 1 - 3 = 1.
    // The extents do take the size: 2 * 1, 2 * 2, and 2 * 3 doubled to 12, whose square is the
    // expected radius2.
    const fotrel::SphereInstance &frame = quadric_of(node).frame;
    expect_near(frame.centre, {1, 2, 1}); // one c below the centre
    EXPECT_EQ(frame.radii[0], 2);
    EXPECT_EQ(frame.radii[1], 4);
    EXPECT_EQ(frame.radii[2], 12); // doubled
    EXPECT_EQ(frame.radius2, 144);
    expect_near(frame.pole, {0, 1, 0});
    expect_near(frame.equator, {0, 0, 1});

    // Unlike the sphere, the surface follows the whole transform, scale included.
    RiIdentity(nullptr);
    // The unit ellipsoid grows to radius 2 about z = 5, so the ray meets it at 3 and 7. The scale
    // reaches the surface through the transform alone, which is why the stored extent below is
    // still 1.
    RiTranslate(0, 0, 5);
    RiScale(2, 2, 2);
    SceneNode *ellipsoid = RiPrimitive("ellipsoid", RI_NULL);
    expect_intervals(ellipsoid, {{"camera ray through the centre", {0, 0, 0}, {0, 0, 1}, 2, 3, 7}});
    EXPECT_EQ(quadric_of(ellipsoid).frame.radii[0], 1); // the extents are not scaled
}

TEST_F(QuadricTest, GradientNormals)
{
    // Unequal radii separate the gradient from the direction to the centre. On the cone at (2, 0,
    // 0) half the gradient is (x / a^2, y / b^2, 1 - z) = (0.5, 0, 1).
    const point stretched{2, 1, 1};
    const struct {
        const char *kind;
        point at, normal;
    } cases[] = {
        {"ellipsoid", {2, 0, 0}, {1, 0, 0}},
        {"ellipsoid", {0, 0, -1}, {0, 0, -1}},
        {"cone", {2, 0, 0}, fotrel::normalize({0.5f, 0, 1})},
        {"hyper1", {0, 1, 0}, {0, 1, 0}},
        {"hyper2", {0, 0, 0}, {0, 0, -1}}, // out of the upper sheet at its vertex
        {"cylinder", {0, -1, 3}, {0, -1, 0}},
        {"paraboloid", {2, 0, 1}, fotrel::normalize({0.5f, 0, -0.5f})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        SceneNode *node = RiPrimitive(c.kind, "Ss", &stretched, RI_NULL);
        // The normal is computed from the shared hit point and left in shading::N, so no ray has
        // to be traced first. The test sets no transform, so P is given in the primitive's own
        // coordinates.
        shading::P = c.at;
        node->descriptor->normal(node->instance);
        expect_near(shading::N, c.normal);
    }
}

TEST_F(QuadricTest, Mappings)
{
    // The stretch matters for the cone's u: its cosine is divided by the first extent, so at (2,
    // 0, 0) it is 0.5 rather than 1. That angle is a sixth of a turn, and a point with y = 0 falls
    // on the far side of the seam, giving 1 - 1/6. The cylinder's v is its height over c and is
    // not limited to 1, as the row at z = 2 shows.
    const point stretched{2, 1, 1};
    const struct {
        const char *kind;
        bool stretch;
        point at;
        float u, v;
    } cases[] = {
        {"ellipsoid", true, {0, 0, 1}, 0.5f, 1}, // the sphere's mapping, at the pole
        {"ellipsoid", true, {0, 1, 0}, 0.25f, 0.5f},
        // Along the equator axis the seam gives u = 1; a quarter turn on the positive side 0.25.
        {"cylinder", false, {1, 0, 0}, 1, 0},
        {"cylinder", false, {0, 1, 0}, 0.25f, 0},
        {"cylinder", false, {0, -1, 0.5f}, 0.75f, 0.5f},
        {"cylinder", false, {-1, 0, 2}, 0.5f, 2},
        {"hyper1", false, {1, 0, 0}, 1, 0.5f}, // measured from one c below the waist, over 2 c
        {"hyper2", false, {0, 2, 1}, 0.25f, 1},
        {"paraboloid", false, {0, -1, 1}, 0.75f, 1},
        {"cone", true, {0, 0, 1}, 0.5f, 0}, // the apex
        {"cone", true, {0, 0.5f, 0.5f}, 0.25f, 0.5f},
        {"cone", true, {2, 0, 0}, 1 - 1 / 6.0f, 1}, // w = cos 0 / ex = 0.5
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.at.x << "," << c.at.y << "," << c.at.z);
        SceneNode *node = c.stretch ? RiPrimitive(c.kind, "Ss", &stretched, RI_NULL) : RiPrimitive(c.kind, RI_NULL);
        shading::P = c.at;
        ASSERT_EQ(node->descriptor->mapping(node->instance), 1);
        EXPECT_NEAR(shading::u, c.u, 1e-5f);
        EXPECT_NEAR(shading::v, c.v, 1e-5f);
    }

    SceneNode *node = RiPrimitive("ellipsoid", "Ss", &stretched, RI_NULL);
    shading::P = {0, 1, 0};
    node->descriptor->normal(node->instance);
    // The loop left the cone's last u here, so the value for this point is put in by hand after
    // the normal. The expected tangents have unit length despite the stretch: u grows from +y
    // towards -x, and v towards the pole.
    shading::u = 0.25f;
    node->descriptor->derivatives(node->instance, node->node_matrix);
    expect_near(shading::dPdu, {-1, 0, 0});
    expect_near(shading::dPdv, {0, 0, 1});
}

// Each wire point lies on the surface drawn from the reference centre.
TEST_F(QuadricTest, Wires)
{
    const struct {
        const char *kind;
        // Meridians are the segments that come first in the list, straight generators for the cone
        // and cylinder. The rest up to count are rings, so the drawing order is part of what is
        // checked.
        size_t count, meridians;
        float (*off_surface)(const point &); // from the reference centre
    } cases[] = {
        {"ellipsoid", 56, 32, [](const point &p) { return p.x * p.x + p.y * p.y + p.z * p.z - 1; }},
        {"cone", 40, 8, [](const point &p) { return p.x * p.x + p.y * p.y - (p.z - 1) * (p.z - 1); }},
        {"cylinder", 48, 8, [](const point &p) { return p.x * p.x + p.y * p.y - 1; }},
        {"hyper1", 72, 32, [](const point &p) { return p.x * p.x + p.y * p.y - p.z * p.z - 1; }},
        {"hyper2", 64, 32, [](const point &p) { return p.x * p.x + p.y * p.y - (p.z + 1) * (p.z + 1) + 1; }},
        {"paraboloid", 64, 32, [](const point &p) { return p.x * p.x + p.y * p.y - p.z; }},
    };
    RiTranslate(0, 0, 5);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        SceneNode *node = RiPrimitive(c.kind, RI_NULL);
        // Subtracting the centre brings points back to the primitive's coordinates only because
        // the transform in force is a pure translation. A turn or scale would need the inverse
        // matrix.
        const point reference = quadric_of(node).frame.centre;
        const auto segments = wire_of(node);
        // A wrong count would also shift the boundary between meridians and rings, so the test
        // stops here.
        ASSERT_EQ(segments.size(), c.count);
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_NEAR(c.off_surface(segments[i].from - reference), 0, 1e-4f) << "segment " << i;
            EXPECT_NEAR(c.off_surface(segments[i].to - reference), 0, 1e-4f) << "segment " << i;
            if (i >= c.meridians) { // rings keep their height
                EXPECT_NEAR(segments[i].from.z, segments[i].to.z, 1e-5f) << "segment " << i;
            }
        }
    }

    // The unbounded cylinder is drawn from the reference centre up to the third extent,
    // through the node matrix.
    RiScale(2, 2, 2);
    SceneNode *cylinder = RiPrimitive("cylinder", RI_NULL);
    const auto segments = wire_of(cylinder);
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(segments[k].from.z, 5, 1e-5f);
        EXPECT_NEAR(segments[k].to.z, 7, 1e-5f);
        EXPECT_NEAR(std::hypot(segments[k].from.x, segments[k].from.y), 2, 1e-5f);
    }
    // The cone's generators start at the apex; its rings follow.
    SceneNode *cone = RiPrimitive("cone", RI_NULL);
    // The apex, at local height 1, lands at z = 7. Segment 8 is the first after the eight
    // generators and begins the ring at the reference height, where the radius is 2.
    const auto cone_segments = wire_of(cone);
    expect_near(cone_segments[0].from, {0, 0, 7});
    expect_near(cone_segments[8].from, {2, 0, 5});
}

TEST_F(QuadricTest, OnlyTheEllipsoidHasABox)
{
    RiTranslate(0, 0, 5);
    _RiRotZ(Pi / 2);
    const point stretched{2, 1, 1};
    BoundingBox box;
    // These surfaces extend without limit, so bounds answers false, and the box is not read after
    // that.
    for (const char *kind : {"cone", "hyper1", "hyper2", "cylinder", "paraboloid"}) {
        SCOPED_TRACE(kind);
        SceneNode *node = RiPrimitive(kind, "Ss", &stretched, RI_NULL);
        EXPECT_FALSE(node->descriptor->bounds(node->instance, box));
    }
    SceneNode *node = RiPrimitive("ellipsoid", "Ss", &stretched, RI_NULL);
    // The half extents (2, 1, 1) become (1, 2, 1) after the quarter turn, laid around (0, 0, 5).
    ASSERT_TRUE(node->descriptor->bounds(node->instance, box));
    expect_near(box.min, {-1, -2, 4}, 1e-4f); // the long axis turned onto y
    expect_near(box.max, {1, 2, 6}, 1e-4f);
}

TEST_F(QuadricTest, ParameterErrorsAndDegenerateShapes)
{
    for (const char *kind : {"ellipsoid", "cone", "hyper1", "hyper2", "cylinder", "paraboloid"}) {
        SCOPED_TRACE(kind);
        // Clearing for each kind lets the check below demand exactly one message, with nothing
        // carried over from the previous kind.
        recorder.clear();
        EXPECT_EQ(RiPrimitive(kind, "Ss", nullptr, RI_NULL), nullptr);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"二次曲面のパラメータに誤りがある"});
        RiStatus();
    }

    // A zero radius is accepted without a message and never hit.
    recorder.clear();
    RiTranslate(0, 0, 5);
    // A zero first radius flattens the shape into the plane x = 0. Two of the directions stay in
    // that plane and the one tilted in x leaves it, so both situations must report no roots
    // without a division by zero producing a hit.
    const point flat{0, 1, 1};
    for (const char *kind : {"ellipsoid", "cone", "cylinder"}) {
        SCOPED_TRACE(kind);
        SceneNode *node = RiPrimitive(kind, "Ss", &flat, RI_NULL);
        ASSERT_NE(node, nullptr);
        for (const point &direction : {point(0, 0, 1), point(0.1f, 0, 1), point(0, 0.1f, 1)}) {
            aim({0, 0, 0}, direction);
            EXPECT_EQ(intersect(node), 0);
        }
    }
    EXPECT_TRUE(recorder.messages().empty());

    // A singular transformation is reported and the primitive discarded.
    RiScale(0, 1, 1);
    EXPECT_EQ(RiPrimitive("cylinder", RI_NULL), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"逆行列が有りません"});
}

} // namespace
