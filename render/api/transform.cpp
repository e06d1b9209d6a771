// CurrentTransform and the transform stack. Every operation works from a copy of the rows it
// combines, so a row is never combined with an already updated one.
#include "render/api/transform.h"

#include "fotrel/transform.h"
#include "render/core/errors.h"
#include "render/core/render_context.h"

#include <cmath>

namespace fotrel {
namespace {

// Points are row vectors with the translation in row 3, and the operations below multiply from the
// left. The operation called last therefore acts first on a point. RiTransformBegin and
// RiTransformEnd save and restore this matrix in a fixed pool.
Matrix &current() { return render_context().transforms.current; }

// Rows 0..2 of CurrentTransform become r * (rows 0..2), columns 0..2 only.
void premultiply_3x3(const float r[3][3])
{
    Matrix &m = current();
    const Matrix old = m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = r[i][0] * old[0][j] + r[i][1] * old[1][j] + r[i][2] * old[2][j];
}

} // namespace

const Matrix &current_transform() { return current(); }

// The bottom entry is not taken from the pool and holds the identity, so head is never null and
// RiIdentity has a matrix to restore even when nothing is pushed. Setting used to 0 gives back all
// pool entries at once.
void reset_transforms()
{
    TransformState &state = render_context().transforms;
    state.current = IdentityMatrix;
    state.bottom = {nullptr, IdentityMatrix};
    state.head = &state.bottom;
    state.used = 0;
    state.refused = 0;
    state.space_count = 0;
}

} // namespace fotrel

using fotrel::current_transform;

void RiTranslate(float dx, float dy, float dz)
{
    Matrix &m = fotrel::render_context().transforms.current;
    // The offset is measured along the current axes: after RiScale(2, 2, 2) on the identity, dx =
    // 1 adds 2 to m[3][0]. Row 3 is only written from rows 0..2, so no copy is needed.
    for (int j = 0; j < 3; ++j)
        m[3][j] += dx * m[0][j] + dy * m[1][j] + dz * m[2][j];
}

void RiScale(float sx, float sy, float sz)
{
    Matrix &m = fotrel::render_context().transforms.current;
    const float factor[3] = {sx, sy, sz};
    // Row 3 is left out, so the origin stays where it is and only the axes change length.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] *= factor[i];
}

// Angles are in radians here and in the other turns. A quarter turn carries +y to +z.
void _RiRotX(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    const float r[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    fotrel::premultiply_3x3(r);
}

// A quarter turn carries +z to +x, which is why the signs of s look swapped beside the other two.
void _RiRotY(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    const float r[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    fotrel::premultiply_3x3(r);
}

// A quarter turn carries +x to +y.
void _RiRotZ(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    const float r[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    fotrel::premultiply_3x3(r);
}

void _RiRotate(float a, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length is caught too; an infinite one would make the
    // divisions below useless.
    if (!(length > 0) || !std::isfinite(length))
        return; // no axis to turn about
    x /= length;
    y /= length;
    z /= length;
    const float c = std::cos(a), s = std::sin(a), t = 1 - c;
    // The axis must have unit length here. For the axis (0, 0, 1) the matrix reduces to the one in
    // _RiRotZ.
    const float r[3][3] = {
        {x * x + (1 - x * x) * c, x * y * t + z * s, x * z * t - y * s},
        {x * y * t - z * s, y * y + (1 - y * y) * c, y * z * t + x * s},
        {x * z * t + y * s, y * z * t - x * s, z * z + (1 - z * z) * c},
    };
    fotrel::premultiply_3x3(r);
}

// Becomes m times the old matrix. Column 3 of CurrentTransform is not updated, while column 3 of m
// weighs the old translation row.
void RiConcatTransform(const float m[][4])
{
    Matrix &cur = fotrel::render_context().transforms.current;
    const Matrix old = cur;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            cur[i][j] = m[i][0] * old[0][j] + m[i][1] * old[1][j] + m[i][2] * old[2][j] + m[i][3] * old[3][j];
}

// Replaces all sixteen elements, whatever was there before; nothing is combined.
void RiTransform(const float m[][4])
{
    Matrix &cur = fotrel::render_context().transforms.current;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cur[i][j] = m[i][j];
}

void RiIdentity(const char *name)
{
    fotrel::TransformState &state = fotrel::render_context().transforms;
    // Without a name this goes back to the state at the start of the innermost open block. With
    // one, it takes the matrix from camera space to that space, copied out of the storage that the
    // next conversion on this thread reuses.
    if (!name)
        state.current = state.head->saved;
    else
        state.current = *fotrel::space_matrix("current", name);
}

void RiTransformBegin()
{
    fotrel::TransformState &state = fotrel::render_context().transforms;
    if (state.used == fotrel::TransformPoolSize) {
        // The push is refused; its RiTransformEnd will keep CurrentTransform as it is then.
        ++state.refused;
        fotrel::ri_fatal(__FILE__, __LINE__, "transrate matrix alloc");
        return;
    }
    fotrel::TransformStackEntry &entry = state.pool[state.used++];
    entry.link = state.head;
    // The current matrix itself does not change, so the block starts from its surroundings.
    entry.saved = state.current;
    state.head = &entry;
}

void RiTransformEnd()
{
    fotrel::TransformState &state = fotrel::render_context().transforms;
    // Refused pushes are the innermost ones, so their ends arrive first. After two refusals the
    // next two ends only count down, and the third pops a real entry.
    if (state.refused > 0) {
        --state.refused;
        return;
    }
    if (state.head == &state.bottom)
        return; // nothing pushed: an unmatched end changes nothing
    state.current = state.head->saved;
    state.head = state.head->link;
    // Entries are taken and returned in stack order, so lowering the count frees exactly the one
    // just popped.
    --state.used;
}
