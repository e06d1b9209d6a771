// Diffuse light and the light passing through a surface.
#include "fotrel/reflectance.h"

#include "render/shading/reflectance/light_loop.h"

namespace fotrel {

using namespace reflectance;

// Sums the colours a light loop delivers through shading::Cl, weighted by the surface opacity Oi;
// the global functions run both sums over the scene lights. Each weighted colour is also written
// back to Cl.
color diffuse_from(LightSource lights, const point &N)
{
    using shading::Cl;
    const color Oi = shading::Oi;
    const bool opaque = all_above(Oi, OpaqueCutoff);
    const double nv = -dot(N, shading::I);
    color D;
    while (const short kind = lights()) {
        // Diffuse inter-reflection is not part of the diffuse light.
        if (kind == ILLUMINANCE_DIFFUSE)
            continue;
        point l = shading::L;
        const point Ln = ::normalize(l);
        double nl = dot(N, Ln);
        color w = Oi;
        // Light and viewer are on opposite sides, or one is edge-on. With N facing the viewer, nl
        // = -0.5 and Oi = 0.3 give weight 0.7 and cosine 0.5.
        if (nv * nl <= 0) {
            if (opaque)
                continue;
            w = one_minus(Oi);
            nl = -nl;
        }
        Cl = w * Cl;
        D += scaled(Cl, nl);
    }
    return clamp_above(D, AccumulationLimit);
}

color through_from(LightSource lights, const point &N)
{
    using shading::Cl;
    const color w = dot(N, shading::I) > 0 ? shading::Oi : one_minus(shading::Oi);
    color sum;
    while (lights()) {
        Cl = w * Cl;
        sum += Cl;
    }
    return sum;
}

} // namespace fotrel

color diffuse(point &N) { return fotrel::diffuse_from(fotrel::scene_lights(), N); }

color through(point &N) { return fotrel::through_from(fotrel::scene_lights(), N); }
