// Samples of the image: jittered, filtered primary rays traced through the scene group.
#include "render/output/sampling.h"

#include "fotrel/shading.h"
#include "render/core/render_context.h"
#include "render/output/primary_ray.h"
#include "render/trace/trace_context.h"

#include <algorithm>

namespace fotrel {
namespace {

// Clamping each sample before averaging keeps one bright hit from swamping a pixel: a 10 among
// three blacks averages 0.25, not 2.5. Negative values pass through.
void clamp_colour(color &c)
{
    c.r = std::min(c.r, 1.0f);
    c.g = std::min(c.g, 1.0f);
    c.b = std::min(c.b, 1.0f);
}

// Relies on the caller having set the distance to far_clip, so hits beyond that are ignored. The
// depth belongs to the nearest hit and is not a minimum of its own.
void keep_nearest(short hit)
{
    PixelState &pixel = pixel_state();
    if (hit && shading::HitEntry < pixel.nearest_distance) {
        pixel.nearest_distance = shading::HitEntry;
        pixel.nearest_depth = shading::HitEntry * shading::I.z;
    }
}

// One ray from the camera at (sx, sy) in the scene group; Ci, Oi hold what it saw.
short trace_from_camera(short kind)
{
    using namespace shading;
    RenderContext &context = render_context();
    Ci = Oi = {0, 0, 0};
    TraceContext &trace_state = trace_context();
    trace_state.group_attributes = nullptr;
    // Clear mode traces nothing: the background is shaded at a point far along the ray. Oi is
    // zeroed after the shading, and returning 0 keeps the depth untouched.
    if (context.progress.mode == MODE_CLEAR) {
        P = E + 1e38f * I;
        Ci = context.scene.scene_group.attributes->backcolor;
        shade_background(context.scene.scene_group.attributes);
        Oi = {0, 0, 0};
        return 0;
    }
    const short hit = trace(&context.scene.scene_group, kind);
    clamp_colour(Ci);
    return hit;
}

// One jittered sample of the pixel at (sx, sy); false when its filter weight discards it.
bool take_sample(float sx, float sy, SampleOffsets &jitter, float &weight)
{
    RenderContext &context = render_context();
    RenderProgress &progress = context.progress;
    float jx, jy;
    jitter.next(jx, jy);
    const bool lens = context.options.lens_given;
    jx *= lens ? progress.lens_scale_x : progress.jitter_x;
    jy *= lens ? progress.lens_scale_y : progress.jitter_y;
    const short kind = primary_ray(sx + progress.half_dx, sy + progress.half_dy, jx, jy, pixel_state().focus);
    const FilterRecord &filter = context.options.filter_record;
    weight = context.options.filter_given && filter.function
                 ? filter.function(jx, jy, progress.jitter_x, progress.jitter_y)
                 : 1.0f;
    // Rejecting before the trace saves the ray. Negative filter weights fail this test too, so an
    // accepted weight is always positive.
    if (weight < 5e-5f)
        return false;
    keep_nearest(trace_from_camera(kind));
    return true;
}

} // namespace

PixelState &pixel_state()
{
    static thread_local PixelState state;
    return state;
}

void sample_pixel(float sx, float sy, SampleSum &sum, SampleOffsets &jitter)
{
    const RenderContext &context = render_context();
    const RenderProgress &progress = context.progress;
    const Options &o = context.options;
    // Discarded samples do not raise the count, so the cap on attempts ends the loop when a filter
    // rejects everything.
    for (int attempt = 0; static_cast<float>(sum.count) < progress.samples_max && attempt < 4096; ++attempt) {
        float weight;
        if (!take_sample(sx, sy, jitter, weight))
            continue;
        sum.add(weight);
        // Ci still holds the latest sample, which the mean already includes. Samples of 0.5 and
        // 0.6 with equal weights have mean 0.55; the squared difference 0.0025 passes a threshold
        // of 0.01. A threshold of 0 in one channel never passes.
        if (o.variance_given && static_cast<float>(sum.count) >= progress.samples_min && sum.weight > 0) {
            const color mean = (1 / sum.weight) * sum.ci;
            const color d = shading::Ci - mean;
            const color &v = o.variance_record.threshold;
            if (d.r * d.r < v.r && d.g * d.g < v.g && d.b * d.b < v.b)
                break;
        }
    }
}

void resolve(const SampleSum &sum)
{
    if (sum.weight > 0) {
        shading::Ci = (1 / sum.weight) * sum.ci;
        shading::Oi = (1 / sum.weight) * sum.oi;
    }
}

color sample_position(float sx, float sy)
{
    // A pixel whose rays hit nothing thus reports far_clip.
    pixel_state().nearest_distance = pixel_state().nearest_depth = render_context().options.far_clip;
    SampleSum sum;
    SampleOffsets jitter;
    sample_pixel(sx, sy, sum, jitter);
    resolve(sum);
    return shading::Ci;
}

// An unjittered corner ray, clamped.
color trace_corner(float sx, float sy)
{
    // A throwaway object, so that corner rays do not advance the thread's depth-of-field offsets.
    SampleOffsets unused;
    const short kind = primary_ray(sx, sy, 0, 0, unused);
    keep_nearest(trace_from_camera(kind));
    return shading::Ci;
}

} // namespace fotrel
