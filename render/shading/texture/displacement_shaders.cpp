// The displacement shaders.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry DisplacementShaders[] = {TableEnd};

} // namespace fotrel
