// From a pixel's colour to the channel values of the display mode.
#pragma once

#include "render/api/options.h"
#include "render/output/render_state.h"

namespace fotrel {

/// The channel value of v under a quantize record, with its dither.
int quantize(const QuantizeRecord &record, float v);

/// Ci = (Ci * gain) ^ (1 / gamma) per channel.
void apply_exposure();

/// Exposure, imager, quantization of Ci, Oi, the nearest distances and N; the values are
/// appended to the line once per pixel of the step.
void output_pixel(LineBuffer &line);

} // namespace fotrel
