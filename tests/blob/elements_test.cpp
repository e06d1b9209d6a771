// The metaball elements: making them from parameter lists, their fields along a ray, the
// running sums and the event-list operations.
#include "blobra/blobra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// The offset goes in the last row, so points are row vectors multiplied from the left.
Matrix translation(float x, float y, float z)
{
    Matrix m = IdentityMatrix;
    m[3][0] = x, m[3][1] = y, m[3][2] = z;
    return m;
}

// A parameter list as a script passes it: numbers, or a text.
struct Params {
    // pairs and values run in step: entry i of values holds the numbers of pairs[i], and is empty
    // for a null parameter.
    std::vector<RiParam> pairs;
    std::vector<std::vector<float>> values;

    Params &add(const char *name, std::vector<float> value)
    {
        values.push_back(std::move(value));
        // The value pointer stays null until list() fills it in. add returns a reference, so a
        // chained Params is copied when passed on, and a pointer taken here would still lead to
        // the original's numbers.
        pairs.push_back({name, nullptr, RiValueKind::Numbers});
        return *this;
    }
    Params &add_null(const char *name)
    {
        pairs.push_back({name, nullptr, RiValueKind::Unknown});
        values.emplace_back();
        return *this;
    }
    // Call it once per object, after the last add: the terminator it appends has no entry in
    // values. The returned list points into this object, which must outlive it.
    ParamList list()
    {
        for (std::size_t i = 0; i < pairs.size(); ++i)
            if (!values[i].empty())
                pairs[i].value = values[i].data();
        // The null name ends the list.
        pairs.push_back({nullptr, nullptr});
        return ParamList(pairs.data());
    }
};

// Expects the parameters to be accepted; a refusal fails the calling test but still returns the
// element. Refusals themselves are tested by calling meta_trans and mel_trans directly.
t_meta make_meta(Params params, const Matrix &m = IdentityMatrix)
{
    t_meta element{};
    ParamList list = params.list();
    EXPECT_EQ(meta_trans(&element, m, list), 0);
    return element;
}

t_mel make_mel(Params params, const Matrix &m = IdentityMatrix)
{
    t_mel element{};
    ParamList list = params.list();
    EXPECT_EQ(mel_trans(&element, m, list), 0);
    return element;
}

// The roots of sum = W after merging the elements in along the ray.
std::vector<double> roots_along(point origin, point direction, std::vector<t_meta *> elements, float W = 1)
{
    // Starts this thread's running sums afresh for the ray. They stay as the loop leaves them, so
    // a caller can go on merging elements in or out after the return.
    META_START(origin, direction);
    double roots[4];
    short count = 0;
    // Each merge solves the sum so far and overwrites roots, so the last call's count and roots
    // stand for all the elements. With no elements the count stays 0. An element of kind
    // META_ELLIPSOID must be the one inside a t_mel, because its pointer is cast back to the
    // whole.
    for (t_meta *element : elements)
        count = element->kind == META_ELLIPSOID ? MEL_MERGEF(reinterpret_cast<t_mel *>(element), roots, W)
                                                : META_MERGEF(element, roots, W);
    return {roots, roots + count};
}

void expect_roots(const std::vector<double> &got, std::vector<double> want)
{
    // The assertion leaves this helper when the counts differ, which keeps the loop from reading
    // past the end of got. The calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << "root " << i;
}

// The field is weight * (R^2 - r^2)^2 with the stored weight already divided by R^4. By default
// that is 16/9 / 2^4 = 1/9, so at r = 1 the field is (4 - 1)^2 / 9 = 1: the visible sphere has
// half the radius of the bound.
TEST(MetaElement, DefaultIsTheUnitSphereAtLevelOne)
{
    t_meta element = make_meta({});
    EXPECT_EQ(element.kind, META_SPHERE);
    EXPECT_FLOAT_EQ(element.sphere.radii[0], 2);
    EXPECT_FLOAT_EQ(element.sphere.radius2, 4);
    EXPECT_NEAR(element.weight, 1.0 / 9, 1e-7);
    float W = 1;
    const point wire = META_SS(&element, W);
    EXPECT_NEAR(wire.x, 1, 1e-6);
    EXPECT_NEAR(wire.z, 1, 1e-6);
}

TEST(MetaElement, FieldAlongARayAndItsLevelCrossings)
{
    t_meta element = make_meta({}, translation(0, 0, 5));
    EXPECT_EQ(element.sphere.centre, point(0, 0, 5));
    point origin{0, 0, 0}, direction{0, 0, 1};
    META_START(origin, direction);
    // 49 - 420/9 t + 142/9 t^2 - 20/9 t^3 + 1/9 t^4
    for (float t : {0.0f, 1.0f, 3.5f, 5.0f, 8.0f}) {
        const double x = t;
        // This is (4 - (x - 5)^2)^2 / 9 multiplied out; the constant term is (4 - 25)^2 / 9 = 49.
        const double want = 49 - 420.0 / 9 * x + 142.0 / 9 * x * x - 20.0 / 9 * x * x * x + x * x * x * x / 9;
        // the weight is held as a float
        EXPECT_NEAR(META_W(&element, t), want, 1e-7 * std::max(1.0, std::fabs(want))) << t;
    }
    // The square makes the quartic rise again outside the bound: at a distance of sqrt(7) from the
    // centre it is (4 - 7)^2 / 9 = 1 once more. The merge reports those two outer roots as well,
    // although they lie beyond the bound radius 2.
    const double r7 = std::sqrt(7.0);
    expect_roots(roots_along(origin, direction, {&element}), {5 - r7, 4, 6, 5 + r7});
}

// Sl gives the radius at which the field is 1, and the bound follows as R = Sl / sqrt(1 - 1 /
// sqrt(weight)). For the default 16/9 the divisor is sqrt(1 - 3/4) = 1/2, so Sl 1.5 gives R = 3.
// Of Sl and Sr, the later one in the list counts.
TEST(MetaElement, VisibleRadiusSlAndItsOrderWithSr)
{
    struct Case {
        const char *name;
        Params params;
        float radius;
    };
    std::vector<Case> cases;
    cases.push_back({"Sl alone", Params().add("Sl", {1.5f}), 3});
    cases.push_back({"Sl then Sr", Params().add("Sl", {1.5f}).add("Sr", {2}), 2});
    cases.push_back({"Sr then Sl", Params().add("Sr", {2}).add("Sl", {1.5f}), 3});
    // At weight 1 the field reaches 1 only at the centre, so no bound can be derived from Sl and
    // Sr stands.
    cases.push_back({"weight 1 leaves Sl unused", Params().add("weight", {1}).add("Sr", {2.5f}).add("Sl", {1}), 2.5f});
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(make_meta(c.params).sphere.radii[0], c.radius, 1e-5);
    }
}

TEST(MetaElement, BadParametersAreRefused)
{
    // True when the element is refused, which both functions report by returning -1.
    auto refused = [](Params params, bool mel) {
        ParamList list = params.list();
        if (mel) {
            t_mel element{};
            return mel_trans(&element, IdentityMatrix, list) == -1;
        }
        t_meta element{};
        return meta_trans(&element, IdentityMatrix, list) == -1;
    };
    for (bool mel : {false, true}) {
        SCOPED_TRACE(mel ? "mel" : "meta");
        EXPECT_TRUE(refused(Params().add_null("Sr"), mel));
        // A null value is refused even under an unknown name, while an unknown name with a number
        // is passed over, as the check with the value 1 shows.
        EXPECT_TRUE(refused(Params().add_null("unknown"), mel));
        EXPECT_TRUE(refused(Params().add("Sr", {0}), mel));
        EXPECT_TRUE(refused(Params().add("Sr", {-1}), mel));
        EXPECT_TRUE(refused(Params().add("Sr", {NAN}), mel));
        EXPECT_TRUE(refused(Params().add("Sr", {1e30f}), mel)); // R^4 is not a float
        EXPECT_TRUE(refused(Params().add("Sc", {0, INFINITY, 0}), mel));
        EXPECT_FALSE(refused(Params().add("unknown", {1}), mel));
        Params text;
        text.add("weight", {1});
        // Only the kind changes: the numbers are still there, so it is the kind alone that gets
        // the list refused.
        text.pairs.back().kind = RiValueKind::Text;
        EXPECT_TRUE(refused(text, mel));
    }
    // One zero scale is enough to make the ellipsoid flat. Ss is tried on the mel only.
    EXPECT_TRUE(refused(Params().add("Ss", {1, 0, 1}), true));
    // A singular transformation has no inverse to measure the field through.
    t_mel element{};
    Matrix flat = IdentityMatrix;
    flat[2][2] = 0;
    // An empty list, so the matrix is the only possible cause of the refusal.
    ParamList none(nullptr);
    EXPECT_EQ(mel_trans(&element, flat, none), -1);
}

// The field is 0 everywhere and never reaches the level 1, so there are no roots and the wire
// radius comes back as 0 on each axis.
TEST(MetaElement, WeightZeroHasNoFieldAndNoWireSphere)
{
    t_meta element = make_meta(Params().add("weight", {0}));
    float W = 1;
    EXPECT_EQ(META_SS(&element, W), point(0, 0, 0));
    point origin{0, 0, 0}, direction{0, 0, 1};
    EXPECT_TRUE(roots_along(origin, direction, {&element}).empty());
}

TEST(MelElement, ScaleBelongsToOneElement)
{
    // Ss multiplies the default bound radius 2 axis by axis, giving 4, 2 and 2.
    t_mel stretched = make_mel(Params().add("Ss", {2, 1, 1}));
    EXPECT_EQ(stretched.element.kind, META_ELLIPSOID);
    EXPECT_FLOAT_EQ(stretched.element.sphere.radii[0], 4);
    EXPECT_FLOAT_EQ(stretched.element.sphere.radii[1], 2);
    EXPECT_FLOAT_EQ(stretched.element.sphere.radii[2], 2);
    // Made after the stretched element, to show that the scale does not carry over to the next
    // one.
    t_mel plain = make_mel({});
    EXPECT_FLOAT_EQ(plain.element.sphere.radii[0], 2);
    // Along x the field reaches 1 where |x| / 2 = 1 and where (x / 2)^2 = 7.
    point origin{-10, 0, 0}, direction{1, 0, 0};
    // The ray starts at x = -10, so the centre lies at t = 10 and the outer crossings at 2 sqrt(7)
    // on either side of it.
    const double r7 = 2 * std::sqrt(7.0);
    expect_roots(roots_along(origin, direction, {&stretched.element}), {10 - r7, 8, 12, 10 + r7});
    // The bound ellipsoid x^2/4 + y^2 + z^2 - 4 < 0.
    EXPECT_NEAR(stretched.ellipsoid.q00, 0.25, 1e-12);
    // The quadric is measured in the element's unscaled space, where the bound radius is 2: q33 is
    // -2^2, and q00 is 1/2^2 because x is halved on the way there.
    EXPECT_NEAR(stretched.ellipsoid.q11, 1, 1e-12);
    EXPECT_NEAR(stretched.ellipsoid.q33, -4, 1e-12);
}

// Doubling through the matrix must give the same crossings along x, and the same q00 and q33, as
// Ss 2 gave on that axis.
TEST(MelElement, FieldFollowsAScalingTransformationLikeItsBound)
{
    Matrix doubled = IdentityMatrix;
    doubled[0][0] = doubled[1][1] = doubled[2][2] = 2;
    t_mel element = make_mel({}, doubled);
    point origin{-10, 0, 0}, direction{1, 0, 0};
    const double r7 = 2 * std::sqrt(7.0);
    expect_roots(roots_along(origin, direction, {&element.element}), {10 - r7, 8, 12, 10 + r7});
    EXPECT_NEAR(element.ellipsoid.q00, 0.25, 1e-9);
    EXPECT_NEAR(element.ellipsoid.q33, -4, 1e-9);
}

TEST(MetaElement, SlForMelGivesTheVisibleRadii)
{
    // With the default weight the field is 1 at half the bound: Sl (3, 1, 1) gives Ss (3, 1, 1).
    t_mel element = make_mel(Params().add("Sl", {3, 1, 1}));
    EXPECT_NEAR(element.element.sphere.radii[0], 6, 1e-5);
    EXPECT_NEAR(element.element.sphere.radii[1], 2, 1e-5);
    // A later Ss cancels it.
    t_mel cancelled = make_mel(Params().add("Sl", {3, 1, 1}).add("Ss", {1, 1, 2}));
    EXPECT_NEAR(cancelled.element.sphere.radii[0], 2, 1e-5);
    EXPECT_NEAR(cancelled.element.sphere.radii[2], 4, 1e-5);
}

// Solves a + b, merges c in and out again, and expects the same roots. A null roots pointer is
// passed where a merge's crossings are not wanted.
TEST(RunningSums, MergingOutUndoesMergingIn)
{
    t_meta a = make_meta({}, translation(-1, 0, 10)), b = make_meta({}, translation(1, 0, 10));
    t_meta c = make_meta({}, translation(0, 0.5f, 11));
    point origin{0, 0, 0}, direction{0, 0, 1};
    float W = 1;
    double both[4], after[4];
    META_START(origin, direction);
    META_MERGEF(&a, nullptr, W);
    const short n = META_MERGEF(&b, both, W);
    META_MERGEF(&c, nullptr, W);
    // META_MERGES takes the element out and solves what remains, here a + b again.
    const short m = META_MERGES(&c, after, W);
    ASSERT_EQ(n, m);
    for (short i = 0; i < n; ++i)
        EXPECT_NEAR(after[i], both[i], 1e-9);
    // Two elements 2 apart: on the axis the sum is 2/9 ((t - 10)^2 - 3)^2, which is 1 where
    // (t - 10)^2 = 3 -+ sqrt(4.5): at about 7.737, 9.063, 10.937 and 12.263.
    const double outer = std::sqrt(3 + std::sqrt(4.5)), inner = std::sqrt(3 - std::sqrt(4.5));
    expect_roots({both, both + n}, {10 - outer, 10 - inner, 10 + inner, 10 + outer});
}

// This thread's element is merged in before the other thread starts a ray and merges on it. If the
// sums were shared, that META_START would replace them, and the roots read afterwards would not be
// this ray's.
TEST(RunningSums, EachThreadHasItsOwnRay)
{
    t_meta element = make_meta({}, translation(0, 0, 5));
    point origin{0, 0, 0}, direction{0, 0, 1};
    META_START(origin, direction);
    float W = 1;
    META_MERGEF(&element, nullptr, W);
    std::vector<double> other;
    std::thread([&] {
        // A ray along x that also passes the centre at t = 5, so both threads expect the same four
        // roots.
        point o{-5, 0, 5}, d{1, 0, 0};
        other = roots_along(o, d, {&element});
    }).join();
    double roots[4];
    // Merging in an element without a field leaves the sum unchanged, which makes the call a way
    // of reading its roots.
    t_meta none = make_meta(Params().add("weight", {0}));
    const short count = META_MERGEF(&none, roots, W);
    const double r7 = std::sqrt(7.0);
    expect_roots({roots, roots + count}, {5 - r7, 4, 6, 5 + r7});
    expect_roots(other, {5 - r7, 4, 6, 5 + r7});
}

// Builds a list by hand with group and plain events mixed, then checks the index, the inside test
// and the splitting of the list.
TEST(EventList, IndexInsideAndListing)
{
    t_meta element = make_meta({});
    point origin{0, 0, 0}, direction{0, 0, 1};
    META_START(origin, direction);
    // The interval -2 to 2 is where the ray along z crosses the default element's bound of radius
    // 2. All five events share it, whatever their own distances.
    HitInterval bound{-2, 2, nullptr, &element, nullptr};
    t_csg events[5] = {};
    const short kinds[5] = {EVENT_ENTRY | EVENT_GROUP, EVENT_ENTRY, EVENT_EXIT | EVENT_GROUP, EVENT_EXIT,
                            EVENT_ENTRY | EVENT_GROUP};
    const float distances[5] = {-2, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i)
        events[i] = {i < 4 ? &events[i + 1] : nullptr, kinds[i], 1, 0, distances[i], bound};
    EXPECT_EQ(META_INDEX(&events[0]), 0);
    EXPECT_EQ(META_INDEX(&events[2]), 1);
    // The origin lies inside the element's bound, where its field is positive.
    EXPECT_EQ(META_INSIDE(&events[0]), 1);
    EXPECT_EQ(META_INSIDE(&events[1]), 0); // ahead of the origin
    t_meta negative = make_meta(Params().add("weight", {-1}));
    // A copy, so that the list keeps its positive element for the splitting below. With weight -1
    // the field at the origin is negative, and the event no longer counts as inside.
    t_csg behind = events[0];
    behind.interval.part = &negative;
    EXPECT_EQ(META_INSIDE(&behind), 0);

    // front and moved serve only as list heads: the events hang from their next pointers, so the
    // first one can be unlinked like the others.
    t_csg front{};
    front.next = &events[0];
    t_csg moved{};
    // Moves the events flagged EVENT_GROUP to the second list and leaves the rest linked. Both
    // keep their order: -2, 2 and 4 go, 1 and 3 stay.
    META_LISTING(&moved, &front);
    std::vector<float> kept, taken;
    for (t_csg *e = front.next; e; e = e->next)
        kept.push_back(e->distance);
    for (t_csg *e = moved.next; e; e = e->next)
        taken.push_back(e->distance);
    EXPECT_EQ(kept, (std::vector<float>{1, 3}));
    EXPECT_EQ(taken, (std::vector<float>{-2, 2, 4}));
}

} // namespace

namespace {

// The default element enlarged 200 times: the field is 1 at half the bound, 200 from the centre,
// and again at 200 sqrt(7), about 529.
TEST(RunningSums, LargeElementsKeepTheirSurface)
{
    // Weight / R^4 is about 7e-11 for R = 400: the sum is solved relative to its fields' size.
    t_meta element = make_meta(Params().add("Sr", {400}), translation(0, 0, 1000));
    point origin{0, 0, 0}, direction{0, 0, 1};
    const double r7 = 200 * std::sqrt(7.0);
    const std::vector<double> roots = roots_along(origin, direction, {&element});
    // Stops the test before the loop indexes a shorter list.
    ASSERT_EQ(roots.size(), 4u);
    const double want[4] = {1000 - r7, 800, 1200, 1000 + r7};
    // The tolerance is relative to distances of about 1000, so it comes to 0.001.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(roots[static_cast<std::size_t>(i)], want[i], 1e-6 * 1000) << i;
    // Merged out again, nothing is left to cross the level.
    float W = 1;
    double none[4];
    // Works on the sums roots_along left on this thread, with the element still merged in; a
    // META_START before it would clear them.
    EXPECT_EQ(META_MERGES(&element, none, W), 0);
}

} // namespace
