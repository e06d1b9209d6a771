// The built-in volume, attenuation and imager shaders, in search order.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry AtmosphereShaders[] = {TableEnd};
const ShaderEntry InteriorShaders[] = {TableEnd};
const ShaderEntry ExteriorShaders[] = {TableEnd};
const ShaderEntry ReduceShadowShaders[] = {TableEnd};
const ShaderEntry ReduceShaders[] = {TableEnd};
const ShaderEntry ImagerShaders[] = {TableEnd};

} // namespace fotrel
