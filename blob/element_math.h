// The vector and matrix arithmetic the elements are made with, the renderer's own formulas: a
// position carried by a transformation, a direction rotated by one, the affine inverse (shared
// with the renderer).
#pragma once

#include "fotrel/types.h"
#include "render/core/affine_inverse.h"
#include "render/core/vector_math.h"

#include <cmath>

namespace blobra {

using fotrel::affine_inverse;
using fotrel::dot;
using fotrel::widen;
using fotrel::WidePoint;

/// p * m with the translation.
inline point transform_position(const point &p, const Matrix &m)
{
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

/// v * m, upper-left 3x3 only.
inline point rotate(const point &v, const Matrix &m)
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

/// v * m in double precision, upper-left 3x3 only.
inline WidePoint rotate(const WidePoint &v, const Matrix &m)
{
    auto column = [&](int j) { return v.x * double(m[0][j]) + v.y * double(m[1][j]) + v.z * double(m[2][j]); };
    return {column(0), column(1), column(2)};
}

} // namespace blobra
