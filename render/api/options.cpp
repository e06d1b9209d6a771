// The option operations. Values are stored as given; only the checks below are made.
#include "render/api/options.h"

#include "fotrel/frame.h"
#include "fotrel/options.h"
#include "render/core/render_context.h"
#include "render/params/param_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

fotrel::Options &options() { return fotrel::render_context().options; }
// In this mode RiPixelSamples and RiPixelStep return without storing, so the values already in the
// options stay in force.
bool preview() { return fotrel::render_context().mode_name == "pri"; }

// RiProjection knows one parameter and refuses every other name.
constexpr fotrel::ParamRow<fotrel::Options> ProjectionRows[] = {
    fotrel::param<&fotrel::Options::fov>("fov", 90),
};

} // namespace

void RiFormat(int xres, int yres, float pixelaspect)
{
    fotrel::Options &o = options();
    o.format_xres = static_cast<short>(xres);
    o.format_yres = static_cast<short>(yres);
    o.format_aspect = pixelaspect;
    o.format_given = true;
}

void RiFrameAspectRatio(float ratio)
{
    // Zero is refused before anything is stored, so an earlier ratio and its flag survive.
    if (ratio == 0) {
        RiErrorPrint(0, 0, "RiFrameAspectRatioのパラメータに誤りがる");
        return;
    }
    options().frame_aspect = ratio;
    options().frame_aspect_given = true;
}

// The edges may come in either order: left 1 and right -1 are stored as -1 and 1.
void RiScreenWindow(float left, float right, float bottom, float top)
{
    fotrel::Options &o = options();
    o.screen_left = std::min(left, right);
    o.screen_right = std::max(left, right);
    o.screen_top = std::max(bottom, top);
    o.screen_bottom = std::min(bottom, top);
    o.screen_given = true;
}

void RiCropWindow(float xmin, float xmax, float ymin, float ymax)
{
    // Swapping comes before the range check, so 0.8 and 0.2 are accepted as the window 0.2..0.8.
    if (xmin > xmax)
        std::swap(xmin, xmax);
    if (ymin > ymax)
        std::swap(ymin, ymax);
    // A NaN fails both comparisons and is refused as well. The four values are stored only when
    // all pass, so a refused call keeps the earlier window.
    auto inside = [](float f) { return f >= 0 && f <= 1; };
    if (!inside(xmin) || !inside(xmax) || !inside(ymin) || !inside(ymax)) {
        RiErrorPrint(0, 0, "RiCropWindowのパラメータに誤りがある");
        return;
    }
    fotrel::Options &o = options();
    o.crop_xmin = xmin;
    o.crop_xmax = xmax;
    o.crop_ymin = ymin;
    o.crop_ymax = ymax;
}

void RiProjectionV(const char *name, const RiParam *params)
{
    fotrel::Options &o = options();
    // A std::string cannot be made from a null pointer, so a null name becomes the empty one. The
    // name is stored before the parameters are read.
    o.projection = name ? name : "";
    ParamList list(params);
    fotrel::read_params(list, "RiProjectionのパラメータに誤りがある", ProjectionRows, o, {.unknown_refused = true});
}

void RiProjection(const char *name, ...)
{
    va_list args;
    va_start(args, name);
    // The variable arguments are gathered into a vector, which must stay alive until RiProjectionV
    // has read the pairs through its pointer.
    const std::vector<RiParam> pairs = ri_pack_params(args);
    va_end(args);
    RiProjectionV(name, pairs.data());
}

void RiClipping(float near, float far)
{
    options().near_clip = near;
    options().far_clip = far;
}

void RiDepthOfField(float fstop, float focallength, float focaldistance)
{
    fotrel::LensRecord &lens = options().lens;
    // Focal length over f-stop is the diameter of the aperture, and half of it the radius. Focal
    // length 0.05, f-stop 2 and distance 5 give r = 0.0125 and slopes of -0.0025. One r serves
    // both axes, so the lens is round.
    const float r = 0.5f * focallength / fstop;
    lens = {focaldistance, r, r, -r / focaldistance, -r / focaldistance};
    options().lens_given = true;
}

void RiPixelSamples(float min, float max)
{
    if (preview())
        return;
    options().samples_min = min;
    options().samples_max = max;
}

// Builds a grey color and hands it to the overload below, which does the squaring.
void RiPixelVariance(float v) { RiPixelVariance(color(v, v, v)); }

void RiPixelVariance(const color &c)
{
    // The threshold is kept squared: 0.1 in a channel is stored as 0.01.
    options().variance_record.threshold = {c.r * c.r, c.g * c.g, c.b * c.b};
    options().variance_given = true;
}

void RiPixelStep(float x, float y)
{
    if (preview())
        return;
    options().pixel_step_x = x;
    options().pixel_step_y = y;
}

void RiExposure(float gain, float gamma)
{
    // Gamma is stored as its reciprocal, so zero has to be refused; 2 is stored as 0.5.
    if (gamma == 0) {
        RiErrorPrint(0, 0, "RiExposureのパラメータに誤りがる");
        return;
    }
    options().exposure = {gain, 1 / gamma};
}

void RiPixelFilter(RtFilterFunc filter, float xwidth, float ywidth)
{
    options().filter_record = {filter, xwidth, ywidth};
    options().filter_given = true;
}

void RiQuantize(const char *type, int one, int min, int max, float dither)
{
    if (!type)
        return;
    // The position of a letter here is the index of its record in quantize, so the order must
    // match that array. "rgb" sets records 0, 1 and 2.
    static constexpr char Channels[] = "rgbazd";
    const float scale = static_cast<float>(one);
    for (const char *c = type; *c; ++c) {
        // The loop stops at the terminator, so strchr is never asked for the zero byte, which it
        // would find at the end of Channels.
        const char *found = std::strchr(Channels, *c);
        if (!found)
            continue;
        fotrel::QuantizeRecord &record = options().quantize[found - Channels];
        // With one = 255 and dither 0.5 the scale is 510; without dither it is 255, and the
        // division by zero is avoided.
        record = {dither != 0 ? scale / dither : scale, static_cast<short>(min), static_cast<short>(max), dither};
    }
}
