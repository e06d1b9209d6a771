// Binding a shader from its descriptor, for every kind (the renderer's own table forms).
#pragma once

#include "fotrel/params.h"
#include "fotrel/shader.h"
#include "render/shading/shader_tables.h"

namespace fotrel {

/// Binds `table` as a shader of `kind`; a null table does nothing.
void bind(ShaderKind kind, const t_rayshadertbl *table, const RiParam *params);

} // namespace fotrel
