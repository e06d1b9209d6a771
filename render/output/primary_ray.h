// Primary rays and the pseudo-random sample offsets of the camera.
#pragma once

namespace fotrel {

/// Offsets from a phase that walks through the generator: each pair lies within ±0.5.
struct SampleOffsets {
    float phase = 0;
    void next(float &a, float &b);
};

/// float(clamp(r·cos πp, ±0.5)) and float(clamp(r·sin πp, ±0.5)) for 0 <= p < 2, the same floats
/// std::cos and std::sin give, found faster.
void polar_offsets(double r, float p, float &a, float &b);

/// Sets E and I for the screen position (sx, sy) moved by the jitter (jx, jy); with depth of
/// field the jitter is the lens position and `focus` supplies the offsets that move the
/// screen position. Returns the ray kind.
short primary_ray(float sx, float sy, float jx, float jy, SampleOffsets &focus);

} // namespace fotrel
