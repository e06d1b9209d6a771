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

// a·p + b·q per component.
point combine(double a, const point &p, double b, const point &q)
{
    return {float(a * p.x + b * q.x), float(a * p.y + b * q.y), float(a * p.z + b * q.z)};
}

} // namespace

point faceforward(const point &N, const point &I)
{
    if (fotrel::dot(N, I) > fotrel::SurfaceEpsilon)
        return -N;
    return N;
}

float length(point &v)
{
    const double s = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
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
    point w{float(double(v.x) / m), float(double(v.y) / m), float(double(v.z) / m)};
    const float l = length(w);
    return {float(double(w.x) / l), float(double(w.y) / l), float(double(w.z) / l)};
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
    const double k0 = 1.0 - x, k1 = x;
    return {float(k0 * c0.r + k1 * c1.r), float(k0 * c0.g + k1 * c1.g), float(k0 * c0.b + k1 * c1.b)};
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
    if (eta > UnbentLow && eta < UnbentHigh)
        return I;
    const float e = float(1.0 / eta);
    const float c = float(-fotrel::dot(I, N));
    const float k = float(1.0 - double(e) * e * (1.0 - double(c) * c));
    const float s = k >= fotrel::SurfaceEpsilon ? float(std::sqrt(double(k))) : 0.0f;
    point t = combine(e, I, double(e) * c - s, N);
    t = normalize(t);
    // A direction that does not leave through the far side lies in the surface: no refraction.
    if (fotrel::dot(N, t) <= -fotrel::SurfaceEpsilon)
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
    const float f = float((double(x) - min) / (double(max) - min));
    const double s0 = slope0, s1 = slope1;
    return float(f * (s0 + f * (-2 * s0 + 3 - s1 + f * (s1 + s0 - 2))));
}
