// The vector, colour and scalar shading-language functions. Sums and products are formed in
// double precision; named intermediate values are floats, as the functions' results are.
#include "fotrel/sl_math.h"

#include "render/core/vector_math.h"

#include <cmath>
#include <limits>

namespace {

// Squared lengths below this count as a zero vector.
constexpr double MinSquaredLength = std::numeric_limits<float>::epsilon();

// Relative indices strictly inside this band pass a ray through unbent.
constexpr double UnbentLow = 0.999, UnbentHigh = 1.001;

// The surface epsilon, for comparisons with products formed in double.
constexpr double Epsilon = fotrel::SurfaceEpsilon;

double square(float x) { return double(x) * double(x); }

// a·p + b·q, formed in double.
float weighted_sum(double a, float p, double b, float q) { return float(a * double(p) + b * double(q)); }

// a·p + b·q per component.
point combine(double a, const point &p, double b, const point &q)
{
    return {weighted_sum(a, p.x, b, q.x), weighted_sum(a, p.y, b, q.y), weighted_sum(a, p.z, b, q.z)};
}

// v / m per component. A quotient of two floats formed in double and rounded to float is the
// float quotient itself (a double carries more than twice a float's digits), so the division
// is done in float, where the three quotients cost about what one in double does.
point divided(const point &v, float m) { return {v.x / m, v.y / m, v.z / m}; }

} // namespace

point faceforward(const point &N, const point &I)
{
    if (fotrel::dot(N, I) > Epsilon)
        return -N;
    return N;
}

float length(point &v)
{
    const double s = square(v.x) + square(v.y) + square(v.z);
    if (s >= MinSquaredLength)
        return float(std::sqrt(s));
    return 0;
}

point normalize(point &v)
{
    // Dividing by the largest component first keeps the squares in range.
    float m = std::fabs(v.x);
    if (std::fabs(v.y) > m)
        m = std::fabs(v.y);
    if (std::fabs(v.z) > m)
        m = std::fabs(v.z);
    if (m == 0)
        return v;
    point w = divided(v, m);
    return divided(w, length(w));
}

float distance(const point &a, const point &b)
{
    point d = a - b;
    return length(d);
}

color mix(const color &c0, const color &c1, float x)
{
    if (x > -fotrel::SurfaceEpsilon && x < fotrel::SurfaceEpsilon)
        x = 0;
    const double k0 = 1.0 - double(x), k1 = x;
    return {weighted_sum(k0, c0.r, k1, c1.r), weighted_sum(k0, c0.g, k1, c1.g), weighted_sum(k0, c0.b, k1, c1.b)};
}

float clamp(float x, float min, float max)
{
    if (x < min)
        return min;
    if (x > max)
        return max;
    return x;
}

point reflect(const point &I, const point &N)
{
    const double c = -fotrel::dot(I, N);
    point r = combine(1.0, I, 2.0 * c, N);
    return normalize(r);
}

point refract(const point &I, const point &N, float eta)
{
    if (double(eta) > UnbentLow && double(eta) < UnbentHigh)
        return I;
    const float e = float(1.0 / double(eta));
    const float c = float(-fotrel::dot(I, N));
    const float k = float(1.0 - square(e) * (1.0 - square(c)));
    const float s = k >= fotrel::SurfaceEpsilon ? float(std::sqrt(double(k))) : 0.0f;
    point t = combine(e, I, double(e) * double(c) - double(s), N);
    t = normalize(t);
    // A direction that does not leave through the far side lies in the surface: no refraction.
    if (fotrel::dot(N, t) <= -Epsilon)
        return t;
    return {0, 0, 0};
}

float smoothstep(float min, float max, float x, float slope0, float slope1)
{
    if (x < min)
        return 0;
    if (x > max)
        return 1;
    if (max == min)
        return 1; // a step at min, where (x - min)/(max - min) has no value
    // f is rounded to float before the cubic is formed in double.
    const double f = float((double(x) - double(min)) / (double(max) - double(min)));
    const double s0 = slope0, s1 = slope1;
    return float(f * (s0 + f * (-2 * s0 + 3 - s1 + f * (s1 + s0 - 2))));
}
