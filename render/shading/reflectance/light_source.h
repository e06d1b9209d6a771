// Where the reflectance functions get their light. The exported functions gather the shaded
// point's own contributions (_illuminance at P); each model is also reachable with any other
// source of contributions, which is how a model is checked against light of known direction
// and colour.
#pragma once

#include "fotrel/types.h"

namespace fotrel {

/// A sequence of light contributions: each call of `next` sets L and Cl in the shading context
/// and returns the contribution kind (ILLUMINANCE_DIFFUSE, _MIRROR, _LIGHT), 0 at the end.
struct LightSource {
    short (*next)(void *state);
    void *state;

    short operator()() const { return next(state); }
};

/// The contributions of the point being shaded.
LightSource scene_lights();

// The reflectance models over a given source of light. The exported functions of the same
// names call these with scene_lights().
color diffuse_from(LightSource lights, const point &N);
color through_from(LightSource lights, const point &N);
color phong_from(LightSource lights, const point &N, const point &V, float size, color &diffuse);
color specular_from(LightSource lights, const point &N, const point &V, float roughness, color &diffuse);
color blinn_from(LightSource lights, const point &N, const point &V, float roughness, color &diffuse);
color cook_from(LightSource lights, const point &N, const point &V, float roughness, color &diffuse);
color anisotropic_from(LightSource lights, const point &N, const point &V, color &diffuse);
color links_from(LightSource lights, const point &N, const point &V, const color &lobe1, const color &lobe2,
                 color &diffuse);

} // namespace fotrel
