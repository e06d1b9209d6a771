// The descriptors of the built-in light shaders, the volume lights and the spot-beam
// atmosphere shader.
#pragma once

#include "fotrel/shader.h"

namespace fotrel {

// Lights (the light table, in its order).
const t_rayshadertbl *ambientlight_shader();
const t_rayshadertbl *distantlight_shader();
const t_rayshadertbl *pointlight_shader();
const t_rayshadertbl *spotlight_shader();
const t_rayshadertbl *slideprojector_shader();
const t_rayshadertbl *linelight_shader();
const t_rayshadertbl *planelight_shader();

// Volume lights.
const t_rayshadertbl *spotvolume_shader();
const t_rayshadertbl *cylindervolume_shader();

/// The atmosphere shader "spotbeam": a depth cue, then the light a spotvolume cone scatters
/// into the ray. It takes the spotvolume parameters.
const t_rayshadertbl *spotbeam_shader();

} // namespace fotrel
