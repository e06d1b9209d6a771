// The built-in light and volume light shaders, in search order.
#include "render/shading/light/light_kinds.h"
#include "render/shading/shader_tables.h"

namespace fotrel {

// Rows hold the functions that return the descriptors, not the descriptors themselves, so building
// a table calls none of them. TableEnd closes each table and must stay last.
const ShaderEntry LightShaders[] = {
    {"ambientlight", ambientlight_shader},     {"distantlight", distantlight_shader},
    {"pointlight", pointlight_shader},         {"spotlight", spotlight_shader},
    {"slideprojector", slideprojector_shader}, {"linelight", linelight_shader},
    {"planelight", planelight_shader},         TableEnd,
};

// The spotbeam atmosphere shader has no row here, though it takes spotvolume's parameters.
const ShaderEntry VolumeLightShaders[] = {
    {"spotvolume", spotvolume_shader},
    {"cylindervolume", cylindervolume_shader},
    TableEnd,
};

} // namespace fotrel
