#include "render/output/primary_ray.h"

#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/render_context.h"
#include "render/core/sin_cos.h"
#include "render/core/vector_math.h"
#include "render/trace/ray_counts.h"
#include "render/trace/trace_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

float offset(double v) { return static_cast<float>(std::clamp(v, -0.5, 0.5)); }

} // namespace

void polar_offsets(double r, float phase, float &a, float &b)
{
    const double angle = double(phase) * std::numbers::pi;
    // r·cos and r·sin from the library's functions differ from these by at most `slack`; when
    // everything within it rounds to one float, that float is theirs. Else (a part very near 0,
    // or near the middle between two floats) the library's functions give it.
    const SinCos t = sin_cos(angle);
    const double x = r * t.cos, y = r * t.sin;
    const double slack = r * SinCosError + 1e-16 * (1 + r);
    a = offset(x);
    b = offset(y);
    if (offset(x - slack) != a || offset(x + slack) != a)
        a = offset(r * std::cos(angle));
    if (offset(y - slack) != b || offset(y + slack) != b)
        b = offset(r * std::sin(angle));
}

void SampleOffsets::next(float &a, float &b)
{
    phase = phase + ::noise(phase) + 0.5f;
    if (phase >= 2)
        phase -= 2;
    polar_offsets(0.5 * double(::noise(phase)) + 0.2, phase, a, b);
}

short primary_ray(float sx, float sy, float jx, float jy, SampleOffsets &focus)
{
    using namespace shading;
    count_camera_ray();
    const RenderContext &context = render_context();
    const CameraProjection projection = context.progress.projection;
    if (projection == CameraProjection::PERSPECTIVE) {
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
    if (projection == CameraProjection::ORTHOGRAPHIC) {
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
