// Phong's highlight about the mirror direction of the viewer.
#include "fotrel/reflectance.h"

#include "render/shading/reflectance/light_loop.h"

namespace fotrel {

using namespace reflectance;

color phong_from(LightSource lights, const point &N, const point &V, float size, color &diffuse)
{
    const point R = reflect(-V, N);
    LoopOptions options;
    // The term reads only s.Ln, and without half vectors no light from behind is dropped for
    // lacking a transmission path.
    options.half_vectors = false;
    return gather(lights, N, V, options, diffuse, [&](const Sample &s) {
        const double rl = dot(R, s.Ln);
        // The test precedes the power because pow gives NaN for a negative base with a fractional
        // exponent.
        return rl >= Epsilon ? capped_pow(rl, size) : 0.0;
    });
}

} // namespace fotrel

color phong(point &N, point &V, float size, color &diffuse)
{
    return fotrel::phong_from(fotrel::scene_lights(), N, V, size, diffuse);
}
