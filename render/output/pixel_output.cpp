#include "render/output/pixel_output.h"

#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/output/sampling.h"

#include <algorithm>
#include <cmath>

namespace fotrel {
namespace {

constexpr QuantizeRecord NormalRecord{127, -128, 127, 0};

void append(LineBuffer &line, int value)
{
    if (line.index < line.capacity)
        line.words[line.index++] = static_cast<std::uint16_t>(value);
}

int quantize_depth(const QuantizeRecord &record, float distance, const Options &options)
{
    const float z = (distance - options.near_clip) / (options.far_clip - options.near_clip);
    return z >= SurfaceEpsilon ? quantize(record, z) : 0;
}

// x truncated toward zero and held in [lo, hi]. A channel that is not a number (0/0 in a
// colour, an exposure of infinity) counts as 0: black, where it cannot be shown as anything.
int truncated_into(double x, int lo, int hi)
{
    if (!(x >= lo)) // below the range, or not a number
        return x < lo ? lo : std::clamp(0, lo, hi);
    if (x >= hi)
        return hi;
    return static_cast<int>(x);
}

} // namespace

int quantize(const QuantizeRecord &record, float v)
{
    double value;
    if (record.dither != 0) {
        const int k = static_cast<int>(3 * ::noise(record.dither)) % 2;
        const float stepped = static_cast<float>(k) + v * record.scale;
        value =
            std::isnan(stepped) ? 0.0 : std::trunc(std::clamp(double(stepped), -1e15, 1e15)) * double(record.dither);
    } else {
        value = v * record.scale;
    }
    return truncated_into(value, record.min, record.max);
}

void apply_exposure()
{
    using namespace shading;
    const ExposureRecord &exposure = render_context().options.exposure;
    float *channels[3] = {&Ci.r, &Ci.g, &Ci.b};
    // With gamma 1 the power is the value itself (pow returns an exact result exactly), so the
    // common case skips it.
    if (exposure.inverse_gamma == 1) {
        for (float *c : channels)
            *c = static_cast<float>(double(*c) * double(exposure.gain));
        return;
    }
    for (float *c : channels)
        *c = static_cast<float>(std::pow(double(*c) * double(exposure.gain), exposure.inverse_gamma));
}

void output_pixel(LineBuffer &line)
{
    using namespace shading;
    RenderContext &context = render_context();
    const Options &options = context.options;
    const PixelState &pixel = pixel_state();

    apply_exposure();
    if (const t_rayshader *imager = context.shaders.imager) {
        CurrentLight = imager;
        imager->table->shade(imager->param);
    }
    const std::string &letters = context.display.setup.mode;
    // A channel the display does not take is quantized only when its dither draws from the
    // random numbers, which the next pixels' samples go on drawing from.
    bool taken[7] = {}; // r, g, b, a, z, d, n
    for (char letter : letters)
        switch (letter) {
        case 'r': taken[0] = true; break;
        case 'g': taken[1] = true; break;
        case 'b': taken[2] = true; break;
        case 'a': taken[3] = true; break;
        case 'z': taken[4] = true; break;
        case 'd': taken[5] = true; break;
        case 'n': taken[6] = true; break;
        default: break;
        }
    const auto wanted = [&](int channel) { return taken[channel] || options.quantize[channel].dither != 0; };
    const int r = wanted(0) ? quantize(options.quantize[0], Ci.r) : 0;
    const int g = wanted(1) ? quantize(options.quantize[1], Ci.g) : 0;
    const int b = wanted(2) ? quantize(options.quantize[2], Ci.b) : 0;
    const int a = wanted(3) ? quantize(options.quantize[3], std::max({Oi.r, Oi.g, Oi.b})) : 0;
    const int z = wanted(4) ? quantize_depth(options.quantize[4], pixel.nearest_depth, options) : 0;
    const int d = wanted(5) ? quantize_depth(options.quantize[5], pixel.nearest_distance, options) : 0;
    int n[3] = {0, 0, 0};
    if (taken[6]) {
        n[0] = quantize(NormalRecord, N.x);
        n[1] = quantize(NormalRecord, N.y);
        n[2] = quantize(NormalRecord, N.z);
    }

    for (int repeat = 0; repeat < context.screen.step_x; ++repeat)
        for (char letter : letters)
            switch (letter) {
            case 'r': append(line, r); break;
            case 'g': append(line, g); break;
            case 'b': append(line, b); break;
            case 'a': append(line, a); break;
            case 'z': append(line, z); break;
            case 'd': append(line, d); break;
            case 'n':
                for (int value : n)
                    append(line, value);
                break;
            default: break;
            }
}

} // namespace fotrel
