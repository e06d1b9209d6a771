// The flat kinds: plane, cut, disk and cutdisk.
#include "primitive_rays.h"

#include "render/api/transform.h"
#include "support/render_fixture.h"

#include <numbers>
#include <string>

namespace {

using primitive_testing::aim;
using primitive_testing::expect_intervals;
using primitive_testing::intersect;
using primitive_testing::wire_of;
using testing_support::expect_near;
using FlatTest = testing_support::RenderTest;

constexpr float Pi = std::numbers::pi_v<float>;
// The open end of an interval. Neighbouring floats near 1e38 lie about 1e31 apart, so the 1e-4
// tolerance of expect_intervals accepts no other float here.
constexpr float Far = 1e38f;

// The plane z = 5 facing the camera; its solid side lies beyond it.
SceneNode *facing_plane(const char *kind)
{
    // The solid lies on the side the normal points away from: with the normal along -z, that is z
    // > 5.
    const point normal{0, 0, -1}, origin{0, 0, 5};
    return RiPrimitive(kind, "Pn", &normal, "Pd", &origin, RI_NULL);
}

TEST_F(FlatTest, PlaneIsHitOnlyAheadAndCutOnTheWholeLine)
{
    SceneNode *plane = facing_plane("plane");
    SceneNode *cut = facing_plane("cut");
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(cut, nullptr);
    // Rays from (0,0,0) go through intersect_eye and the others through intersect, so the rows
    // cover both. A plane needs its crossing ahead of the origin, even for a ray that already runs
    // inside the solid. The oblique direction has length 5 and a unit z of 0.8, so it enters at 5
    // / 0.8 = 6.25. The 4e-5 slope would cross at about 125000 but counts as parallel.
    expect_intervals(plane, {
                                {"camera ray into the solid side", {0, 0, 0}, {0, 0, 1}, 2, 5, Far},
                                {"from the solid side towards the plane", {0, 0, 8}, {0, 0, -1}, 2, -Far, 3},
                                {"oblique", {0, 0, 0}, {3, 0, 4}, 2, 6.25f, Far},
                                {"parallel", {0, 0, 0}, {1, 0, 0}, 0, 0, 0},
                                {"parallel within the tolerance", {0, 0, 0}, {1, 0, 4e-5f}, 0, 0, 0},
                                {"from the solid side, moving away", {0, 0, 8}, {0, 0, 1}, 0, 0, 0},
                                {"from the open side, moving away", {0, 0, 0}, {0, 0, -1}, 0, 0, 0},
                            });
    // A cut reports its interval on the whole line, with negative distances behind the origin.
    // From z = 8 moving away, the crossing lies at -3 and the solid runs on to Far; from the open
    // side moving away, it ends at -5. A parallel ray gets the whole line on both sides.
    expect_intervals(cut, {
                              {"camera ray into the solid side", {0, 0, 0}, {0, 0, 1}, 2, 5, Far},
                              {"from the solid side towards the plane", {0, 0, 8}, {0, 0, -1}, 2, -Far, 3},
                              {"parallel on the open side", {0, 0, 0}, {1, 0, 0}, 2, -Far, Far},
                              {"parallel on the solid side", {0, 0, 8}, {1, 0, 0}, 2, -Far, Far},
                              {"from the solid side, moving away", {0, 0, 8}, {0, 0, 1}, 2, -3, Far},
                              {"from the open side, moving away", {0, 0, 0}, {0, 0, -1}, 2, -Far, -5},
                          });
}

TEST_F(FlatTest, PlaneParametersNormalMappingAndTangents)
{
    RiTranslate(0, 0, 5);
    // The values in force are du = 4 and dv = 0.5, because the pairs are applied in the order
    // given. For the mapping they are the lengths of one period.
    const float du = 2, frequency = 4, dv = 0.5f;
    // frequency after du overrides it; dv after frequency overrides only dv.
    SceneNode *node = RiPrimitive("plane", "du", &du, "frequency", &frequency, "dv", &dv, RI_NULL);
    ASSERT_NE(node, nullptr);
    const t_rayprimitivetbl &plane = *node->descriptor;
    shading::P = {0, 0, 5};
    plane.normal(node->instance);
    expect_near(shading::N, {0, 1, 0});
    ASSERT_EQ(plane.mapping(node->instance), 1);
    EXPECT_FLOAT_EQ(shading::u, 0);
    EXPECT_FLOAT_EQ(shading::v, 0);
    shading::P = {-4, 0, 5 + 0.5f}; // one period along each axis (Pe = -x, Pp = z)
    plane.mapping(node->instance);
    EXPECT_FLOAT_EQ(shading::u, 1);
    EXPECT_FLOAT_EQ(shading::v, 1);
    // The offset from the plane's point is (6, 0, -1): u = -6 / 4 = -1.5 along -x and v = -1 / 0.5
    // = -2 along z.
    shading::P = {6, 0, 4}; // not reduced to one period here
    plane.mapping(node->instance);
    EXPECT_FLOAT_EQ(shading::u, -1.5f);
    EXPECT_FLOAT_EQ(shading::v, -2);
    plane.derivatives(node->instance, node->node_matrix);
    // The tangents are the unit texture axes; the periods 4 and 0.5 do not scale them.
    expect_near(shading::dPdu, {-1, 0, 0});
    expect_near(shading::dPdv, {0, 0, 1});

    // Under a non-uniform scale the normal stays perpendicular to the transformed plane.
    RiIdentity(nullptr);
    RiScale(1, 2, 1);
    _RiRotZ(Pi / 4);
    const point normal{1, 1, 0};
    SceneNode *tilted = RiPrimitive("plane", "Pn", &normal, RI_NULL);
    tilted->descriptor->normal(tilted->instance);
    const Matrix &m = fotrel::current_transform();
    const point n = shading::N;
    // Both vectors lie in the plane whose normal is (1,1,0). A vector at right angles to both of
    // their images is fixed up to sign and length, which the last two checks settle.
    const point in_plane = eyerotate({1, -1, 0}, m), across = eyerotate({0, 0, 1}, m);
    EXPECT_NEAR(fotrel::dot(n, in_plane), 0, 1e-5);
    EXPECT_NEAR(fotrel::dot(n, across), 0, 1e-5);
    EXPECT_GT(fotrel::dot(n, eyerotate(normal, m)), 0);
    EXPECT_NEAR(fotrel::length(n), 1, 1e-6);
}

TEST_F(FlatTest, PlaneWireIsAGridAlongTheTextureAxes)
{
    RiTranslate(0, 0, 5);
    const float du = 2;
    SceneNode *node = RiPrimitive("plane", "du", &du, RI_NULL);
    const auto segments = wire_of(node);
    // Two families of 21 lines, at steps -10 to 10 along the other axis.
    ASSERT_EQ(segments.size(), 42u);
    // Steps A = Pe / du = (-0.5, 0, 0) and B = Pp / dv = (0, 0, 1) from the point of the plane;
    // 21 lines along A first, then 21 along B.
    expect_near(segments[0].from, {5, 0, -5});
    expect_near(segments[0].to, {-5, 0, -5});
    expect_near(segments[20].from, {5, 0, 15});
    expect_near(segments[21].from, {5, 0, -5});
    expect_near(segments[21].to, {5, 0, 15});
    expect_near(segments[41].to, {-5, 0, 15});
    // The cut kinds have no wire operation, so a caller must test the pointer before calling it,
    // as wire_of does.
    EXPECT_EQ(find_primitive_kind("cut")->wire, nullptr);
    EXPECT_EQ(find_primitive_kind("cutdisk")->wire, nullptr);
}

TEST_F(FlatTest, DiskIsHitWithinItsRimFromEitherSide)
{
    RiTranslate(0, 0, 5);
    SceneNode *disk = RiPrimitive("disk", RI_NULL);
    SceneNode *cutdisk = RiPrimitive("cutdisk", RI_NULL);
    ASSERT_NE(disk, nullptr);
    ASSERT_NE(cutdisk, nullptr);
    // The interval is that of the plane, kept when the crossing lies within the radius of 1. The
    // rim itself counts as inside, and 1.0001 is already a miss. The disk has no thickness, yet
    // its exit stays at Far.
    expect_intervals(disk, {
                               {"camera ray through the centre", {0, 0, 0}, {0, 0, 1}, 2, 5, Far},
                               {"from the far side", {0, 0, 8}, {0, 0, -1}, 2, -Far, 3},
                               {"exactly on the rim", {1, 0, 0}, {0, 0, 1}, 2, 5, Far},
                               {"just beyond the rim", {1.0001f, 0, 0}, {0, 0, 1}, 0, 0, 0},
                               {"parallel in its plane", {-3, 0, 5}, {1, 0, 0}, 0, 0, 0},
                               {"moving away", {0, 0, 8}, {0, 0, 1}, 0, 0, 0},
                           });
    // A cutdisk ignores its radius: x = 2 lies outside the rim and still hits. Its intervals
    // follow those of a cut, including the crossing behind the origin at -3.
    expect_intervals(cutdisk, {
                                  {"beside the rim", {2, 0, 0}, {0, 0, 1}, 2, 5, Far},
                                  {"moving away", {2, 0, 8}, {0, 0, 1}, 2, -3, Far},
                                  {"parallel", {-3, 0, 0}, {1, 0, 0}, 2, -Far, Far},
                              });
}

TEST_F(FlatTest, DiskShadesWithItsAxisAndMapsPolar)
{
    RiTranslate(0, 0, 5);
    SceneNode *node = RiPrimitive("disk", RI_NULL);
    const t_rayprimitivetbl &disk = *node->descriptor;
    // u is the angle around the axis as a fraction of a turn, with the seam at 1 and not 0. v
    // falls from 1 at the centre to 0 on the rim: at distance 0.5 it is 1 - 0.5 = 0.5. At distance
    // 3 the same sum would give -2, so v is held at 0.
    const struct {
        point offset;
        float u, v;
    } cases[] = {
        {{0, 0, 0}, 0.75f, 1},       // the centre
        {{1, 0, 0}, 1, 0},           // on the rim along the reference direction: the seam
        {{0, 0.5f, 0}, 0.25f, 0.5f}, // a quarter turn on the positive side
        {{0, -1, 0}, 0.75f, 0},      {{-0.5f, 0, 0}, 0.5f, 0.5f},
        {{3, 0, 0}, 1, 0}, // beyond the rim (a cutdisk) v stays 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        shading::P = point(0, 0, 5) + c.offset;
        disk.normal(node->instance);
        expect_near(shading::N, {0, 0, 1}); // the axis, not the plane normal (0, 0, -1)
        ASSERT_EQ(disk.mapping(node->instance), 1);
        EXPECT_NEAR(shading::u, c.u, 1e-5f);
        EXPECT_NEAR(shading::v, c.v, 1e-5f);
    }
    // The tangents are taken from u, not from P, which still lies at (3, 0, 0) from the centre. A
    // u of 0.25 is a quarter turn, where the rim runs along -x; dPdv points to the centre because
    // v grows inwards.
    shading::u = 0.25f;
    disk.derivatives(node->instance, node->node_matrix);
    expect_near(shading::dPdu, {-1, 0, 0});
    expect_near(shading::dPdv, {0, -1, 0});
}

TEST_F(FlatTest, DiskWireAndBoxFollowTheTransform)
{
    RiTranslate(0, 0, 5);
    _RiRotX(Pi / 4);
    RiScale(2, 2, 2);
    const float radius = 1.5f;
    SceneNode *node = RiPrimitive("disk", "Sr", &radius, RI_NULL);
    const auto segments = wire_of(node);
    ASSERT_EQ(segments.size(), 12u);
    // The instance keeps its radius of 1.5, and the scale of 2 enters when the wire is drawn: 1.5
    // * 2 = 3.
    for (int k = 0; k < 8; ++k) // the rim, drawn scaled by the node matrix
        EXPECT_NEAR(fotrel::length(segments[k].from - point(0, 0, 5)), 3, 1e-4f);
    for (int k = 8; k < 12; ++k) // four diameters through the centre
        expect_near(0.5f * (segments[k].from + segments[k].to), {0, 0, 5}, 1e-5f);
    expect_near(segments[0].from, eyetransform({-1.5f, 0, 0}, fotrel::current_transform()), 1e-5f);

    // The box holds the traced disk (radius 1.5, not scaled) tilted by 45 degrees.
    BoundingBox box;
    ASSERT_TRUE(node->descriptor->bounds(node->instance, box));
    // The tilt about x spreads the radius evenly over y and z: 1.5 * 0.7071 is about 1.06. The
    // extent along x stays 1.5.
    const float h = 1.5f * std::sqrt(0.5f);
    expect_near(box.min, {-1.5f, -h, 5 - h}, 1e-4f);
    expect_near(box.max, {1.5f, h, 5 + h}, 1e-4f);
}

TEST_F(FlatTest, ParameterErrorsNameTheKind)
{
    // A cut reports under the name of plane and a cutdisk under that of disk, so the message does
    // not tell the two kinds of a pair apart.
    const struct {
        const char *kind, *parameter, *message;
    } cases[] = {
        {"plane", "Pn", "planeのパラメータに誤りがある"},
        {"cut", "frequency", "planeのパラメータに誤りがある"},
        {"disk", "Sr", "diskのパラメータに誤りがある"},
        {"cutdisk", "Sn", "diskのパラメータに誤りがある"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        recorder.clear();
        // A known parameter with a null value is an error: it gives the message and no node.
        EXPECT_EQ(RiPrimitive(c.kind, c.parameter, nullptr, RI_NULL), nullptr);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.message});
        // Collects the error first, since a pending one makes RiPrimitive discard correct
        // primitives too and the last check would then get null.
        RiStatus();
        const float any = 1;
        EXPECT_NE(RiPrimitive(c.kind, "unknown", &any, RI_NULL), nullptr); // unknown names are ignored
    }
}

} // namespace
