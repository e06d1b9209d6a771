// A slow, careful reference for the real roots of a polynomial of degree 1 to 4, in long double.
// The real roots of the derivative (found the same way, one degree lower) cut the line into
// pieces on which the polynomial is monotonic; each piece whose ends differ in sign holds exactly
// one root, found by bisection down to adjacent long doubles. A root at a critical point (a
// multiple root the coefficients hold exactly) is taken once.
#pragma once

#include <algorithm>
#include <cmath>

namespace quartic_reference {

using Real = long double;

// a = hi + lo with hi and lo of half the significand each (Veltkamp's split), so that products of
// halves are exact.
inline void split(Real a, Real &hi, Real &lo)
{
    constexpr Real Factor = 4294967297.0L; // 2^32 + 1, for the 64-bit significand of long double
    const Real c = Factor * a;
    hi = c - (c - a);
    lo = a - hi;
}

// a b = product + error exactly (Dekker).
inline Real product_error(Real a, Real b, Real product)
{
    Real a_hi, a_lo, b_hi, b_lo;
    split(a, a_hi, a_lo);
    split(b, b_hi, b_lo);
    return ((a_hi * b_hi - product) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
}

/// c[0] + c[1] t + ... + c[degree] t^degree by compensated Horner: the rounding error of each
/// product and sum is carried along exactly and added at the end, so the value is as good as one
/// computed in twice the precision. Its sign is what the bisection follows, and near a cluster of
/// roots far from 0 plain Horner's rounding (a share of sum |c_i t^i|) exceeds the value itself.
inline Real evaluate(const Real *c, int degree, Real t)
{
    Real v = c[degree], error = 0;
    for (int i = degree - 1; i >= 0; --i) {
        const Real product = v * t;
        const Real sum = product + c[i];
        const Real rest = sum - product, sum_error = (product - (sum - rest)) + (c[i] - rest);
        error = error * t + (product_error(v, t, product) + sum_error);
        v = sum;
    }
    return v + error;
}

inline int sign_of(Real v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

/// The root of the monotonic piece [lo, hi] whose ends have opposite signs.
inline Real bisect(const Real *c, int degree, Real lo, Real hi)
{
    const int sign_lo = sign_of(evaluate(c, degree, lo));
    for (int i = 0; i < 4000; ++i) {
        const Real mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi)
            break;
        const int sign_mid = sign_of(evaluate(c, degree, mid));
        if (sign_mid == 0)
            return mid;
        (sign_mid == sign_lo ? lo : hi) = mid;
    }
    return std::fabs(evaluate(c, degree, lo)) <= std::fabs(evaluate(c, degree, hi)) ? lo : hi;
}

/// The distinct real roots of c[0] + ... + c[degree] t^degree (c[degree] != 0, 1 <= degree <= 4),
/// ascending; returns how many.
inline int real_roots(const Real *c, int degree, Real *roots)
{
    if (degree == 1) {
        roots[0] = -c[0] / c[1];
        return 1;
    }
    Real derivative[4] = {0, 0, 0, 0};
    for (int i = 1; i <= degree; ++i)
        derivative[i - 1] = static_cast<Real>(i) * c[i];
    Real ends[6];
    const int critical = real_roots(derivative, degree - 1, ends + 1);
    // Cauchy's bound: every root, and so every critical point, lies strictly inside +-bound.
    Real bound = 0;
    for (int i = 0; i < degree; ++i)
        bound = std::max(bound, std::fabs(c[i] / c[degree]));
    bound += 1;
    ends[0] = -bound;
    ends[critical + 1] = bound;
    int n = 0;
    for (int i = 0; i <= critical; ++i) {
        const Real a = ends[i], b = ends[i + 1];
        const int sa = sign_of(evaluate(c, degree, a)), sb = sign_of(evaluate(c, degree, b));
        if (sa == 0 && (n == 0 || roots[n - 1] < a))
            roots[n++] = a;
        if (sa * sb < 0)
            roots[n++] = bisect(c, degree, a, b);
    }
    return n;
}

/// The real roots of the quartic c[0] + ... + c[4] t^4 given in double (c[4] != 0), ascending.
inline int quartic_roots(const double c[5], Real roots[4])
{
    Real lc[5];
    for (int i = 0; i < 5; ++i)
        lc[i] = static_cast<Real>(c[i]);
    return real_roots(lc, 4, roots);
}

} // namespace quartic_reference
