// The closed-form quartic: depressed quartic, one root of Ferrari's resolvent cubic, two
// quadratics. Cubics by the trigonometric form (three real roots) or Cardano's (one).
#include "blobra/blobra.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Zero = 1e-09;
constexpr double Pi = std::numbers::pi;
// A cubic's value within this share of the sum of its terms' magnitudes is rounding: a root.
constexpr double ResidualTolerance = 1e-12;

bool counts_as_zero(double v) { return v > -Zero && v < Zero; }

double real_cube_root(double x)
{
    if (counts_as_zero(x))
        return 0;
    return x < 0 ? -std::exp(std::log(-x) / 3) : std::exp(std::log(x) / 3);
}

// t^2 + b t + c = 0; the roots go to `roots`, their count is returned.
int quadratic(double c, double b, double *roots)
{
    const double h = b / 2;
    const double d = h * h - c;
    if (counts_as_zero(d)) {
        roots[0] = -h;
        return 1;
    }
    if (d < 0)
        return 0;
    const double s = std::sqrt(d);
    // The root whose terms add, then the other from the product c: no cancellation.
    const double e = h <= 0 ? -(h - s) : -(h + s);
    roots[0] = e;
    roots[1] = c / e;
    return 2;
}

// The reduced form of t^3 + a2 t^2 + a1 t + a0: t = y - b, y^3 + 3 P y + 2 Q.
struct Reduced {
    double b, P, Q, D;
};

Reduced reduce(double a2, double a1, double a0)
{
    const double b = a2 / 3;
    const double P = a1 / 3 - b * b;
    const double Q = (b * (2 * b * b - a1) + a0) / 2;
    return {b, P, Q, Q * Q + P * P * P};
}

// The angle of the trigonometric form, for D < 0.
double angle_of(const Reduced &r)
{
    const double m = -r.Q / std::sqrt(-r.P * r.P * r.P);
    return m > 1 ? 0 : m < -1 ? Pi : std::acos(m);
}

// Every real root of t^3 + a2 t^2 + a1 t + a0.
int cubic(double a2, double a1, double a0, double *roots)
{
    const Reduced r = reduce(a2, a1, a0);
    int n;
    if (counts_as_zero(r.D)) {
        if (counts_as_zero(r.Q)) {
            roots[0] = 0;
            n = 1;
        } else {
            const double k = real_cube_root(-r.Q);
            roots[0] = 2 * k;
            roots[1] = -k;
            n = 2;
        }
    } else if (r.D < 0) {
        const double radius = 2 * std::sqrt(-r.P), phi = angle_of(r);
        roots[0] = radius * std::cos(phi / 3);
        roots[1] = radius * std::cos((phi + 2 * Pi) / 3);
        roots[2] = radius * std::cos((phi + 4 * Pi) / 3);
        n = 3;
    } else {
        const double s = std::sqrt(r.D);
        roots[0] = real_cube_root(s - r.Q) - real_cube_root(r.Q + s);
        n = 1;
    }
    for (int i = 0; i < n; ++i)
        roots[i] -= r.b;
    return n;
}

// One real root of t^3 + a2 t^2 + a1 t + a0: with three, the one of the angle phi / 3.
double cubic_root(double a2, double a1, double a0)
{
    const Reduced r = reduce(a2, a1, a0);
    double y;
    if (counts_as_zero(r.D))
        y = counts_as_zero(r.Q) ? 0 : -real_cube_root(-r.Q);
    else if (r.D < 0)
        y = 2 * std::sqrt(-r.P) * std::cos(angle_of(r) / 3);
    else {
        const double s = std::sqrt(r.D);
        y = real_cube_root(s - r.Q) - real_cube_root(r.Q + s);
    }
    return y - r.b;
}

// The largest real root of t^3 + a2 t^2 + a1 t + a0 by the same forms without the zero tolerance:
// on the scale of a small cubic it takes two distinct roots for a double one, and small cube roots
// for 0. Cardano's pair is formed without cancellation: u the cube root of the larger term,
// v = -P / u.
double largest_cubic_root(double a2, double a1, double a0)
{
    const Reduced r = reduce(a2, a1, a0);
    double y;
    if (r.D < 0)
        y = 2 * std::sqrt(-r.P) * std::cos(angle_of(r) / 3);
    else {
        const double u = -std::cbrt(r.Q + std::copysign(std::sqrt(r.D), r.Q));
        y = u == 0 ? 0 : u - r.P / u;
    }
    return y - r.b;
}

// True when z is a root of t^3 + a2 t^2 + a1 t + a0 to within rounding: the value is a small
// share of the sum of the terms' magnitudes. When D only counts as zero, the one-root form gives a
// point between two close roots, or near no root at all.
bool is_cubic_root(double a2, double a1, double a0, double z)
{
    const double m = std::fabs(z);
    const double value = ((z + a2) * z + a1) * z + a0;
    const double magnitude = ((m + std::fabs(a2)) * m + std::fabs(a1)) * m + std::fabs(a0);
    return std::fabs(value) <= ResidualTolerance * magnitude;
}

// v set to 0 when it counts as zero; false when it is negative.
bool admissible(double &v)
{
    if (counts_as_zero(v))
        v = 0;
    return v >= 0;
}

// T^2 = z^2 - r and U^2 = 2z - p; false when either is negative.
bool squared_terms(double z, double p, double r, double &T2, double &U2)
{
    T2 = z * z - r;
    U2 = 2 * z - p;
    return admissible(T2) && admissible(U2);
}

// The same for the largest root of the resolvent, where T^2 or U^2 below zero by no more than the
// rounding of its terms is zero: a value of 1e10 loses more than the tolerance 1e-9 to rounding.
bool squared_terms_of_largest(double z, double p, double r, double &T2, double &U2)
{
    T2 = z * z - r;
    U2 = 2 * z - p;
    if (T2 < 0 && -T2 <= ResidualTolerance * (z * z + std::fabs(r)))
        T2 = 0;
    if (U2 < 0 && -U2 <= ResidualTolerance * (2 * std::fabs(z) + std::fabs(p)))
        U2 = 0;
    return admissible(T2) && admissible(U2);
}

// T and U from their squares: T not negative, U with the sign of q. The smaller of the two follows
// from the larger by U T = q / 2, free of the cancellation in z^2 - r or 2z - p and of the zero
// tolerance, which drops a T or U of up to 3e-5 and so can make a near-tangent pair of roots
// appear or vanish.
void terms(double q, double T2, double U2, double &T, double &U)
{
    if (U2 >= T2) {
        U = std::sqrt(U2);
        if (q < 0)
            U = -U;
        T = U != 0 ? 0.5 * q / U : 0;
    } else {
        T = std::sqrt(T2);
        U = 0.5 * q / T;
    }
}

} // namespace

short quarticroot(double coefficients[5], double roots[4])
{
    const double c4 = coefficients[4];
    if (counts_as_zero(c4))
        return 0;
    double A = coefficients[3], B = coefficients[2], C = coefficients[1], D = coefficients[0];
    if (c4 != 1) {
        A /= c4;
        B /= c4;
        C /= c4;
        D /= c4;
    }
    // t = y - s gives y^4 + p y^2 + q y + r.
    const double s = 0.25 * A, s2 = s * s;
    const double p = B - 6 * s2;
    const double q = A * (2 * s2 - 0.5 * B) + C;
    const double r = s2 * (B - 3 * s2) - s * C + D;

    double y[4];
    int n;
    if (counts_as_zero(r)) {
        n = cubic(0, p, q, y);
        y[n++] = 0;
    } else {
        // y^4 + p y^2 + q y + r = (y^2 + z)^2 - (U y - T)^2 with U^2 = 2z - p, T^2 = z^2 - r and
        // 2 U T = q, for z a root of the resolvent.
        const double a2 = -0.5 * p, a1 = -r, a0 = 0.5 * r * p - 0.125 * q * q;
        double z = cubic_root(a2, a1, a0);
        double T2, U2;
        const bool real_terms = squared_terms(z, p, r, T2, U2);
        if (!real_terms || !is_cubic_root(a2, a1, a0, z)) {
            // The largest real root of the resolvent gives real U and T whenever the quartic has
            // real roots. Take it when the one-root form gave no root of the resolvent (D only
            // counted as zero) or one whose U or T is not real.
            const double largest = largest_cubic_root(a2, a1, a0);
            if (squared_terms_of_largest(largest, p, r, T2, U2))
                z = largest;
            else if (!real_terms)
                return 0;
            else
                squared_terms(z, p, r, T2, U2);
        }
        double T, U;
        terms(q, T2, U2, T, U);
        n = quadratic(z - T, U, y);
        n += quadratic(z + T, -U, y + n);
    }
    for (int i = 0; i < n; ++i)
        y[i] -= s;
    // Exchange sort of at most four.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (y[j] < y[i])
                std::swap(y[i], y[j]);
    std::copy(y, y + n, roots);
    return static_cast<short>(n);
}
