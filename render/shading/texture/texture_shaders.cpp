// The texture shaders and the mapping-coordinate shaders.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry TextureShaders[] = {TableEnd};
const ShaderEntry MappingShaders[] = {TableEnd};

} // namespace fotrel
