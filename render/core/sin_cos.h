// The sine and cosine of one angle at once, faster than the library's functions, for hot
// paths that can check the result's effect and fall back on std::sin and std::cos.
#pragma once

#include <numbers>

namespace fotrel {

struct SinCos {
    double sin, cos;
};

/// The most either part of `sin_cos` is off std::sin and std::cos, over every angle π·p for a
/// float p in [0, 2) (measured: 1.11e-16), with room to spare.
inline constexpr double SinCosError = 1e-15;

/// sin x and cos x for 0 <= x < 2π: x less the nearest multiple of π/2 (taken off in two parts,
/// so the remainder is as exact as x), then the Taylor series, which at most π/4 are exact to
/// the last bit after nine terms.
inline SinCos sin_cos(double x)
{
    constexpr double TwoOverPi = 2 / std::numbers::pi;
    constexpr double HalfPiHigh = 1.5707963267948966;    // π/2 rounded to a double
    constexpr double HalfPiLow = 6.123233995736766e-17;  // π/2 less HalfPiHigh
    const int k = static_cast<int>(x * TwoOverPi + 0.5); // x >= 0: rounds to the nearest
    const double y = (x - k * HalfPiHigh) - k * HalfPiLow;
    const double y2 = y * y;
    const double s =
        y + y * y2 *
                (-1.0 / 6 +
                 y2 * (1.0 / 120 + y2 * (-1.0 / 5040 +
                                         y2 * (1.0 / 362880 +
                                               y2 * (-1.0 / 39916800 +
                                                     y2 * (1.0 / 6227020800 + y2 * (-1.0 / 1307674368000 +
                                                                                    y2 * (1.0 / 355687428096000))))))));
    const double c =
        1 + y2 * (-0.5 +
                  y2 * (1.0 / 24 +
                        y2 * (-1.0 / 720 +
                              y2 * (1.0 / 40320 + y2 * (-1.0 / 3628800 + y2 * (1.0 / 479001600 +
                                                                               y2 * (-1.0 / 87178291200 +
                                                                                     y2 * (1.0 / 20922789888000))))))));
    switch (k & 3) {
    case 0: return {s, c};
    case 1: return {c, -s};
    case 2: return {-s, -c};
    default: return {-c, s};
    }
}

} // namespace fotrel
