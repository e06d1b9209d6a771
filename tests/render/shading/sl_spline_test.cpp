// Catmull-Rom splines through null-ended knot lists.
#include "fotrel/sl_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// A knot list as callers build one: pointers to the values, ended by a null pointer.
template <typename T>
struct Knots {
    std::vector<T> values;
    std::vector<T *> pointers;

    Knots(std::initializer_list<T> v) : Knots(std::vector<T>(v)) {}
    explicit Knots(std::vector<T> v) : values(std::move(v))
    {
        for (T &value : values)
            pointers.push_back(&value);
        pointers.push_back(nullptr);
    }
    T **list() { return pointers.data(); }
};

TEST(Spline, RunsThroughTheSpansOfTheKnots)
{
    struct Case {
        std::vector<float> knots;
        float x, expected;
    } const cases[] = {
        {{0, 1, 2, 3}, 0.5f, 1.5f},
        {{0, 1, 2, 3}, 0.25f, 1.25f},  // straight knots give a straight line
        {{1, 2, 4, 8}, 0.5f, 2.8125f}, // weights -1/16, 9/16, 9/16, -1/16
        {{0, 0, 1, 0}, 0.5f, 0.5625f},
        {{0, 1, 4, 9, 16}, 0.5f, 4}, // at a span boundary: the knot
        {{0, 1, 4, 9, 16}, 0.25f, 2.25f},
        {{0, 1, 4, 9, 16}, 0.75f, 6.25f},
        // the ends are the first and last knots, not the second and the last but one
        {{5, 1, 2, 7}, 0, 5},
        {{5, 1, 2, 7}, -1, 5},
        {{5, 1, 2, 7}, 1, 7},
        {{5, 1, 2, 7}, 3, 7},
        {{5, 1, 2, 7}, 1e-6f, 1},
        {{5, 1, 2, 7}, NAN, 5},
    };
    for (const Case &c : cases) {
        Knots<float> knots(c.knots);
        EXPECT_NEAR(spline(c.x, knots.list()), c.expected, 1e-5f) << c.knots.size() << " knots at " << c.x;
    }
}

TEST(Spline, ColoursAndPointsFollowEachComponent)
{
    Knots<color> colours{{0, 1, 5}, {1, 2, 1}, {2, 4, 2}, {3, 8, 7}};
    EXPECT_EQ(spline(0.5f, colours.list()), (color{1.5f, 2.8125f, 0.9375f}));
    EXPECT_EQ(spline(1, colours.list()), (color{3, 8, 7}));

    Knots<point> points{{0, 0, 5}, {1, 0, 1}, {2, 1, 2}, {3, 0, 7}};
    EXPECT_EQ(spline(0.5f, points.list()), (point{1.5f, 0.5625f, 0.9375f}));
    EXPECT_EQ(spline(0, points.list()), (point{0, 0, 5}));
}

TEST(Spline, FewerThanFourKnotsAreJoinedByStraightLines)
{
    Knots<float> none{};
    EXPECT_EQ(spline(0.5f, none.list()), 0);
    EXPECT_EQ(spline(0.5f, static_cast<const float *const *>(nullptr)), 0);

    Knots<float> one{4};
    for (float x : {-1.0f, 0.5f, 2.0f})
        EXPECT_EQ(spline(x, one.list()), 4) << x;

    Knots<float> two{2, 6};
    EXPECT_EQ(spline(0.25f, two.list()), 3);
    Knots<float> three{0, 10, 40};
    EXPECT_EQ(spline(0.75f, three.list()), 25);
    EXPECT_EQ(spline(1, three.list()), 40);

    Knots<point> three_points{{0, 0, 0}, {1, 2, 3}, {2, 2, 2}};
    EXPECT_EQ(spline(0.25f, three_points.list()), (point{0.5f, 1, 1.5f}));
}

} // namespace
