// The built-in light and volume light shaders, in search order.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry LightShaders[] = {TableEnd};
const ShaderEntry VolumeLightShaders[] = {TableEnd};

} // namespace fotrel
