// The built-in volume, attenuation and imager shaders, in search order.
#include "render/shading/light/light_kinds.h"
#include "render/shading/shader_tables.h"
#include "render/shading/volume/volume_shaders.h"

namespace fotrel {

// Pairs each shader's name with the function that returns its descriptor, in one table per use.
// Each table ends in TableEnd, so new entries go above it.
const ShaderEntry AtmosphereShaders[] = {
    {"depthcue", depthcue_shader},
    {"fog", fog_shader},
    {"depthfield", depthfield_shader},
    {"spotbeam", spotbeam_shader},
    TableEnd,
};

const ShaderEntry InteriorShaders[] = {
    {"depthcue", depthcue_shader},
    {"fog", fog_shader},
    TableEnd,
};

const ShaderEntry ExteriorShaders[] = {
    {"depthcue", depthcue_shader},
    {"fog", fog_shader},
    TableEnd,
};

// This screen is the shadow occluder, which leaves its colour in Cl; the texture shader of the
// same name writes Ci.
const ShaderEntry ReduceShadowShaders[] = {
    {"hall", hall_shader},       {"square", square_shader},        {"linear", linear_shader},
    {"physics", physics_shader}, {"screen", shadow_screen_shader}, TableEnd,
};

// Unlike the shadow table, this one has no screen.
const ShaderEntry ReduceShaders[] = {
    {"hall", hall_shader}, {"square", square_shader}, {"linear", linear_shader}, {"physics", physics_shader}, TableEnd,
};

const ShaderEntry ImagerShaders[] = {
    {"hsv", hsv_shader},
    TableEnd,
};

} // namespace fotrel
