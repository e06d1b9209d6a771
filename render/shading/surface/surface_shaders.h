// The built-in surface shaders and the pieces they share.
#pragma once

#include "fotrel/shader.h"
#include "fotrel/types.h"

namespace fotrel {

// Descriptors, one per shader.
const t_rayshadertbl *constant_shader();
const t_rayshadertbl *normal_shader();
const t_rayshadertbl *matte_shader();
const t_rayshadertbl *metal_shader();
const t_rayshadertbl *plastic_shader();
const t_rayshadertbl *links_shader();
const t_rayshadertbl *show_xyz_shader();
const t_rayshadertbl *wood_shader();
const t_rayshadertbl *granite_shader();
const t_rayshadertbl *blue_marble_shader();
const t_rayshadertbl *glow_shader();

/// The hit's shading function at N, seen along -I: returns the specular light and writes the
/// diffuse light. blinn stands in when no function is set.
color specular_light(float roughness, color &diffuse);

/// Plastic: Oi = Os, Ci = Cs·(Ka·ambient() + Kd·diffuse) + Ks·specularcolor·specular.
void shade_plastic(float Ks, float Kd, float Ka, float roughness, const color &specularcolor);

} // namespace fotrel
