// Catmull-Rom splines through a null-ended list of knots, for floats, colours and points. A
// colour or point spline is the float spline of each component.
#include "fotrel/sl_math.h"

namespace {

// The Catmull-Rom basis: (t³, t², t, 1)·Basis gives the weights of four successive knots.
constexpr double Basis[4][4] = {
    {-0.5, 1.5, -1.5, 0.5},
    {1.0, -2.5, 2.0, -0.5},
    {-0.5, 0.0, 0.5, 0.0},
    {0.0, 1.0, 0.0, 0.0},
};

// Where x falls on the knots: the first knot of the stretch, and the weights of up to four knots
// from there on.
struct SplineWeights {
    int first = 0;
    int count = 0;
    double weight[4] = {};
};

// Weights for n knots at x. x ≤ 0 picks the first knot and x ≥ 1 the last. Four or more knots
// make n - 3 cubic spans; fewer cannot make one, and give straight lines between the knots.
SplineWeights weights_at(float x, int n)
{
    SplineWeights w;
    if (n == 0)
        return w;
    w.count = 1;
    w.weight[0] = 1;
    if (!(x > 0))
        return w; // x ≤ 0, or no number at all
    if (x >= 1) {
        w.first = n - 1;
        return w;
    }
    const int spans = n >= 4 ? n - 3 : n - 1;
    if (spans == 0)
        return w;
    const float y = float(double(spans) * double(x));
    int j = int(y);
    if (j > spans - 1)
        j = spans - 1; // guards the last span against rounding of the product
    // t is rounded to float; the weights are formed from it in double.
    const double t = float(double(y) - j);
    w.first = j;
    if (n < 4) {
        w.count = 2;
        w.weight[0] = 1.0 - t;
        w.weight[1] = t;
        return w;
    }
    const double powers[4] = {t * t * t, t * t, t, 1};
    w.count = 4;
    for (int i = 0; i < 4; ++i) {
        w.weight[i] = 0;
        for (int r = 0; r < 4; ++r)
            w.weight[i] += powers[r] * Basis[r][i];
    }
    return w;
}

template <typename T>
int knot_count(const T *const *knots)
{
    int n = 0;
    if (knots)
        while (knots[n])
            ++n;
    return n;
}

// The weighted sum of one component of the knots; `component` picks it out of a knot.
template <typename T, typename Component>
float weighted(const SplineWeights &w, const T *const *knots, Component component)
{
    double sum = 0;
    for (int i = 0; i < w.count; ++i)
        sum += w.weight[i] * double(component(*knots[w.first + i]));
    return float(sum);
}

} // namespace

float spline(float x, const float *const *knots)
{
    const SplineWeights w = weights_at(x, knot_count(knots));
    return weighted(w, knots, [](float k) { return k; });
}

color spline(float x, const color *const *knots)
{
    const SplineWeights w = weights_at(x, knot_count(knots));
    return {weighted(w, knots, [](const color &k) { return k.r; }),
            weighted(w, knots, [](const color &k) { return k.g; }),
            weighted(w, knots, [](const color &k) { return k.b; })};
}

point spline(float x, const point *const *knots)
{
    const SplineWeights w = weights_at(x, knot_count(knots));
    return {weighted(w, knots, [](const point &k) { return k.x; }),
            weighted(w, knots, [](const point &k) { return k.y; }),
            weighted(w, knots, [](const point &k) { return k.z; })};
}
