// Blobs: the metaball evaluation of a solid's elements along a ray, and their shading.
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/trace/trace_context.h"
#include "support/render_fixture.h"
#include "support/test_shaders.h"

#include <cmath>
#include <vector>

namespace {

using testing_support::expect_near;
using MetaballTest = testing_support::RenderTest;

// The default weight puts the surface at distance 1 from a lone centre. The field is weight * (1 -
// d^2/4)^2, which fades to 0 at the bound, d = 2, and at d = 1 gives 16/9 * 9/16 = 1, the default
// level.
SceneNode *meta_at(point centre, float weight = 16.0f / 9.0f)
{
    return RiPrimitive("meta", "Sc", &centre, "weight", &weight, RI_NULL);
}

// The intervals an object gives the ray E + t I.
struct Interval {
    // Ray parameters, so they are distances only when the direction has unit length.
    float entry, exit;
    const HitInterval *hit;
};

// Collects the intervals in the order the events come. The direction is used as given, not
// normalized. The hit pointers refer to the events' own intervals, not to copies, so read them
// before the next call, which starts the merge and metaball storage over.
std::vector<Interval> intervals(SceneNode *object, point origin, point direction)
{
    shading::E = origin;
    shading::I = direction;
    fotrel::TraceContext &context = fotrel::trace_context();
    context.merge.used = 0;
    context.metaballs.used = 0;
    std::vector<Interval> found;
    // Events with a positive delta open an interval. Taking just these records each interval once,
    // with its exit read from the same record.
    for (const t_csg *event =
             fotrel::intersect_object(object, origin == point() ? fotrel::RAY_EYE : fotrel::RAY_GENERAL);
         event; event = event->next)
        if (event->delta > 0)
            found.push_back({event->interval.entry, event->interval.exit, &event->interval});
    return found;
}

// Valid for a blob's interval alone: the cast is unchecked, and an ordinary primitive such as a
// sphere leaves part null.
const fotrel::MetaballSurface &surface_of(const Interval &interval)
{
    return *static_cast<const fotrel::MetaballSurface *>(interval.hit->part);
}

// On the axis the unit sphere about z = 5 is crossed at 4 and 6. At 1.5 from the centre the field
// peaks at (2.25 - 4)^2 / 9 = 0.34, below the level of 1, so that ray finds nothing.
TEST_F(MetaballTest, OneElementIsTheSphereWhereItsFieldIsOne)
{
    RiColor({0.2f, 0.4f, 0.6f});
    SceneNode *blob = RiSolidBegin("primitive");
    SceneNode *element = meta_at({0, 0, 5});
    RiSolidEnd();
    const std::vector<Interval> found = intervals(blob, {0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].entry, 4, 1e-5);
    EXPECT_NEAR(found[0].exit, 6, 1e-5);
    EXPECT_EQ(found[0].hit->leaf, element); // shaded through the element that gave the entry
    const fotrel::MetaballSurface &surface = surface_of(found[0]);
    expect_near(surface.blend.normal, {0, 0, -1});
    EXPECT_EQ(surface.attributes.surface_color, color(0.2f, 0.4f, 0.6f));
    // A ray that passes at 1.5 from the centre meets the bound but not the surface.
    EXPECT_TRUE(intervals(blob, {1.5f, 0, 0}, {0, 0, 1}).empty());
}

TEST_F(MetaballTest, TwoElementsMergeWhereNeitherReachesAlone)
{
    SceneNode *blob = RiSolidBegin("primitive");
    meta_at({-1, 0, 10});
    meta_at({1, 0, 10});
    RiSolidEnd();
    const std::vector<Interval> found = intervals(blob, {0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(found.size(), 1u);
    // At h from the midpoint along the ray, each centre is at d^2 = 1 + h^2 and gives (h^2 - 3)^2
    // / 9. Two of them sum to 1 at h^2 = 3 - sqrt(4.5), so h is about 0.937. One alone would reach
    // 1 just at h = 0, a mere touch.
    const double inner = std::sqrt(3 - std::sqrt(4.5));
    EXPECT_NEAR(found[0].entry, 10 - inner, 1e-4);
    EXPECT_NEAR(found[0].exit, 10 + inner, 1e-4);
    expect_near(surface_of(found[0]).blend.normal, {0, 0, -1});
}

TEST_F(MetaballTest, OtherPartsOfTheSolidKeepTheirIntervals)
{
    SceneNode *blob = RiSolidBegin("primitive");
    const point centre{0, 0, 20};
    RiPrimitive("sphere", "Sc", &centre, RI_NULL);
    meta_at({0, 0, 5});
    RiSolidEnd();
    const std::vector<Interval> found = intervals(blob, {0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].entry, 4, 1e-5);
    EXPECT_NEAR(found[1].entry, 19, 1e-5);
    // A null part tells the sphere's interval from the blob's, which carries a surface record.
    EXPECT_EQ(found[1].hit->part, nullptr);
}

TEST_F(MetaballTest, ARayFromInsideTheBlobGetsItsExit)
{
    SceneNode *blob = RiSolidBegin("primitive");
    meta_at({0, 0, 5});
    RiSolidEnd();
    const std::vector<Interval> found = intervals(blob, {0, 0, 4.5f}, {0, 0, 1});
    ASSERT_EQ(found.size(), 1u);
    // The ray starts 0.5 before the centre. The surface behind it lies at t = -0.5, but an entry
    // behind the origin is reported as exactly -1; the exit stays geometric, 6 - 4.5 = 1.5.
    EXPECT_EQ(found[0].entry, -1.0f);
    EXPECT_NEAR(found[0].exit, 1.5f, 1e-5);
}

// The element is passed directly, with no enclosing solid, and still gets the metaball evaluation.
TEST_F(MetaballTest, ALoneElementIsABlobOfOne)
{
    SceneNode *element = meta_at({0, 0, 5});
    const std::vector<Interval> found = intervals(element, {0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].entry, 4, 1e-5);
}

TEST_F(MetaballTest, ColoursBlendByTheElementsFields)
{
    // Two elements whose bounds both hold the surface's entry, where their fields are f1 and f2.
    SceneNode *blob = RiSolidBegin("primitive");
    RiAttributeBegin();
    RiColor({1, 0, 0});
    RiRefract(1);
    SceneNode *red = meta_at({0, 0, 10});
    RiAttributeEnd();
    RiAttributeBegin();
    RiColor({0, 0, 1});
    RiRefract(2);
    SceneNode *blue = meta_at({0, 0.5f, 10.3f}); // its bound holds the entry too
    RiAttributeEnd();
    RiSolidEnd();
    const std::vector<Interval> found = intervals(blob, {0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(found.size(), 1u);
    const float t = found[0].entry;
    // Evaluates one element's field at the entry. META_W gets a local copy, so both elements are
    // measured at the same t whatever it does to its argument.
    auto field = [&](SceneNode *node) {
        float at = t;
        return META_W(static_cast<t_meta *>(node->instance), at);
    };
    const double f1 = field(red), f2 = field(blue);
    // Both fields must count here; if one were near 0, the blend would reduce to the other
    // element's values and prove nothing. The entry is near t = 8.81, with f1 about 0.74 and f2
    // about 0.26, so the blended refraction index is about 1.26.
    ASSERT_GT(f1, 0.1);
    ASSERT_GT(f2, 0.1);
    const color blended = surface_of(found[0]).attributes.surface_color;
    EXPECT_NEAR(blended.r, f1 / (f1 + f2), 1e-5);
    EXPECT_NEAR(blended.b, f2 / (f1 + f2), 1e-5);
    EXPECT_NEAR(surface_of(found[0]).attributes.refraction_index, (f1 + 2 * f2) / (f1 + f2), 1e-5);
}

// A meta weight of 1/2 everywhere.
short half_weight(void *)
{
    shading::MetaWeight = 0.5f;
    return 0;
}
constexpr t_rayshadertbl HalfWeight{0, nullptr, half_weight, nullptr};

TEST_F(MetaballTest, AMetaWeightShaderSetsTheLevel)
{
    SceneNode *blob = RiSolidBegin("primitive");
    RiAttributeBegin();
    RiMetaWeight(&HalfWeight, RI_NULL);
    meta_at({0, 0, 5});
    RiAttributeEnd();
    RiSolidEnd();
    const std::vector<Interval> found = intervals(blob, {0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(found.size(), 1u);
    // 1/9 (d^2 - 4)^2 = 1/2 at d^2 = 4 - sqrt(4.5).
    const double d = std::sqrt(4 - std::sqrt(4.5));
    // d is about 1.371, so the interval runs from about 3.63 to 6.37: halving the level widens the
    // blob beyond its usual radius of 1.
    EXPECT_NEAR(found[0].entry, 5 - d, 1e-4);
    EXPECT_NEAR(found[0].exit, 5 + d, 1e-4);
}

// A hit shader that keeps the surface where P.y >= 0.
short upper_half(void *) { return shading::P.y >= 0 ? 1 : 0; }
constexpr t_rayshadertbl UpperHalf{0, nullptr, upper_half, nullptr};

TEST_F(MetaballTest, TheSolidsHitShaderDecidesOverTheSurface)
{
    SceneNode *blob = RiSolidBegin("primitive");
    RiHit(&UpperHalf, RI_NULL);
    meta_at({0, 0, 5});
    RiSolidEnd();
    // Both rays would cross the unit sphere, and each keeps its y along its whole length, so the
    // shader's answer is the same at entry and exit and alone decides the result.
    EXPECT_EQ(intervals(blob, {0, 0.5f, 0}, {0, 0, 1}).size(), 1u);
    EXPECT_TRUE(intervals(blob, {0, -0.5f, 0}, {0, 0, 1}).empty());
}

TEST_F(MetaballTest, TheTracerShadesABlobWithItsBlendedNormalAndColour)
{
    RiSurface(&testing_support::ConstantSurface, RI_NULL);
    RiColor({0.25f, 0.5f, 1});
    SceneNode *blob = RiSolidBegin("primitive");
    meta_at({0, 0, 5});
    RiSolidEnd();
    // The trace below starts from the scene's group, so the blob needs an instance; the interval
    // tests hand the solid over directly.
    RiSolidInstance(blob);
    shading::E = {0, 0, 0};
    // The slight tilt makes the ray pass about 0.25 from the centre, so the expected normal is not
    // simply the reversed ray direction.
    shading::I = fotrel::normalize(point(0.05f, 0, 1));
    EXPECT_EQ(fotrel::trace(&fotrel::render_context().scene.scene_group, fotrel::RAY_EYE), 1);
    EXPECT_EQ(shading::Ci, color(0.25f, 0.5f, 1));
    // On the unit sphere about (0, 0, 5) the normal points from the centre.
    expect_near(shading::N, fotrel::normalize(shading::P - point(0, 0, 5)), 1e-4f);
    EXPECT_NEAR(fotrel::length(shading::P - point(0, 0, 5)), 1, 1e-4);
    EXPECT_EQ(shading::HitPart, nullptr); // the surface record ended with the trace
}

TEST_F(MetaballTest, ElementsWireAsTheirLevelSphere)
{
    SceneNode *element = meta_at({0, 0, 5});
    struct Drawer : SegmentDrawer {
        std::vector<double> distances; // of every end point from the centre
        int draw(int count, const WireSegment *segments) override
        {
            for (int i = 0; i < count; ++i)
                for (const point &end : {segments[i].from, segments[i].to})
                    distances.push_back(fotrel::length(end - point(0, 0, 5)));
            return count;
        }
    } drawer;
    EXPECT_EQ(element->descriptor->wire(element->instance, element->node_matrix, drawer), 56);
    // The radius is that of the level surface, 1, not of the bound, 2. An empty list would pass
    // this loop unnoticed, so the count of 56 above matters too.
    for (double distance : drawer.distances)
        EXPECT_NEAR(distance, 1, 1e-5);
}

TEST_F(MetaballTest, BadElementsReportTheirKindsMessage)
{
    const float zero = 0;
    EXPECT_EQ(RiPrimitive("meta", "Sr", &zero, RI_NULL), nullptr);
    EXPECT_EQ(recorder.texts().back(), "metaのパラメータに誤りがある");
    RiStatus();
    // A zero on a single axis is enough for rejection. As with the zero radius, creation returns
    // null and the message begins with the primitive's kind.
    const point flat{1, 0, 1};
    EXPECT_EQ(RiPrimitive("mel", "Ss", &flat, RI_NULL), nullptr);
    EXPECT_EQ(recorder.texts().back(), "melのパラメータに誤りがある");
}

} // namespace
