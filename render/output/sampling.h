// Samples of the image: jittered, filtered primary rays traced through the scene group.
#pragma once

#include "fotrel/shading.h"
#include "fotrel/types.h"
#include "render/output/primary_ray.h"

namespace fotrel {

/// What the samples of one pixel keep on the thread that traces them: the nearest hit and the
/// depth-of-field offsets, which run on across samples and pixels.
struct PixelState {
    float nearest_distance = 0, nearest_depth = 0;
    SampleOffsets focus;
};

/// The calling thread's pixel state.
PixelState &pixel_state();

/// The weighted sum of a pixel's samples.
struct SampleSum {
    color ci, oi;
    float weight = 0;
    int count = 0;
    void add(float w)
    {
        ci += w * shading::Ci;
        oi += w * shading::Oi;
        weight += w;
        ++count;
    }
};

/// Samples the pixel at (sx, sy) until the maximum, or until the latest sample lies within the
/// variance of the mean. Each sample keeps the nearest distance and depth of the pixel.
void sample_pixel(float sx, float sy, SampleSum &sum, SampleOffsets &jitter);
/// Ci and Oi = the weighted means of the sum.
void resolve(const SampleSum &sum);
/// The mean colour of the pixel at (sx, sy), its nearest distances started afresh.
color sample_position(float sx, float sy);
/// An unjittered, clamped ray at the corner (sx, sy).
color trace_corner(float sx, float sy);

} // namespace fotrel
