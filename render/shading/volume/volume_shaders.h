// The built-in volume, attenuation and imager shaders.
#pragma once

#include "fotrel/shader.h"

namespace fotrel {

// Fading with distance (atmosphere, interior, exterior).
const t_rayshadertbl *depthcue_shader();
const t_rayshadertbl *depthfield_shader();
const t_rayshadertbl *fog_shader();

// Attenuation of secondary rays.
const t_rayshadertbl *hall_shader();
const t_rayshadertbl *square_shader();
const t_rayshadertbl *linear_shader();
const t_rayshadertbl *physics_shader();
const t_rayshadertbl *shadow_screen_shader();

// Imager.
const t_rayshadertbl *hsv_shader();

} // namespace fotrel
