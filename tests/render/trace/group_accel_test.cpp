// The hierarchy over a group's instances gives exactly the image of the plain walk.
#include "fotrel/options.h"
#include "fotrel/render.h"
#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/shading/random.h"
#include "render/trace/group_accel.h"
#include "render/trace/trace_context.h"
#include "support/recording_display.h"
#include "support/render_fixture.h"

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace {

using AccelTest = testing_support::RenderTest;

short shade_by_normal(void *)
{
    shading::Ci = color(shading::N.x * 0.5f + 0.5f, shading::N.y * 0.5f + 0.5f, shading::Cs.b);
    shading::Oi = color(1, 1, 1);
    return 0;
}
constexpr t_rayshadertbl ByNormal{0, nullptr, shade_by_normal, nullptr};

// A new scene of 64 x 48 pixels recorded in memory, its world begun and shaded by the normal.
testing_support::RecordingDisplay &begin_scene()
{
    RiBegin(nullptr);
    testing_support::RecordingDisplay &display = testing_support::record_display(64, 48);
    RiPixelStep(1, 1);
    RiWorldBegin();
    RiSurface(&ByNormal, RI_NULL);
    return display;
}

// Renders the prepared scene through its hierarchies, or by the plain walk when not
// `accelerated`, from the same pseudo-random state.
std::vector<int> render_prepared(testing_support::RecordingDisplay &display, bool accelerated)
{
    if (!accelerated)
        fotrel::clear_acceleration();
    fotrel::random_generator() = fotrel::Random{};
    while (RiRayExec(1) == 0) {
    }
    return display.values;
}

// Many overlapping spheres, a CSG object, a triangle, and an unbounded floor.
std::vector<int> render(bool accelerated)
{
    testing_support::RecordingDisplay &display = begin_scene();
    for (int i = 0; i < 60; ++i) {
        RiAttributeBegin();
        const float t = float(i);
        RiColor({float(i % 7) / 7.0f, 0, float(i % 5) / 5.0f});
        const point centre{-3 + 0.1f * t, std::sin(t * 0.7f), 6 + float(i % 9) * 0.3f};
        const float radius = 0.3f + 0.05f * float(i % 4);
        RiSolidInstance(RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL));
        RiAttributeEnd();
    }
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
    return render_prepared(display, accelerated);
}

TEST_F(AccelTest, HierarchyAndPlainWalkGiveTheSameImage)
{
    const std::vector<int> plain = render(false);
    EXPECT_GT(std::set<int>(plain.begin(), plain.end()).size(), 40u);
    EXPECT_EQ(render(true), plain);
}

// One object: a long union of spheres with a nested difference among its operands, and a long
// primitive solid.
std::vector<int> render_chains(bool accelerated)
{
    testing_support::RecordingDisplay &display = begin_scene();
    SceneNode *beads = RiSolidBegin("union");
    for (int i = 0; i < 40; ++i) {
        const float t = float(i);
        const point centre{-3 + 0.15f * t, 0.8f * std::sin(t * 0.5f), 6 + 0.5f * std::cos(t * 0.3f)};
        const float radius = 0.35f;
        RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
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
        const point centre{-2 + 0.2f * float(i), 1.6f, 7};
        const float radius = 0.3f;
        RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
    }
    RiSolidEnd();
    RiSolidInstance(shells);
    RiWorldEnd();
    EXPECT_EQ(fotrel::render_context().chains.size(), 2u);
    return render_prepared(display, accelerated);
}

TEST_F(AccelTest, LongSolidsGiveTheSameImageThroughTheirHierarchy)
{
    const std::vector<int> plain = render_chains(false);
    EXPECT_GT(std::set<int>(plain.begin(), plain.end()).size(), 40u); // a picture, not a blank
    EXPECT_EQ(render_chains(true), plain);
}

// A ball with many holes cut out of it, and a lens where many balls overlap: the difference and
// the intersection chains take only the operands a ray meets, with the plain walk's image.
std::vector<int> render_cut_chains(bool accelerated)
{
    testing_support::RecordingDisplay &display = begin_scene();
    SceneNode *holes = RiSolidBegin("difference");
    const point centre{-1.2f, 0, 6};
    const float size = 1.3f;
    RiPrimitive("sphere", "Sc", &centre, "Sr", &size, RI_NULL);
    for (int i = 0; i < 60; ++i) {
        const float a = 0.7f * float(i), b = 0.37f * float(i);
        const point hole{-1.2f + 1.3f * std::cos(a) * std::cos(b), 1.3f * std::sin(b),
                         6 + 1.3f * std::sin(a) * std::cos(b)};
        const float radius = 0.25f;
        RiPrimitive("sphere", "Sc", &hole, "Sr", &radius, RI_NULL);
    }
    const point far_away{20, 20, 40}; // a hole no ray through the ball meets
    RiPrimitive("sphere", "Sc", &far_away, RI_NULL);
    RiSolidEnd();
    RiSolidInstance(holes);
    SceneNode *lens = RiSolidBegin("intersection");
    for (int i = 0; i < 8; ++i) {
        const float a = 0.8f * float(i);
        const point ball{1.5f + 0.35f * std::cos(a), 0.35f * std::sin(a), 6};
        RiPrimitive("sphere", "Sc", &ball, RI_NULL);
    }
    RiSolidEnd();
    RiSolidInstance(lens);
    RiWorldEnd();
    EXPECT_EQ(fotrel::render_context().chains.size(), 2u);
    return render_prepared(display, accelerated);
}

TEST_F(AccelTest, DifferenceAndIntersectionChainsGiveTheSameImageThroughTheirHierarchy)
{
    const std::vector<int> plain = render_cut_chains(false);
    EXPECT_GT(std::set<int>(plain.begin(), plain.end()).size(), 40u);
    EXPECT_EQ(render_cut_chains(true), plain);
}

// A long solid instanced many times has one hierarchy, that of its whole chain: meeting it again
// does not build hierarchies for the chain's inner nodes, one more each time.
TEST_F(AccelTest, ASolidInstancedManyTimesHasOneHierarchy)
{
    begin_scene();
    SceneNode *row = RiSolidBegin("union");
    for (int i = 0; i < 20; ++i) {
        const point centre{0.3f * float(i) - 3, 0, 6};
        const float radius = 0.2f;
        RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
    }
    RiSolidEnd();
    for (int copy = 0; copy < 5; ++copy)
        RiSolidInstance(row);
    RiWorldEnd();
    ASSERT_EQ(fotrel::render_context().chains.size(), 1u);
    EXPECT_EQ(fotrel::chain_acceleration(row)->operands.size(), 20u);
}

// Events at one distance everywhere: a union of boxes that share their faces, and a primitive
// solid of triangles, each a half space whose far end is at the same distance for all of them.
std::vector<int> render_ties(bool accelerated)
{
    testing_support::RecordingDisplay &display = begin_scene();
    SceneNode *bricks = RiSolidBegin("union");
    for (int i = 0; i < 24; ++i) {
        const float x = 0.25f * float(i) - 3;
        const float box[6] = {x, x + 0.25f, -1 + 0.25f * float(i % 3), 0.5f, 5, 5.25f + 0.25f * float(i % 2)};
        RiPrimitive("bound", "bound", box, RI_NULL);
    }
    RiSolidEnd();
    RiSolidInstance(bricks);
    SceneNode *strip = RiSolidBegin("primitive");
    for (int i = 0; i < 20; ++i) {
        const float x0 = 0.3f * float(i) - 3, x1 = x0 + 0.3f;
        const point a{x0, 0.6f, 6}, b{x1, 0.6f, 6}, c{x1, 1.6f, 7}, d{x0, 1.6f, 7};
        RiPrimitive("triangle", "P1", &a, "P2", &b, "P3", &c, RI_NULL);
        RiPrimitive("triangle", "P1", &a, "P2", &c, "P3", &d, RI_NULL);
    }
    RiSolidEnd();
    RiSolidInstance(strip);
    RiWorldEnd();
    EXPECT_EQ(fotrel::render_context().chains.size(), 2u);
    return render_prepared(display, accelerated);
}

TEST_F(AccelTest, SolidsWithEventsAtOneDistanceGiveTheSameImageThroughTheirHierarchy)
{
    const std::vector<int> plain = render_ties(false);
    EXPECT_GE(std::set<int>(plain.begin(), plain.end()).size(), 4u); // the background and three kinds of faces
    EXPECT_EQ(render_ties(true), plain);
}

// Whether E + t I meets the box for some t >= 0, one box alone: the slab distances on each axis
// the ray is not parallel to (a distance that is not a number bounds nothing), and the origin
// inside the slab on each axis it is parallel to.
bool meets_alone(const BoundingBox &box, const point &E, const point &I)
{
    const float origin[3] = {E.x, E.y, E.z}, direction[3] = {I.x, I.y, I.z};
    const float low[3] = {box.min.x, box.min.y, box.min.z}, high[3] = {box.max.x, box.max.y, box.max.z};
    float near = 0, far = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[axis] == 0) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis])
                return false;
            continue;
        }
        const float inverse = 1 / direction[axis];
        float t1 = (low[axis] - origin[axis]) * inverse, t2 = (high[axis] - origin[axis]) * inverse;
        if (t1 > t2)
            std::swap(t1, t2);
        if (near < t1)
            near = t1;
        if (t2 < far)
            far = t2;
    }
    return !(near > far);
}

// A cut through `at` whose solid side lies against `normal`.
void cut(point normal, point at) { RiPrimitive("cut", "Pn", &normal, "Pd", &at, RI_NULL); }

// The cube [0, 1] x [0, 1] x [4, 5] as an intersection of six cuts.
SceneNode *cube_of_cuts()
{
    SceneNode *cube = RiSolidBegin("intersection");
    cut({-1, 0, 0}, {0, 0, 0});
    cut({1, 0, 0}, {1, 0, 0});
    cut({0, -1, 0}, {0, 0, 0});
    cut({0, 1, 0}, {0, 1, 0});
    cut({0, 0, -1}, {0, 0, 4});
    cut({0, 0, 1}, {0, 0, 5});
    RiSolidEnd();
    return cube;
}

// Every event a long solid gives for each ray: distance, delta, count and leaf, in order.
struct ChainEvent {
    float distance;
    short delta, count;
    const void *leaf;
    bool operator==(const ChainEvent &) const = default;
};

std::vector<std::vector<ChainEvent>> chain_events(SceneNode *solid, const std::vector<std::pair<point, point>> &rays)
{
    std::vector<std::vector<ChainEvent>> all;
    for (const auto &[origin, direction] : rays) {
        fotrel::trace_context().merge.used = 0;
        shading::E = origin;
        shading::I = direction;
        std::vector<ChainEvent> events;
        for (const fotrel::t_csg *event = fotrel::intersect_object(solid, fotrel::RAY_GENERAL); event;
             event = event->next)
            events.push_back({event->distance, event->delta, event->count, event->interval.leaf});
        all.push_back(events);
    }
    return all;
}

// Boxes side by side: a ray along the row leaves one and enters the next at one distance. The
// chain's hierarchy skips the boxes a ray misses; the plain walk merges nothing for each of them,
// which turns such equal events round: the events and their order are the same either way.
TEST_F(AccelTest, LongSolidsGiveTheChainsEventsWhereEventsShareADistance)
{
    std::mt19937 random(99);
    std::vector<std::pair<point, point>> rays;
    for (int i = 0; i < 2000; ++i) {
        const float y = static_cast<float>(random() % 9) * 0.25f, z = 4 + static_cast<float>(random() % 9) * 0.25f;
        const float dy = static_cast<float>(static_cast<int>(random() % 5) - 2) * 0.05f;
        const float dz = static_cast<float>(static_cast<int>(random() % 5) - 2) * 0.05f;
        rays.push_back({point{-1, y, z}, fotrel::normalize(point{1, dy, dz})});
    }
    for (const char *operation : {"union", "primitive"}) {
        RiBegin(nullptr);
        testing_support::record_display(16, 12); // no file display in the folder the tests run in
        RiWorldBegin();
        SceneNode *row = RiSolidBegin(operation);
        for (int i = 0; i < 24; ++i) {
            const float box[6] = {
                static_cast<float>(i), static_cast<float>(i + 1), 0, 1.0f + static_cast<float>(i % 3) * 0.5f, 4, 6};
            RiPrimitive("bound", "bound", box, RI_NULL);
        }
        RiSolidEnd();
        RiSolidInstance(row);
        RiWorldEnd();
        ASSERT_NE(fotrel::chain_acceleration(row), nullptr) << operation;
        const auto through_hierarchy = chain_events(row, rays);
        fotrel::clear_acceleration();
        const auto plain = chain_events(row, rays);
        int tied = 0;
        for (std::size_t r = 0; r < rays.size(); ++r) {
            ASSERT_EQ(through_hierarchy[r], plain[r]) << operation << ", ray " << r;
            for (std::size_t e = 1; e < plain[r].size(); ++e)
                tied += plain[r][e].distance == plain[r][e - 1].distance;
        }
        EXPECT_GT(tied, 100) << operation;
    }
}

// Intersections of plain primitives find their operands' spans first and stop as soon as the
// spans cannot overlap; otherwise they merge as the plain walk does. A solid of cuts, or of cuts
// and a cylinder, is skipped when the ray misses its box. A cube of six cuts, a slab of no
// thickness (two cuts on one plane facing each other) through a ball, two balls that touch, a
// post (a cylinder between two cuts), a turned cube and a turned post, for rays on a grid
// through their faces, edges and corners, rays that run within a hair of a face (a cut takes the
// whole line of a ray it finds parallel, however far from the cube it runs) and rays along the
// post's axis: the same events, in the same order, either way. Only where the box is missed may
// the plain walk have events, and then only behind the origin.
TEST_F(AccelTest, IntersectionsOfPrimitivesGiveThePlainWalksEvents)
{
    RiBegin(nullptr);
    testing_support::record_display(16, 12);
    RiWorldBegin();
    const auto ball = [](point centre, float radius) { RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL); };
    std::vector<SceneNode *> solids;
    solids.push_back(cube_of_cuts());
    solids.push_back(RiSolidBegin("intersection"));
    cut({0, 1, 0}, {0, 0.5f, 0});
    cut({0, -1, 0}, {0, 0.5f, 0});
    ball({0.5f, 0.5f, 4.5f}, 0.5f);
    RiSolidEnd();
    solids.push_back(RiSolidBegin("intersection"));
    ball({0, 0.5f, 4.5f}, 0.5f);
    ball({1, 0.5f, 4.5f}, 0.5f);
    RiSolidEnd();
    solids.push_back(RiSolidBegin("intersection"));
    const point post{0.5f, 0.5f, 0}, thickness{0.5f, 0.5f, 1};
    RiPrimitive("cylinder", "Sc", &post, "Ss", &thickness, RI_NULL);
    cut({0, 0, -1}, {0, 0, 4});
    cut({0, 0, 1}, {0, 0, 5});
    RiSolidEnd();
    RiAttributeBegin();
    RiTranslate(0.5f, 0.5f, 4.5f);
    _RiRotate(0.6f, 1, 2, 0.5f);
    solids.push_back(RiSolidBegin("intersection"));
    cut({-1, 0, 0}, {-0.5f, 0, 0});
    cut({1, 0, 0}, {0.5f, 0, 0});
    cut({0, -1, 0}, {0, -0.5f, 0});
    cut({0, 1, 0}, {0, 0.5f, 0});
    cut({0, 0, -1}, {0, 0, -0.5f});
    cut({0, 0, 1}, {0, 0, 0.5f});
    RiSolidEnd();
    RiAttributeEnd();
    RiAttributeBegin();
    RiTranslate(0.5f, 0.5f, 4.5f);
    _RiRotate(-0.8f, 0.3f, 1, 1);
    solids.push_back(RiSolidBegin("intersection"));
    const point axis{0, 0, 0}, thin{0.3f, 0.4f, 1};
    RiPrimitive("cylinder", "Sc", &axis, "Ss", &thin, RI_NULL);
    cut({0, 0, -1}, {0, 0, -0.5f});
    cut({0, 0, 1}, {0, 0, 0.5f});
    RiSolidEnd();
    RiAttributeEnd();
    for (SceneNode *solid : solids)
        RiSolidInstance(solid);
    RiWorldEnd();
    for (std::size_t boxed : {0, 3, 4, 5})
        ASSERT_TRUE(fotrel::chain_acceleration(solids[boxed])->hull.has_value()) << "solid " << boxed;

    std::vector<std::pair<point, point>> rays;
    const float places[] = {-1, 0, 0.25f, 0.5f, 1, 2};
    const float depths[] = {2, 4, 4.5f, 5, 7};
    const float turns[] = {0, 1, -1, 0.5f, -0.25f};
    std::mt19937 random(7);
    const auto pick = [&random](const auto &values) { return values[random() % std::size(values)]; };
    for (int i = 0; i < 4000; ++i) {
        const point origin{pick(places), pick(places), pick(depths)};
        point direction{pick(turns), pick(turns), pick(turns)};
        if (direction == point(0, 0, 0))
            direction.z = 1;
        rays.push_back({origin, fotrel::normalize(direction)});
    }
    // Along x, beside the cube and far above or below it, tilted towards y and z by less and
    // by more than the cuts' parallel limit of 5e-5.
    const float hairs[] = {0, 3e-5f, -4.9e-5f, 5.1e-5f, -7e-5f, 1e-3f};
    for (int i = 0; i < 400; ++i) {
        const float side = random() % 2 ? -1.0f : 2.0f;
        const point origin{side, pick(std::array{-3.0f, 0.5f, 4.0f}), pick(std::array{2.0f, 4.5f, 9.0f})};
        rays.push_back({origin, point{side < 0 ? 1.0f : -1.0f, pick(hairs), pick(hairs)}});
    }
    // Along the post's axis, or nearly, beside it and through it.
    for (int i = 0; i < 200; ++i)
        rays.push_back({point{pick(places), pick(places), 2}, point{pick(hairs), pick(hairs), 1}});
    std::vector<std::vector<std::vector<ChainEvent>>> through_spans;
    for (SceneNode *solid : solids) {
        ASSERT_NE(fotrel::chain_acceleration(solid), nullptr);
        ASSERT_TRUE(fotrel::chain_acceleration(solid)->leaves_only);
        through_spans.push_back(chain_events(solid, rays));
    }
    fotrel::clear_acceleration();
    int tied = 0, behind = 0;
    for (std::size_t s = 0; s < solids.size(); ++s) {
        const auto plain = chain_events(solids[s], rays);
        int met = 0;
        for (std::size_t r = 0; r < rays.size(); ++r) {
            if (through_spans[s][r].empty() && !plain[r].empty()) {
                for (const ChainEvent &event : plain[r])
                    ASSERT_LT(event.distance, 0) << "solid " << s << ", ray " << r;
                ++behind;
            } else {
                ASSERT_EQ(through_spans[s][r], plain[r]) << "solid " << s << ", ray " << r;
            }
            met += !plain[r].empty();
            for (std::size_t e = 1; e < plain[r].size(); ++e)
                tied += plain[r][e].distance == plain[r][e - 1].distance;
        }
        // The slab and the balls that touch are met only where a ray grazes them.
        EXPECT_GT(met, s == 1 || s == 2 ? 5 : 300) << "solid " << s;
        EXPECT_LT(met, 4200) << "solid " << s;
    }
    EXPECT_GT(tied, 50);   // rays through the edges and corners
    EXPECT_GT(behind, 20); // solids behind the origin, skipped by their boxes
}

// The walk finds exactly the boxes a test of each box alone finds, for rays along and across
// the axes (by 0 and by -0), rays whose inverse direction is infinite, and origins on the boxes' faces.
TEST(GroupAccel, FindsExactlyTheBoxesTheRayMeets)
{
    std::mt19937 random(2024);
    auto coordinate = [&random] { return static_cast<float>(std::uniform_int_distribution<int>(-8, 8)(random)); };
    std::vector<std::optional<BoundingBox>> boxes;
    std::vector<BoundingBox> bounded;
    for (int i = 0; i < 300; ++i) {
        if (i % 37 == 5) {
            boxes.emplace_back(); // an unbounded object
            continue;
        }
        const point corner{coordinate(), coordinate(), coordinate()};
        const point size{static_cast<float>(random() % 3), static_cast<float>(random() % 3),
                         static_cast<float>(random() % 3)};
        boxes.emplace_back(BoundingBox{corner, corner + size});
    }
    fotrel::GroupAccel accel;
    fotrel::build_hierarchy(accel, boxes);
    const float components[] = {0, -0.0f, 1, -1, 0.5f, -2, 1e-39f, -1e-39f, 3};
    auto component = [&] { return components[random() % std::size(components)]; };
    std::vector<int> found;
    int met = 0, parallel = 0;
    for (int ray = 0; ray < 3000; ++ray) {
        const point E{coordinate(), coordinate(), coordinate()};
        point I{component(), component(), component()};
        if (I == point(0, 0, 0))
            I.z = 1;
        fotrel::instances_along_ray(accel, E, I, found);
        std::vector<int> expected;
        for (int order = 0; order < static_cast<int>(boxes.size()); ++order)
            if (!boxes[order] || meets_alone(*boxes[order], E, I))
                expected.push_back(order);
        ASSERT_EQ(found, expected) << "ray " << ray << " from (" << E.x << ", " << E.y << ", " << E.z << ") along ("
                                   << I.x << ", " << I.y << ", " << I.z << ")";
        met += static_cast<int>(expected.size());
        parallel += I.x == 0 || I.y == 0 || I.z == 0;
    }
    EXPECT_GT(met, 3000 * 9); // the eight unbounded objects and more
    EXPECT_GT(parallel, 500);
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
    testing_support::expect_near(box.min, {-1, -1, 4});
    testing_support::expect_near(box.max, {4, 1, 6});
    EXPECT_FALSE(fotrel::object_bounds(RiPrimitive("plane", RI_NULL), box));
}

// A difference reports only what lies within its first operand, an intersection only what lies
// within each operand: the box is the first operand's, or the common part of the bounded ones.
TEST_F(AccelTest, ObjectBoundsOfDifferencesAndIntersections)
{
    const point low{0, 0, 5}, high{3, 0, 5}, up{0, 1, 0}, half{0, 0.5f, 0};
    const float big = 2;
    const auto ball = [](const point &centre, float radius = 1) {
        RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
    };
    const auto cut = [&] { RiPrimitive("cut", "Pn", &up, "Pd", &half, RI_NULL); };

    SceneNode *bitten = RiSolidBegin("difference");
    ball(low);
    ball(high, big); // bigger, elsewhere: not part of the box
    cut();
    RiSolidEnd();
    SceneNode *lens = RiSolidBegin("intersection");
    ball(low);
    cut();
    ball({0.5f, 0, 5});
    RiSolidEnd();
    SceneNode *slab = RiSolidBegin("intersection");
    cut();
    cut();
    RiSolidEnd();
    SceneNode *apart = RiSolidBegin("intersection");
    ball(low);
    ball(high);
    RiSolidEnd();
    SceneNode *nested = RiSolidBegin("difference");
    RiSolidBegin("intersection");
    cut();
    ball(high);
    RiSolidEnd();
    ball(low, big);
    RiSolidEnd();

    struct Case {
        const char *name;
        SceneNode *solid;
        bool bounded;
        point min, max;
    };
    const Case cases[] = {
        {"a ball less a bigger ball and a cut", bitten, true, {-1, -1, 4}, {1, 1, 6}},
        {"two balls and a cut in common", lens, true, {-0.5f, -1, 4}, {1, 1, 6}},
        {"cuts alone", slab, false, {}, {}},
        {"two balls that do not meet", apart, false, {}, {}},
        {"an intersection less a ball", nested, true, {2, -1, 4}, {4, 1, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoundingBox box;
        ASSERT_EQ(fotrel::object_bounds(c.solid, box), c.bounded);
        if (c.bounded) {
            testing_support::expect_near(box.min, c.min);
            testing_support::expect_near(box.max, c.max);
        }
    }
}

// Balls cut by planes, less planes, and with a plane in common, enough of them for the group's
// hierarchy: their boxes come from the balls alone, and the image is the plain walk's.
std::vector<int> render_cut_balls(bool accelerated)
{
    testing_support::RecordingDisplay &display = begin_scene();
    const char *operations[] = {"intersection", "difference"};
    for (int i = 0; i < 24; ++i) {
        const float t = float(i);
        const point centre{-3 + 0.26f * t, 0.6f * std::sin(t), 6 + 0.4f * float(i % 3)};
        const point normal{std::cos(t), std::sin(t), 0.3f};
        const float radius = 0.45f;
        SceneNode *solid = RiSolidBegin(operations[i % 2]);
        RiPrimitive("sphere", "Sc", &centre, "Sr", &radius, RI_NULL);
        RiPrimitive("cut", "Pn", &normal, "Pd", &centre, RI_NULL);
        if (i % 3 == 0) {
            const point other{-normal.y, normal.x, 0};
            RiPrimitive("cut", "Pn", &other, "Pd", &centre, RI_NULL);
        }
        RiSolidEnd();
        RiSolidInstance(solid);
    }
    RiWorldEnd();
    return render_prepared(display, accelerated);
}

TEST_F(AccelTest, SolidsBoundedByOneOperandGiveTheSameImage)
{
    const std::vector<int> plain = render_cut_balls(false);
    EXPECT_GT(std::set<int>(plain.begin(), plain.end()).size(), 40u);
    EXPECT_EQ(render_cut_balls(true), plain);
}

} // namespace

// Solids of cuts alone get a box only when the cuts close a bounded solid: a cube, a
// tetrahedron, a cube with one more cut that takes off a corner and a cylinder between two cuts,
// but not a slab, a wedge, a post of four faces open at both ends, a box open at the top, a
// cylinder with one cut or between cuts along its axis, nor cuts that leave nothing, nor a cube
// with a ball in it or a cone between two cuts. A box holds its solid's corners, with a margin
// far smaller than the solid.
TEST_F(AccelTest, SolidsOfCutsThatCloseGetABox)
{
    RiBegin(nullptr);
    testing_support::record_display(16, 12);
    RiWorldBegin();
    using Cut = std::pair<point, point>; // normal, a point of the plane
    const std::vector<Cut> cube{{{-1, 0, 0}, {0, 0, 4}}, {{1, 0, 0}, {1, 0, 4}},  {{0, -1, 0}, {0, 0, 4}},
                                {{0, 1, 0}, {0, 1, 4}},  {{0, 0, -1}, {0, 0, 4}}, {{0, 0, 1}, {0, 0, 5}}};
    const std::vector<Cut> open_post(cube.begin(), cube.begin() + 4);
    std::vector<Cut> corner_off = cube;
    corner_off.push_back({{1, 1, 1}, {1, 1, 4.5f}});
    struct Case {
        const char *name;
        std::vector<Cut> cuts;
        const char *other; // a primitive of this kind about the cube's vertical axis, or none
        bool boxed;
        point low, high; // the solid's box when boxed
    };
    const Case cases[] = {
        {"cube", cube, nullptr, true, {0, 0, 4}, {1, 1, 5}},
        {"tetrahedron",
         {{{-1, 0, 0}, {0, 0, 4}}, {{0, -1, 0}, {0, 0, 4}}, {{0, 0, -1}, {0, 0, 4}}, {{1, 1, 1}, {1, 0, 4}}},
         nullptr,
         true,
         {0, 0, 4},
         {1, 1, 5}},
        {"cube less a corner", corner_off, nullptr, true, {0, 0, 4}, {1, 1, 5}},
        {"post", {cube[4], cube[5]}, "cylinder", true, {0, 0, 4}, {1, 1, 5}},
        {"slab", {cube[4], cube[5]}, nullptr, false, {}, {}},
        {"wedge", {cube[0], cube[2], {{1, 1, 0}, {1, 0, 0}}}, nullptr, false, {}, {}},
        {"post open at both ends", open_post, nullptr, false, {}, {}},
        {"box open at the top", {cube.begin(), cube.begin() + 5}, nullptr, false, {}, {}},
        {"cylinder and one cut", {cube[4]}, "cylinder", false, {}, {}},
        {"cylinder between cuts along its axis", {cube[0], cube[1]}, "cylinder", false, {}, {}},
        {"nothing left",
         {{{1, 0, 0}, {0, 0, 0}}, {{-1, 0, 0}, {1, 0, 0}}, cube[2], cube[3], cube[4], cube[5]},
         nullptr,
         false,
         {},
         {}},
        {"cube with a ball", cube, "sphere", false, {}, {}},
        {"cone between two cuts", {cube[4], cube[5]}, "cone", false, {}, {}},
    };
    std::vector<SceneNode *> solids;
    for (const Case &c : cases) {
        solids.push_back(RiSolidBegin("intersection"));
        for (const auto &[normal, at] : c.cuts)
            RiPrimitive("cut", "Pn", &normal, "Pd", &at, RI_NULL);
        if (c.other) {
            const point centre{0.5f, 0.5f, 4.5f}, radii{0.5f, 0.5f, 1};
            RiPrimitive(c.other, "Sc", &centre, "Ss", &radii, RI_NULL);
        }
        RiSolidEnd();
        RiSolidInstance(solids.back());
    }
    RiWorldEnd();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const fotrel::ChainAccel *chain = fotrel::chain_acceleration(solids[i]);
        ASSERT_NE(chain, nullptr) << c.name;
        ASSERT_EQ(chain->hull.has_value(), c.boxed) << c.name;
        if (!c.boxed)
            continue;
        const fotrel::CutHull &hull = *chain->hull;
        const float *low = hull.low, *high = hull.high;
        const double expected_low[3] = {c.low.x, c.low.y, c.low.z}, expected_high[3] = {c.high.x, c.high.y, c.high.z};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(low[axis], expected_low[axis]) << c.name << ", axis " << axis;
            EXPECT_GT(low[axis], expected_low[axis] - 0.05) << c.name << ", axis " << axis;
            EXPECT_GE(high[axis], expected_high[axis]) << c.name << ", axis " << axis;
            EXPECT_LT(high[axis], expected_high[axis] + 0.05) << c.name << ", axis " << axis;
        }
    }
}

// A box speaks only for the rays it can vouch for: it is missed by rays that pass beside the
// solid, but not by a ray that a cut takes whole for running parallel to it (however far from
// the solid it runs), one that runs too nearly along a cylinder's axis, one from an origin beyond
// its reach, or one that meets it.
TEST_F(AccelTest, ABoxOfCutsSpeaksOnlyForTheRaysItCanVouchFor)
{
    RiBegin(nullptr);
    testing_support::record_display(16, 12);
    RiWorldBegin();
    SceneNode *cube = cube_of_cuts();
    SceneNode *post = RiSolidBegin("intersection");
    const point centre{0.5f, 0.5f, 0}, radii{0.5f, 0.5f, 1};
    RiPrimitive("cylinder", "Sc", &centre, "Ss", &radii, RI_NULL);
    cut({0, 0, -1}, {0, 0, 4});
    cut({0, 0, 1}, {0, 0, 5});
    RiSolidEnd();
    RiSolidInstance(cube);
    RiSolidInstance(post);
    RiWorldEnd();
    const fotrel::CutHull &cube_hull = *fotrel::chain_acceleration(cube)->hull;
    const fotrel::CutHull &post_hull = *fotrel::chain_acceleration(post)->hull;
    struct Case {
        const char *name;
        const fotrel::CutHull &hull;
        point origin, direction;
        bool missed;
    };
    const Case cases[] = {
        {"cube: beside it", cube_hull, {-1, 3, 4.5f}, {1, 1e-3f, 1e-3f}, true},
        {"cube: above it, nearly level", cube_hull, {-1, 3, 4.5f}, {1, 3e-5f, 1e-3f}, false},
        {"cube: behind the origin", cube_hull, {2, 0.5f, 4.5f}, {1, 1e-3f, 1e-3f}, true},
        {"cube: through it", cube_hull, {-1, 0.5f, 4.5f}, {1, 1e-3f, 1e-3f}, false},
        {"cube: from beyond reach", cube_hull, {1e5f, 3, 4.5f}, {1, 1e-3f, 1e-3f}, false},
        {"cube: along an axis", cube_hull, {-1, 3, 4.5f}, {1, 0, 0}, false},
        {"post: beside it", post_hull, {3, 0.5f, 3}, {-0.5f, 0.1f, 1}, true},
        {"post: along its axis, beside it", post_hull, {3, 0.5f, 0}, {1e-6f, 1e-6f, 1}, false},
        {"post: through it", post_hull, {0.5f, 0.5f, 0}, {1e-3f, 1e-3f, 1}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fotrel::misses_hull(c.hull, c.origin, c.direction), c.missed) << c.name;
}
