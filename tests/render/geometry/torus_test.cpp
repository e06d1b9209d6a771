// The torus kind.
#include "primitive_rays.h"

#include "render/api/transform.h"
#include "render/core/matrix.h"
#include "support/render_fixture.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using primitive_testing::aim;
using primitive_testing::expect_intervals;
using primitive_testing::intersect;
using primitive_testing::wire_of;
using testing_support::expect_near;
using TorusTest = testing_support::RenderTest;

constexpr float Pi = std::numbers::pi_v<float>;
const char *const TorusMessage = "toriのパラメータに誤りがある";

// How far p (object space) is from the surface ((rho - R) / a)^2 + (z / b)^2 = 1.
float off_surface(const point &p, float r, float a, float b)
{
    const float rho = std::hypot(p.x, p.y);
    return ((rho - r) / a) * ((rho - r) / a) + (p.z / b) * (p.z / b) - 1;
}

TEST_F(TorusTest, DefaultIntervalsPickTheNearerCrossing)
{
    // The default torus, R = 1 and a = b = 0.5, around (0, 0, 5), its axis along the view.
    RiTranslate(0, 0, 5);
    SceneNode *node = RiPrimitive("tori", RI_NULL);
    ASSERT_NE(node, nullptr);
    const float slanted = std::sqrt(26.0f); // the camera ray to (1, 0, 5) meets the tube's middle there
    expect_intervals(node, {
                               {"camera ray through the hole", {0, 0, 0}, {0.25f, 0, 5}, 0, 0, 0},
                               {"camera ray through the tube", {0, 0, 0}, {1, 0, 5}, 2, slanted - 0.5f, slanted + 0.5f},
                               {"camera ray away from it", {0, 0, 0}, {0, 0, -1}, 0, 0, 0},
                               {"at distance 1 from the axis", {1, 0, 0}, {0, 0, 1}, 2, 4.5f, 5.5f},
                               {"through both sides of the tube", {-5, 0, 5}, {1, 0, 0}, 2, 3.5f, 4.5f},
                               {"across the top of the tube", {-5, 0, 5.4f}, {1, 0, 0}, 2, 3.7f, 4.3f},
                               {"from inside the near side", {-1, 0, 5}, {1, 0, 0}, 2, -0.5f, 0.5f},
                               // With the nearer pair behind the origin the farther one is ahead: a
                               // ray from the inner wall across the hole meets the far side.
                               {"from the hole", {0, 0, 5}, {1, 0, 0}, 2, 0.5f, 1.5f},
                               {"from the inner wall", {-0.5f, 0, 5}, {1, 0, 0}, 2, 1, 2},
                               {"from beyond the torus", {5, 0, 5}, {1, 0, 0}, 0, 0, 0},
                               {"above the slab", {-5, 0, 5.75f}, {1, 0, 0}, 0, 0, 0},
                               {"below the slab", {-5, 0, 4.25f}, {1, 0, 0}, 0, 0, 0},
                               {"past the outside", {-5, 1.6f, 5}, {1, 0, 0}, 0, 0, 0},
                           });
}

TEST_F(TorusTest, NonzeroFlagPicksTheFartherCrossing)
{
    RiTranslate(0, 0, 5);
    const short one = 1;
    const float script_one = 1, script_minus_three = -3, script_fraction = 0.9f;
    const struct {
        const char *name;
        RiParam flag;
        bool far;
    } cases[] = {
        {"a short, as a C caller passes it", {"flag", &one}, true},
        {"a script's number", {"flag", &script_one, RiValueKind::Numbers}, true},
        {"a negative script number", {"flag", &script_minus_three, RiValueKind::Numbers}, true},
        {"a script's fraction, truncated to 0", {"flag", &script_fraction, RiValueKind::Numbers}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RiParam params[] = {c.flag, {nullptr, nullptr}};
        SceneNode *node = RiPrimitiveV("tori", params);
        ASSERT_NE(node, nullptr);
        if (c.far) {
            expect_intervals(node, {
                                       {"through both sides of the tube", {-5, 0, 5}, {1, 0, 0}, 2, 5.5f, 6.5f},
                                       {"from the hole", {0, 0, 5}, {1, 0, 0}, 2, 0.5f, 1.5f},
                                       {"from inside the near side", {-1, 0, 5}, {1, 0, 0}, 2, 1.5f, 2.5f},
                                       // Two roots: there is no second crossing.
                                       {"at distance 1 from the axis", {1, 0, 0}, {0, 0, 1}, 0, 0, 0},
                                   });
        } else {
            expect_intervals(node, {{"through both sides of the tube", {-5, 0, 5}, {1, 0, 0}, 2, 3.5f, 4.5f}});
        }
    }
}

TEST_F(TorusTest, GrazingRayTakesThePairWhoseMiddleIsInside)
{
    // Rays in the plane y = 0, where the default torus is the circles of radius 0.5 about
    // (+-1, 0, 0), that pass within 1e-7 of the left circle at t = 3 and cross the right one:
    // the solver counts the grazing pair as one root, three in all. Whichever side of the
    // crossing it lies on, the interval is the crossing.
    SceneNode *node = RiPrimitive("tori", RI_NULL);
    ASSERT_NE(node, nullptr);
    const struct {
        const char *name;
        point origin, direction;
    } rays[] = {
        {"grazing, then through the right tube", {-3.45632768f, 0, 1.79344773f}, {0.893589914f, 0, -0.448884249f}},
        {"through the right tube, then grazing", {1.90152538f, 0, -0.91167444f}, {-0.891755581f, 0, 0.45251742f}},
    };
    for (const auto &r : rays) {
        // The chord of the right circle, from |E + t I - (1, 0, 0)|^2 = 0.25.
        const double ex = double(r.origin.x) - 1, ez = r.origin.z, ix = r.direction.x, iz = r.direction.z;
        const double along = -(ex * ix + ez * iz), aside2 = ex * ex + ez * ez - along * along;
        const double half = std::sqrt(0.25 - aside2);
        expect_intervals(node, {{r.name, r.origin, r.direction, 2, float(along - half), float(along + half)}});
    }
}

TEST_F(TorusTest, IntervalEndsLieOnTheSurface)
{
    // A fan of camera rays over a tilted torus with an elliptical tube: both ends of every
    // interval are on the surface to a fraction of the distance a shadow ray starts off it.
    RiTranslate(0, 0, 5);
    _RiRotX(1);
    const point radii{1, 0.35f, 0.2f};
    SceneNode *node = RiPrimitive("tori", "Ss", &radii, RI_NULL);
    ASSERT_NE(node, nullptr);
    Matrix inverse;
    ASSERT_NE(fotrel::matrix_invert(fotrel::current_transform(), inverse), nullptr);
    // The distance from the surface to first order: the surface function over its gradient.
    const auto distance = [&](float t) {
        const point p = eyetransform(shading::E + t * shading::I, inverse);
        const double rho = std::hypot(double(p.x), double(p.y)), a = radii.y, b = radii.z;
        const double f = (rho - 1) * (rho - 1) / (a * a) + double(p.z) * double(p.z) / (b * b) - 1;
        const double gradient = std::hypot(2 * (rho - 1) / (a * a), 2 * double(p.z) / (b * b));
        return f / gradient;
    };
    int hits = 0;
    for (int i = 0; i <= 200; ++i)
        for (int j = 0; j <= 200; ++j) {
            aim({0, 0, 0}, {0.003f * float(i - 100), 0.003f * float(j - 100), 1});
            if (!intersect(node))
                continue;
            ++hits;
            const double entry = distance(shading::HitEntry), exit = distance(shading::HitExit);
            if (std::fabs(entry) > 1e-5 || std::fabs(exit) > 1e-5) {
                ADD_FAILURE() << "ray " << i << "," << j << ": interval " << shading::HitEntry << " .. "
                              << shading::HitExit << " ends " << entry << " and " << exit << " off the surface";
                return;
            }
        }
    EXPECT_GT(hits, 5000);
}

TEST_F(TorusTest, TransformationCarriesTheSurface)
{
    // Rays given in object space, carried to camera space with the torus: a rigid motion keeps
    // every distance, a scale multiplies them (and the bounding sphere with them).
    const struct {
        const char *name;
        void (*place)();
        float scale;
    } transforms[] = {
        {"moved and turned about x",
         [] {
             RiTranslate(1, 2, 8);
             _RiRotX(Pi / 2);
         },
         1},
        {"moved and turned about two axes",
         [] {
             RiTranslate(-3, 0, 4);
             _RiRotY(0.7f);
             _RiRotZ(-1.1f);
         },
         1},
        {"scaled by 2",
         [] {
             RiTranslate(0, 0, 10);
             RiScale(2, 2, 2);
         },
         2},
        // The object-space direction is short, and the quartic's leading term |D|^4 tiny.
        {"scaled by 500",
         [] {
             RiTranslate(0, 0, 2500);
             RiScale(500, 500, 500);
         },
         500},
    };
    const struct {
        const char *name;
        point origin, direction;
        short count;
        float entry, exit;
    } rays[] = {
        {"through both sides of the tube", {-5, 0, 0}, {1, 0, 0}, 2, 3.5f, 4.5f},
        {"at distance 1 from the axis", {1, 0, -5}, {0, 0, 1}, 2, 4.5f, 5.5f},
        {"through the outer rim", {-5, 1.2f, 0}, {1, 0, 0}, 2, 4.1f, 5.9f},
        {"through the hole", {0.25f, 0, -5}, {0, 0, 1}, 0, 0, 0},
        {"above the slab", {-5, 0, 0.6f}, {1, 0, 0}, 0, 0, 0},
    };
    for (const auto &t : transforms) {
        SCOPED_TRACE(t.name);
        RiIdentity(nullptr);
        t.place();
        SceneNode *node = RiPrimitive("tori", RI_NULL);
        ASSERT_NE(node, nullptr);
        const Matrix &m = fotrel::current_transform();
        for (const auto &r : rays) {
            SCOPED_TRACE(r.name);
            aim(eyetransform(r.origin, m), eyerotate(r.direction, m));
            ASSERT_EQ(intersect(node), r.count);
            if (r.count) {
                EXPECT_NEAR(shading::HitEntry, t.scale * r.entry, t.scale * 1e-4f);
                EXPECT_NEAR(shading::HitExit, t.scale * r.exit, t.scale * 1e-4f);
            }
        }
    }
}

TEST_F(TorusTest, NormalsAndMappingAtKnownPoints)
{
    // Object-space points of the default torus. v runs around the tube from the inner equator
    // (0) under it (0.25) to the outer equator (0.5) and over the top (0.75); u around the axis
    // from the x axis, on the seam's far side at y = 0. On a seam or an equator the mapping
    // jumps, so it is checked there only where the point is exact.
    const float root3 = std::sqrt(3.0f), c45 = std::sqrt(0.5f);
    const struct {
        const char *name;
        point at, normal;
        float u, v;
        bool on_a_seam;
    } points[] = {
        {"outer equator on +x", {1.5f, 0, 0}, {1, 0, 0}, 1, 0.5f, true},
        {"top of the tube on +y", {0, 1, 0.5f}, {0, 0, 1}, 0.25f, 0.75f, false},
        {"under the tube on -y", {0, -1, -0.5f}, {0, 0, -1}, 0.75f, 0.25f, false},
        {"bottom of the tube on +x", {1, 0, -0.5f}, {0, 0, -1}, 1, 0.25f, true},
        {"inner equator on -x", {-0.5f, 0, 0}, {1, 0, 0}, 0.5f, 0, true},
        {"outer equator on -y", {0, -1.5f, 0}, {0, -1, 0}, 0.75f, 0.5f, true},
        {"halfway up the outside", {1 + 0.5f * c45, 0, 0.5f * c45}, {c45, 0, c45}, 1, 0.625f, true},
        // 60 degrees around the axis, 120 degrees around the tube from its outer equator
        {"inner upper side",
         {0.375f, 0.375f * root3, 0.25f * root3},
         {-0.25f, -0.25f * root3, 0.5f * root3},
         1 / 6.0f,
         5 / 6.0f,
         false},
    };
    const struct {
        const char *name;
        void (*place)();
        bool moved;
    } transforms[] = {
        {"at the origin", [] {}, false},
        {"moved and turned",
         [] {
             RiTranslate(1, -2, 6);
             _RiRotX(0.4f);
             _RiRotZ(2.0f);
         },
         true},
    };
    for (const auto &t : transforms) {
        SCOPED_TRACE(t.name);
        RiIdentity(nullptr);
        t.place();
        SceneNode *node = RiPrimitive("tori", RI_NULL);
        ASSERT_NE(node, nullptr);
        const Matrix &m = fotrel::current_transform();
        for (const auto &p : points) {
            SCOPED_TRACE(p.name);
            shading::P = eyetransform(p.at, m);
            node->descriptor->normal(node->instance);
            expect_near(shading::N, eyerotate(p.normal, m));
            ASSERT_EQ(node->descriptor->mapping(node->instance), 1);
            if (p.on_a_seam && t.moved)
                continue;
            EXPECT_NEAR(shading::u, p.u, 1e-5f);
            EXPECT_NEAR(shading::v, p.v, 1e-5f);
        }
    }

    // The mapping axes: a pole along -z puts the top of the tube at v = 0.25 and turns
    // pole x equator to -y; an equator along y turns it to -x. Either way +y lies on the
    // seam's far side.
    RiIdentity(nullptr);
    const point pole{0, 0, -1}, equator{0, 1, 0};
    SceneNode *flipped = RiPrimitive("tori", "Sp", &pole, RI_NULL);
    SceneNode *turned = RiPrimitive("tori", "Se", &equator, RI_NULL);
    shading::P = {0, 1, 0.5f};
    flipped->descriptor->mapping(flipped->instance);
    EXPECT_NEAR(shading::v, 0.25f, 1e-5f);
    EXPECT_NEAR(shading::u, 0.75f, 1e-5f);
    turned->descriptor->mapping(turned->instance);
    EXPECT_NEAR(shading::v, 0.75f, 1e-5f);
    EXPECT_NEAR(shading::u, 0.75f, 1e-5f);

    // The tangents at the top of the tube on +y: along the parallel, towards growing u.
    SceneNode *node = RiPrimitive("tori", RI_NULL);
    node->descriptor->normal(node->instance);
    node->descriptor->mapping(node->instance);
    node->descriptor->derivatives(node->instance, node->node_matrix);
    expect_near(shading::dPdu, {-1, 0, 0});
    expect_near(shading::dPdv, {0, -1, 0});
}

TEST_F(TorusTest, NormalStaysPerpendicularUnderAStretch)
{
    // Stretched to twice the height the tube is an ellipse a = 0.5, b = 1 in camera space; at
    // its point of angle 45 degrees the gradient is (4 cos, 0, 2 sin), not the object normal
    // stretched.
    RiScale(1, 1, 2);
    SceneNode *node = RiPrimitive("tori", RI_NULL);
    ASSERT_NE(node, nullptr);
    const float c = std::sqrt(0.5f);
    shading::P = {1 + 0.5f * c, 0, c};
    node->descriptor->normal(node->instance);
    expect_near(shading::N, fotrel::normalize({2, 0, 1}));
}

TEST_F(TorusTest, BoxAndWireFollowTheTransformation)
{
    RiTranslate(0, 0, 5);
    _RiRotX(Pi / 2); // the axis turned onto y
    SceneNode *node = RiPrimitive("tori", RI_NULL);
    ASSERT_NE(node, nullptr);
    BoundingBox box;
    ASSERT_TRUE(node->descriptor->bounds(node->instance, box));
    expect_near(box.min, {-1.5f, -0.5f, 3.5f}, 1e-4f);
    expect_near(box.max, {1.5f, 0.5f, 6.5f}, 1e-4f);

    // Eight meridians of eight segments, then four parallels of eight, all on the surface.
    RiIdentity(nullptr);
    RiTranslate(1, 2, 6);
    _RiRotY(0.5f);
    RiScale(2, 2, 2);
    const point radii{1, 0.25f, 0.5f};
    SceneNode *wired = RiPrimitive("tori", "Ss", &radii, RI_NULL);
    ASSERT_NE(wired, nullptr);
    const std::vector<WireSegment> segments = wire_of(wired);
    ASSERT_EQ(segments.size(), 96u);
    Matrix inverse;
    ASSERT_NE(fotrel::matrix_invert(fotrel::current_transform(), inverse), nullptr);
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "segment " << i);
        const point from = eyetransform(segments[i].from, inverse), to = eyetransform(segments[i].to, inverse);
        EXPECT_NEAR(off_surface(from, radii.x, radii.y, radii.z), 0, 1e-4f);
        EXPECT_NEAR(off_surface(to, radii.x, radii.y, radii.z), 0, 1e-4f);
        EXPECT_GT(std::hypot(from.x - to.x, from.y - to.y, from.z - to.z), 0.1f);
        if (i < 64) { // a meridian stays in its plane through the axis
            EXPECT_NEAR(from.x * to.y - from.y * to.x, 0, 1e-5f);
        } else { // a parallel keeps its height
            EXPECT_NEAR(from.z, to.z, 1e-5f);
        }
    }
}

TEST_F(TorusTest, ParameterErrors)
{
    const point radii{1, 0.5f, 0.5f};
    for (const char *name : {"Ss", "Sp", "Se", "flag"}) {
        SCOPED_TRACE(name);
        recorder.clear();
        const RiParam params[] = {{"Ss", &radii}, {name, nullptr}, {nullptr, nullptr}};
        EXPECT_EQ(RiPrimitiveV("tori", params), nullptr);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{TorusMessage});
        RiStatus();
    }

    // Radii that give no surface.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char *name;
        point radii;
    } degenerate[] = {
        {"no tube width", {1, 0, 0.5f}},         {"no tube height", {1, 0.5f, 0}},
        {"negative width", {1, -0.5f, 0.5f}},    {"negative height", {1, 0.5f, -1}},
        {"negative distance", {-1, 0.5f, 0.5f}}, {"not a number", {nan, 0.5f, 0.5f}},
        {"width not a number", {1, nan, 0.5f}},  {"infinite height", {1, 0.5f, inf}},
    };
    for (const auto &d : degenerate) {
        SCOPED_TRACE(d.name);
        recorder.clear();
        EXPECT_EQ(RiPrimitive("tori", "Ss", &d.radii, RI_NULL), nullptr);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{TorusMessage});
        RiStatus();
    }

    // A singular transformation is reported by the inversion and the primitive discarded.
    recorder.clear();
    RiScale(1, 0, 1);
    EXPECT_EQ(RiPrimitive("tori", RI_NULL), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"逆行列が有りません"});
}

TEST_F(TorusTest, TubeThatReachesTheAxis)
{
    // R = 0 closes the tube into an ellipsoid of half-width a and half-height b: one crossing
    // pair, so a nonzero flag finds none.
    RiTranslate(0, 0, 5);
    const point ellipsoid{0, 0.5f, 0.25f};
    const short one = 1;
    SceneNode *node = RiPrimitive("tori", "Ss", &ellipsoid, RI_NULL);
    SceneNode *far = RiPrimitive("tori", "Ss", &ellipsoid, "flag", &one, RI_NULL);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(far, nullptr);
    expect_intervals(node, {
                               {"camera ray along the axis", {0, 0, 0}, {0, 0, 1}, 2, 4.75f, 5.25f},
                               {"across the middle", {-5, 0, 5}, {1, 0, 0}, 2, 4.5f, 5.5f},
                               {"from inside", {0, 0, 5}, {0, 1, 0}, 2, -0.5f, 0.5f},
                               {"behind the origin", {0, 0, 6}, {0, 0, 1}, 0, 0, 0},
                               {"past it", {-5, 0.6f, 5}, {1, 0, 0}, 0, 0, 0},
                           });
    expect_intervals(far, {{"across the middle", {-5, 0, 5}, {1, 0, 0}, 0, 0, 0}});

    // On the axis the normal is the pole's, and the mapping stays finite: for the ellipsoid,
    // and for a tube wider than R, whose surface crosses the axis at z = +-b sqrt(1 - (R/a)^2).
    const point spindle{0.25f, 0.5f, 0.5f};
    SceneNode *crossing = RiPrimitive("tori", "Ss", &spindle, RI_NULL);
    ASSERT_NE(crossing, nullptr);
    const struct {
        const char *name;
        SceneNode *node;
        point at;
    } poles[] = {
        {"top of the ellipsoid", node, {0, 0, 5.25f}},
        {"where the spindle meets the axis", crossing, {0, 0, 5 + 0.5f * std::sqrt(0.75f)}},
    };
    for (const auto &p : poles) {
        SCOPED_TRACE(p.name);
        shading::P = p.at;
        p.node->descriptor->normal(p.node->instance);
        expect_near(shading::N, {0, 0, 1});
        ASSERT_EQ(p.node->descriptor->mapping(p.node->instance), 1);
        EXPECT_TRUE(std::isfinite(shading::u) && shading::u >= 0 && shading::u <= 1) << shading::u;
        EXPECT_TRUE(std::isfinite(shading::v) && shading::v >= 0 && shading::v <= 1) << shading::v;
    }
}

} // namespace
