// The reflectance functions: the diffuse and specular light a shaded point receives from the
// contributions of its lighting loop. Light arriving from the side opposite the viewer passes
// through the surface in proportion to its transparency (1 - Oi).
//
// phong, specular, blinn, cook and anisotropic are shading functions (RtShadingFunction): one
// call gathers the lights once and returns the specular colour, writing the diffuse colour into
// its last argument. Surface shaders call the hit's shading function that way.
#pragma once

#include "fotrel/export.h"
#include "fotrel/types.h"

/// The diffuse light at P for the normal N, seen along I.
FOTREL_API color diffuse(point &N);

/// Phong highlight of exponent `size` about the mirror direction of V.
FOTREL_API color phong(point &N, point &V, float size, color &diffuse);
/// Highlight cosNH^(1/roughness) about the half vector of V and the light.
FOTREL_API color specular(point &N, point &V, float roughness, color &diffuse);
/// As specular, with the masking term of Blinn's model.
FOTREL_API color blinn(point &N, point &V, float roughness, color &diffuse);
/// As blinn, with the Fresnel factor weighting reflected and transmitted light.
FOTREL_API color cook(point &N, point &V, float roughness, color &diffuse);
/// Anisotropic highlight along the tangents dPdu, dPdv with the roughness pair of RiIsotropic;
/// the float argument is not used.
FOTREL_API color anisotropic(point &N, point &V, float unused, color &diffuse);

/// Two highlight lobes, each read as (weight, roughness along dPdu, roughness along dPdv). A
/// lobe2 of weight 0 is left out.
FOTREL_API color links(point &N, point &V, color &lobe1, color &lobe2, color &diffuse);

/// The reflected (Kr) and transmitted (Kt = 1 - Kr) fractions of light arriving along I at a
/// surface of normal N and relative index eta.
FOTREL_API void fresnel(point &I, point &N, float eta, float &Kr, float &Kt);
/// As above; also R = reflect(I, N) and T = refract(I, N, eta).
FOTREL_API void fresnel(point &I, point &N, float eta, float &Kr, float &Kt, point &R, point &T);

/// The light at P that passes through the surface: weighted by Oi when N·I > 0, else by 1 - Oi.
FOTREL_API color through(point &N);
