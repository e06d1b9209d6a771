// A quadric's symmetric matrix carried from object space to camera space and flattened into
// the ten coefficients the intersections solve with. Header-only: the metaball library builds
// its ellipsoid elements' bounds the same way.
#pragma once

#include "fotrel/primitive_records.h"
#include "fotrel/types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>

namespace fotrel {

using Matrix4d = std::array<std::array<double, 4>, 4>;

/// M^-1 Q (M^-1)^T, the matrix of f in camera space for p_camera = p_object M.
inline Matrix4d camera_matrix(const Matrix &inverse, const Matrix4d &q)
{
    Matrix4d left{}, result{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t k = 0; k < 4; ++k)
                left[i][j] += double(inverse.m[i][k]) * q[k][j];
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t k = 0; k < 4; ++k)
                result[i][j] += left[i][k] * double(inverse.m[j][k]);
    return result;
}

/// The coefficients with the doubled terms; none when one of them is not a number (a zero
/// radius gives infinite terms).
inline std::optional<QuadricCoefficients> coefficients_of(const Matrix4d &q)
{
    QuadricCoefficients c{q[0][0],     q[0][1],     q[0][2],     q[0][3],    q[1][1],     q[1][2],
                          q[1][3],     q[2][2],     q[2][3],     q[3][3],    2 * q[0][1], 2 * q[0][2],
                          2 * q[0][3], 2 * q[1][2], 2 * q[1][3], 2 * q[2][3]};
    const double all[] = {c.q00, c.q01, c.q02, c.q03, c.q11, c.q12, c.q13, c.q22, c.q23, c.q33};
    if (!std::all_of(std::begin(all), std::end(all), [](double x) { return std::isfinite(x); }))
        return std::nullopt;
    return c;
}

} // namespace fotrel
