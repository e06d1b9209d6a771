// Highlights stretched along the surface tangents: the anisotropic model with the roughness pair
// of the hit's attributes, and the two-lobe model whose lobes carry their own roughness pairs.
#include "fotrel/reflectance.h"

#include "render/shading/reflectance/light_loop.h"

namespace fotrel {

using namespace reflectance;

color anisotropic_from(LightSource lights, const point &N, const point &V, color &diffuse)
{
    const double au = shading::IsotropicPair[0], av = shading::IsotropicPair[1];
    LoopOptions options;
    options.tangents = tangents_for(V);
    options.fresnel = FresnelWeights::FrontOnly;
    return gather(lights, N, V, options, diffuse,
                  [&](const Sample &s) { return anisotropic_distribution(s.h, au, av) * masking_over_nv(s); });
}

color links_from(LightSource lights, const point &N, const point &V, const color &lobe1, const color &lobe2,
                 color &diffuse)
{
    // A lobe is (weight, roughness along dPdu, roughness along dPdv). When either lobe is
    // anisotropic both take the anisotropic form.
    const bool stretched = lobe1.g != lobe1.b || lobe2.g != lobe2.b;
    const bool second = lobe2.r != 0;
    const auto lobe = [stretched](const color &k, const HalfVector &h) {
        if (stretched)
            return double(k.r) * anisotropic_distribution(h, k.g, k.b);
        const double a2 = double(k.g) * double(k.g);
        return double(k.r) * ratio(h.cosNH * a2, (a2 - 1) * h.cosNH * h.cosNH + 1);
    };
    LoopOptions options;
    if (stretched)
        options.tangents = tangents_for(V);
    return gather(lights, N, V, options, diffuse, [&](const Sample &s) {
        double d = lobe(lobe1, s.h);
        if (second)
            d += lobe(lobe2, s.h);
        return d * masking_over_nv(s);
    });
}

} // namespace fotrel

color anisotropic(point &N, point &V, float, color &diffuse)
{
    return fotrel::anisotropic_from(fotrel::scene_lights(), N, V, diffuse);
}

color links(point &N, point &V, color &lobe1, color &lobe2, color &diffuse)
{
    return fotrel::links_from(fotrel::scene_lights(), N, V, lobe1, lobe2, diffuse);
}
