// The hit shaders.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry HitShaders[] = {TableEnd};

} // namespace fotrel
