// The tables of built-in shaders, one per shader kind.
#pragma once

#include "fotrel/shader.h"

namespace fotrel {

/// One row of a shader table.
struct ShaderEntry {
    const char *name;
    const t_rayshadertbl *(*descriptor)();
};

enum class ShaderKind {
    Surface, Displacement, Deformation, Texture, Imager, Painter, Atmosphere, Interior, Exterior,
    Hit, ReduceShadow, ReduceReflect, ReduceRefract, ReduceDiffuse, MappingCoordinates,
    MetaWeight, Background, Light, VolumeLight,
};

/// The descriptor of the shader `name` of `kind`; null after reporting the kind's
/// unknown-name message.
const t_rayshadertbl *find_shader(ShaderKind kind, const char *name);

} // namespace fotrel
