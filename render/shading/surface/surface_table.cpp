// The built-in surface shaders, in search order.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry SurfaceShaders[] = {TableEnd};

} // namespace fotrel
