// The painter shaders.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry PainterShaders[] = {TableEnd};

} // namespace fotrel
