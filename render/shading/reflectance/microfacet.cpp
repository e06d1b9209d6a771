// Highlights about the half vector: the plain power of N·H, Blinn's masked form, and Cook and
// Torrance's form, whose Fresnel factor shares the light between reflection and transmission.
#include "fotrel/reflectance.h"

#include "render/shading/reflectance/light_loop.h"

namespace fotrel {

using namespace reflectance;

// The exponent is the reciprocal of roughness: 0.25 gives a power of 4, so a cosNH of 0.9 yields
// 0.6561, and a smaller roughness narrows the highlight.
color specular_from(LightSource lights, const point &N, const point &V, float roughness, color &diffuse)
{
    const double e = 1.0 / double(roughness);
    return gather(lights, N, V, LoopOptions{}, diffuse, [&](const Sample &s) { return capped_pow(s.h.cosNH, e); });
}

color blinn_from(LightSource lights, const point &N, const point &V, float roughness, color &diffuse)
{
    const double e = 1.0 / double(roughness);
    // The masking factor already holds the division by N·V: with cosNH 1 and nl, nv and VH all
    // 0.5, the minimum is 1 and the factor 2.
    return gather(lights, N, V, LoopOptions{}, diffuse,
                  [&](const Sample &s) { return capped_pow(s.h.cosNH, e) * masking_over_nv(s); });
}

color cook_from(LightSource lights, const point &N, const point &V, float roughness, color &diffuse)
{
    const double e = 1.0 / double(roughness);
    LoopOptions options;
    // The term is the same as in blinn_from; only this option differs. It changes the weight of
    // Cl, so it reaches the diffuse sum too, and has no effect when Oi is exactly (1, 1, 1).
    options.fresnel = FresnelWeights::BothSides;
    return gather(lights, N, V, options, diffuse,
                  [&](const Sample &s) { return capped_pow(s.h.cosNH, e) * masking_over_nv(s); });
}

} // namespace fotrel

color specular(point &N, point &V, float roughness, color &diffuse)
{
    return fotrel::specular_from(fotrel::scene_lights(), N, V, roughness, diffuse);
}

color blinn(point &N, point &V, float roughness, color &diffuse)
{
    return fotrel::blinn_from(fotrel::scene_lights(), N, V, roughness, diffuse);
}

color cook(point &N, point &V, float roughness, color &diffuse)
{
    return fotrel::cook_from(fotrel::scene_lights(), N, V, roughness, diffuse);
}
