// The meta-weight shaders.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry MetaWeightShaders[] = {TableEnd};

} // namespace fotrel
