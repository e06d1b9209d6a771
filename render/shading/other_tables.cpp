// The shader kinds whose built-in shaders are not made yet: every name is unknown.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry DisplacementShaders[] = {TableEnd};
const ShaderEntry DeformationShaders[] = {TableEnd};
const ShaderEntry TextureShaders[] = {TableEnd};
const ShaderEntry PainterShaders[] = {TableEnd};
const ShaderEntry HitShaders[] = {TableEnd};
const ShaderEntry MappingShaders[] = {TableEnd};
const ShaderEntry MetaWeightShaders[] = {TableEnd};
const ShaderEntry BackgroundShaders[] = {TableEnd};

} // namespace fotrel
