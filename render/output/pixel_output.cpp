#include "render/output/pixel_output.h"

#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/output/sampling.h"

#include <algorithm>
#include <cmath>
#include <string_view>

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
    const double gain = exposure.gain;
    color &c = Ci;
    // With gamma 1 the power is the value itself (pow returns an exact result exactly), so the
    // common case skips it.
    if (exposure.inverse_gamma == 1) {
        c = {static_cast<float>(double(c.r) * gain), static_cast<float>(double(c.g) * gain),
             static_cast<float>(double(c.b) * gain)};
        return;
    }
    const auto expose = [&](float v) { return static_cast<float>(std::pow(double(v) * gain, exposure.inverse_gamma)); };
    c = {expose(c.r), expose(c.g), expose(c.b)};
}

PixelLayout::PixelLayout(const std::string &mode)
{
    for (char letter : mode) {
        const auto at = std::string_view("rgbazdn").find(letter);
        if (at == std::string_view::npos)
            continue;
        taken[at] = true;
        if (letter == 'n')
            words.insert(words.end(), {NORMAL_X, NORMAL_Y, NORMAL_Z});
        else
            words.push_back(static_cast<unsigned char>(at));
    }
}

void output_pixel(LineBuffer &line)
{
    using namespace shading;
    RenderContext &context = render_context();
    const Options &options = context.options;
    const PixelState &pixel = pixel_state();
    const PixelLayout &layout = context.progress.layout;

    apply_exposure();
    if (const t_rayshader *imager = context.shaders.imager) {
        CurrentLight = imager;
        imager->table->shade(imager->param);
    }
    // A channel the display does not take is quantized only when its dither draws from the
    // random numbers, which the next pixels' samples go on drawing from.
    const auto wanted = [&](int channel) { return layout.taken[channel] || options.quantize[channel].dither != 0; };
    int values[9] = {};
    if (wanted(0))
        values[PixelLayout::RED] = quantize(options.quantize[0], Ci.r);
    if (wanted(1))
        values[PixelLayout::GREEN] = quantize(options.quantize[1], Ci.g);
    if (wanted(2))
        values[PixelLayout::BLUE] = quantize(options.quantize[2], Ci.b);
    if (wanted(3))
        values[PixelLayout::ALPHA] = quantize(options.quantize[3], std::max({Oi.r, Oi.g, Oi.b}));
    if (wanted(4))
        values[PixelLayout::DEPTH] = quantize_depth(options.quantize[4], pixel.nearest_depth, options);
    if (wanted(5))
        values[PixelLayout::DISTANCE] = quantize_depth(options.quantize[5], pixel.nearest_distance, options);
    if (layout.taken[6]) {
        values[PixelLayout::NORMAL_X] = quantize(NormalRecord, N.x);
        values[PixelLayout::NORMAL_Y] = quantize(NormalRecord, N.y);
        values[PixelLayout::NORMAL_Z] = quantize(NormalRecord, N.z);
    }

    for (int repeat = 0; repeat < context.screen.step_x; ++repeat)
        for (unsigned char word : layout.words)
            append(line, values[word]);
}

} // namespace fotrel
