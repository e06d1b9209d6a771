#include "render/output/primary_ray.h"

#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/trace/ray_counts.h"
#include "render/trace/trace_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fotrel {

void SampleOffsets::next(float &a, float &b)
{
    phase = phase + ::noise(phase) + 0.5f;
    if (phase >= 2)
        phase -= 2;
    const double angle = double(phase) * std::numbers::pi;
    const double r = 0.5 * double(::noise(phase)) + 0.2;
    a = static_cast<float>(std::clamp(r * std::cos(angle), -0.5, 0.5));
    b = static_cast<float>(std::clamp(r * std::sin(angle), -0.5, 0.5));
}

short primary_ray(float sx, float sy, float jx, float jy, SampleOffsets &focus)
{
    using namespace shading;
    count_camera_ray();
    const RenderContext &context = render_context();
    const std::string &projection = context.options.projection;
    if (projection == "perspective") {
        if (!context.options.lens_given) {
            E = {0, 0, 0};
            I = normalize(point(sx + jx, sy + jy, 1));
            return RAY_EYE;
        }
        // Through the lens at (jx, jy) to the focal point of the screen position.
        float a, b;
        focus.next(a, b);
        const RenderProgress &progress = context.progress;
        E = {jx, jy, 0};
        const point toward = normalize(point(sx + a * progress.jitter_x, sy + b * progress.jitter_y, 1));
        I = normalize(context.options.lens.focal_distance * toward - E);
        return RAY_GENERAL;
    }
    if (projection == "orthographic") {
        E = {sx + jx, sy + jy, 0};
        I = {0, 0, 1};
        return RAY_GENERAL;
    }
    // Cylindrical: the screen's lines wrap round a cylinder of the radius R.
    const float radius = context.screen.cylinder_radius;
    const float g = radius != 0 ? (sy + jy) / radius : 2;
    const float z = g >= -1 && g <= 1 ? radius * std::sin(std::acos(g)) : 0;
    E = {0, 0, 0};
    I = normalize(point(sx + jx, sy + jy, z));
    return RAY_EYE;
}

} // namespace fotrel
