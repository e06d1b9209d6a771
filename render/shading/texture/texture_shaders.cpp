// The texture shaders.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry TextureShaders[] = {TableEnd};

} // namespace fotrel
