// Named coordinate systems and the conversions between spaces.
//
// The names "current" and "camera" are camera space itself, "shader" the space of the shader
// instance whose code is running and "object" the space of the solid being shaded. Every other
// name ("world", "screen", ...) is looked up among the names given by RiCoordinateSystem; a name
// that is not there stands for camera space.
#include "fotrel/shader.h"
#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/api/transform.h"
#include "render/core/allocator.h"
#include "render/core/errors.h"
#include "render/core/matrix.h"
#include "render/core/render_context.h"
#include "render/scene/scene.h"

#include <cstring>

namespace fotrel {
namespace {

bool is(const char *name, const char *builtin) { return name && std::strcmp(name, builtin) == 0; }
bool is_camera(const char *name) { return is(name, "current") || is(name, "camera"); }

const Matrix *named_space(const char *name)
{
    const TransformState &state = render_context().transforms;
    for (int i = 0; i < state.space_count; ++i)
        if (is(state.spaces[i].name, name))
            return &state.spaces[i].camera_to_space;
    return nullptr;
}

// out = the inverse of m, or the identity when m is singular (the error is reported).
void invert_or_identity(const Matrix &m, Matrix &out)
{
    if (!matrix_invert(m, out))
        out = IdentityMatrix;
}

// Camera space -> the space of the shader whose code runs; null when there is none.
const Matrix *shader_space() { return shading::CurrentLight ? shading::CurrentLight->space : nullptr; }

// Object space -> camera space of the solid being shaded; null when there is none.
const Matrix *object_to_camera() { return shading::CurrentSolid ? &shading::CurrentSolid->node_matrix : nullptr; }

// Camera space -> `to`.
void camera_to(const char *to, Matrix &out)
{
    if (is_camera(to)) {
        out = IdentityMatrix;
    } else if (is(to, "shader")) {
        out = shader_space() ? *shader_space() : IdentityMatrix;
    } else if (is(to, "object")) {
        if (object_to_camera())
            invert_or_identity(*object_to_camera(), out);
        else
            out = IdentityMatrix;
    } else {
        const Matrix *named = named_space(to);
        out = named ? *named : IdentityMatrix;
    }
}

// `from` -> camera space, for a `from` that is not camera space itself.
void to_camera(const char *from, Matrix &out)
{
    if (is(from, "shader")) {
        if (shader_space())
            invert_or_identity(*shader_space(), out);
        else
            out = IdentityMatrix;
    } else if (is(from, "object")) {
        out = object_to_camera() ? *object_to_camera() : IdentityMatrix;
    } else {
        const Matrix *named = named_space(from);
        if (named)
            invert_or_identity(*named, out);
        else
            out = IdentityMatrix;
    }
}

} // namespace

const Matrix *space_matrix(const char *from, const char *to)
{
    // Each thread converts with its own storage.
    static thread_local Matrix result, from_to_camera;
    if (is_camera(from)) {
        camera_to(to, result);
    } else if (is(from, "shader") && is(to, "shader")) {
        result = IdentityMatrix;
    } else {
        to_camera(from, from_to_camera);
        camera_to(to, result);
        matrix_multiply(from_to_camera, result, result);
    }
    return &result;
}

} // namespace fotrel

void RiCoordinateSystem(const char *name)
{
    fotrel::TransformState &state = fotrel::render_context().transforms;
    if (!name)
        return;
    if (state.space_count == fotrel::NamedSpaceLimit) {
        RiErrorPrint(0, 0, "名前付座標系のバッファオーバーフロー");
        return;
    }
    // The name is copied, so a caller's buffer may change or go after the call.
    const char *copy = fotrel::ri_strdup(name);
    if (!copy)
        return;
    fotrel::NamedSpace &entry = state.spaces[state.space_count++];
    entry.name = copy;
    // A singular CurrentTransform is reported and the name then stands for camera space.
    fotrel::invert_or_identity(state.current, entry.camera_to_space);
}

point *RiTransformPoints(const char *from, const char *to, int n, point *p)
{
    if (!from || !to || !p)
        return p;
    const Matrix m = *fotrel::space_matrix(from, to);
    for (int i = 0; i < n; ++i)
        p[i] = fotrel::transform_point(p[i], m);
    return p;
}

point transform(const char *from, const char *to, const point &p)
{
    point q = p;
    RiTransformPoints(from, to, 1, &q);
    return q;
}

point transform(const char *to, const point &p) { return transform("current", to, p); }
