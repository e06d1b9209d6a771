// The built-in surface shaders, in search order.
#include "render/shading/shader_tables.h"
#include "render/shading/surface/surface_shaders.h"

namespace fotrel {

// Pairs each shader name with the function that returns its descriptor, not with the descriptor
// itself. TableEnd closes the list, so new entries go before it.
const ShaderEntry SurfaceShaders[] = {
    {"constant", constant_shader}, {"normal", normal_shader},
    {"matte", matte_shader},       {"metal", metal_shader},
    {"plastic", plastic_shader},   {"links", links_shader},
    {"show_xyz", show_xyz_shader}, {"wood", wood_shader},
    {"granite", granite_shader},   {"blue_marble", blue_marble_shader},
    {"glow", glow_shader},         TableEnd,
};

} // namespace fotrel
