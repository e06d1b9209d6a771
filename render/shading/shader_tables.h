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
    Surface,
    Displacement,
    Deformation,
    Texture,
    Imager,
    Painter,
    Atmosphere,
    Interior,
    Exterior,
    Hit,
    ReduceShadow,
    ReduceReflect,
    ReduceRefract,
    ReduceDiffuse,
    MappingCoordinates,
    MetaWeight,
    Background,
    Light,
    VolumeLight,
};

/// Ends every shader table; a table holding only the end makes every name unknown.
inline constexpr ShaderEntry TableEnd{nullptr, nullptr};

// The built-in shaders of each kind, in search order. Each family of shaders defines its tables
// in its own file.
extern const ShaderEntry SurfaceShaders[];
extern const ShaderEntry DisplacementShaders[];
extern const ShaderEntry DeformationShaders[];
extern const ShaderEntry TextureShaders[];
extern const ShaderEntry ImagerShaders[];
extern const ShaderEntry PainterShaders[];
extern const ShaderEntry AtmosphereShaders[];
extern const ShaderEntry InteriorShaders[];
extern const ShaderEntry ExteriorShaders[];
extern const ShaderEntry HitShaders[];
extern const ShaderEntry ReduceShadowShaders[];
extern const ShaderEntry ReduceShaders[]; // reflect, refract and diffuse
extern const ShaderEntry MappingShaders[];
extern const ShaderEntry MetaWeightShaders[];
extern const ShaderEntry BackgroundShaders[];
extern const ShaderEntry LightShaders[];
extern const ShaderEntry VolumeLightShaders[];

/// The descriptor of the shader `name` of `kind`; null after reporting the kind's
/// unknown-name message.
const t_rayshadertbl *find_shader(ShaderKind kind, const char *name);

} // namespace fotrel
