// The inverse of a transformation, header-only so that the metaball library inverts its
// elements' transformations by the same rule as the renderer, without reporting.
#pragma once

#include "fotrel/types.h"

#include <cmath>

namespace fotrel {

/// The inverse of the upper-left 3x3 of m, or false when it is singular. The determinant's six
/// products are summed in double precision, positive and negative ones apart, so that a
/// determinant lost in cancellation counts as singular.
inline bool invert_3x3(const float (*m)[4], double inverse[3][3])
{
    double a[3][3]; // m widened, so that every product below is formed in double
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = double(m[i][j]);
    const double terms[6] = {
        a[0][0] * a[1][1] * a[2][2],  a[0][1] * a[1][2] * a[2][0],  a[0][2] * a[1][0] * a[2][1],
        -a[0][2] * a[1][1] * a[2][0], -a[0][1] * a[1][0] * a[2][2], -a[0][0] * a[1][2] * a[2][1],
    };
    double pos = 0, neg = 0;
    for (double term : terms)
        (term >= 0 ? pos : neg) += term;
    const double det = pos + neg;
    if (det == 0 || !(std::fabs(det / (pos - neg)) >= 1e-15))
        return false;
    inverse[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    inverse[1][0] = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]) / det;
    inverse[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    inverse[0][1] = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]) / det;
    inverse[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inverse[2][1] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]) / det;
    inverse[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inverse[1][2] = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]) / det;
    inverse[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    return true;
}

/// The affine inverse of src (column 3 taken as (0, 0, 0, 1)) into dst; false, with dst not
/// written, when src is singular.
inline bool affine_inverse(const Matrix &src, Matrix &dst)
{
    double inverse[3][3];
    if (!invert_3x3(src.m, inverse))
        return false;
    Matrix result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result[i][j] = static_cast<float>(inverse[i][j]);
    // row 3 = -(translation) * inverse 3x3
    const double tx = double(src[3][0]), ty = double(src[3][1]), tz = double(src[3][2]);
    for (int j = 0; j < 3; ++j)
        result[3][j] = static_cast<float>(-(tx * inverse[0][j] + ty * inverse[1][j] + tz * inverse[2][j]));
    result[0][3] = result[1][3] = result[2][3] = 0;
    result[3][3] = 1;
    dst = result;
    return true;
}

} // namespace fotrel
