// Matrix arithmetic shared by the whole library.
#pragma once

#include "fotrel/types.h"

namespace fotrel {

/// out = a * b (full 4x4). `out` may be a or b.
void matrix_multiply(const Matrix &a, const Matrix &b, Matrix &out);
/// out = a * transpose(b) (full 4x4). `out` may be a or b.
void matrix_multiply_transposed(const Matrix &a, const Matrix &b, Matrix &out);
/// The affine inverse of src (column 3 taken as (0, 0, 0, 1)) into dst; returns &dst, or null
/// after reporting "逆行列が有りません" when src is singular (dst is then not written).
Matrix *matrix_invert(const Matrix &src, Matrix &dst);
/// p * m with translation.
point transform_point(const point &p, const Matrix &m);

} // namespace fotrel
