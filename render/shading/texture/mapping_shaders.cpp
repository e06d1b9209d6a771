// The mapping-coordinate shaders.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry MappingShaders[] = {TableEnd};

} // namespace fotrel
