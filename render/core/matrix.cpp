// Matrix arithmetic and the exported point, direction and normal conversions.
#include "render/core/matrix.h"

#include "render/core/affine_inverse.h"

#include "fotrel/frame.h"
#include "fotrel/transform.h"

#include <cmath>

namespace fotrel {
namespace {

// Reports a singular matrix itself, so the caller only has to choose a fallback.
bool invertible_3x3(const float (*m)[4], double inverse[3][3])
{
    if (invert_3x3(m, inverse))
        return true;
    RiErrorPrint(0, 0, "逆行列が有りません");
    return false;
}

} // namespace

void matrix_multiply(const Matrix &a, const Matrix &b, Matrix &out)
{
    // Each entry needs a whole row of a and column of b, so building in a local keeps both intact
    // when out is one of them.
    Matrix product;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            product[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    out = product;
}

void matrix_multiply_transposed(const Matrix &a, const Matrix &b, Matrix &out)
{
    Matrix product;
    // Walking b along its rows, b[j][k], gives the product with the transpose without building
    // one.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            product[i][j] = a[i][0] * b[j][0] + a[i][1] * b[j][1] + a[i][2] * b[j][2] + a[i][3] * b[j][3];
    out = product;
}

Matrix *matrix_invert(const Matrix &src, Matrix &dst)
{
    if (!affine_inverse(src, dst)) {
        RiErrorPrint(0, 0, "逆行列が有りません");
        return nullptr;
    }
    return &dst;
}

point transform_point(const point &p, const Matrix &m) { return eyetransform(p, m.m); }

} // namespace fotrel

// Points are row vectors: row 3 of m is the translation. Column 3 is not read, so there is no
// perspective divide.
point eyetransform(const point &p, const float m[][4])
{
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

// Leaves out row 3, so translation does not affect a direction.
point eyerotate(const point &v, const float m[][4])
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// Multiplies by the transposed inverse, which keeps a normal perpendicular to its surface under
// uneven scaling: with x doubled, (1, 1, 0) becomes (0.5, 1, 0). The result is not normalized.
point eyenormal(const point &n, const float m[][4])
{
    double inverse[3][3];
    // With a singular m the normal comes back unchanged.
    if (!fotrel::invertible_3x3(m, inverse))
        return n;
    const double nx = n.x, ny = n.y, nz = n.z;
    point result;
    float *out[3] = {&result.x, &result.y, &result.z};
    for (int i = 0; i < 3; ++i)
        *out[i] = static_cast<float>(nx * inverse[i][0] + ny * inverse[i][1] + nz * inverse[i][2]);
    return result;
}
