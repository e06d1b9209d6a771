// The options of a render: set between RiBegin and RiWorldEnd, frozen when RiWorldEnd prepares
// the trace.
#pragma once

#include "fotrel/options.h"
#include "fotrel/types.h"
#include "render/display/display_driver.h"

#include <memory>
#include <string>

namespace fotrel {

struct FilterRecord {
    RtFilterFunc function = nullptr;
    float xwidth = 1, ywidth = 1;
};

struct VarianceRecord {
    color threshold; // squared, per channel
};

struct ExposureRecord {
    float gain = 1;
    float inverse_gamma = 1;
};

struct QuantizeRecord {
    float scale = 255; // one / dither when a dither is given
    short min = 0, max = 255;
    float dither = 0;
};

struct LensRecord {
    float focal_distance = 1e38f; // no depth of field
    float radius_x = 0, radius_y = 0;
    float slope_x = 0, slope_y = 0; // -radius / focal distance
};

/// Quantize records by channel: r, g, b, a, z (camera depth), d (ray distance).
inline constexpr int QuantizeChannels = 6;

struct Options {
    float near_clip = 5e-5f, far_clip = 1e38f;
    std::string projection = "perspective";
    float fov = 90; // degrees; tan(fov / 2) once the screen is set up
    bool format_given = false;
    short format_xres = 640, format_yres = 480;
    float format_aspect = 1;
    bool frame_aspect_given = false;
    float frame_aspect = 1;
    bool screen_given = false;
    float screen_left = 0, screen_right = 1, screen_top = -1, screen_bottom = 1;
    float crop_xmin = 0, crop_xmax = 1, crop_ymin = 0, crop_ymax = 1;
    float pixel_step_x = 4, pixel_step_y = 4;
    float samples_min = 0.5f, samples_max = 0.5f;
    bool filter_given = false;
    FilterRecord filter_record;
    bool variance_given = false;
    VarianceRecord variance_record;
    ExposureRecord exposure;
    QuantizeRecord quantize[QuantizeChannels];
    bool lens_given = false;
    LensRecord lens;
};

/// The display chosen with RiDisplay.
struct DisplayState {
    std::unique_ptr<DisplayDriver> driver; // the file driver until RiDisplay picks another
    std::string name = "ri.pic";           // the display name as text (file names)
    const void *name_pointer = nullptr;    // the name as given ("mem": the caller's buffer)
    std::string type = "file";
    DisplaySetup setup; // mode letters, resolution, aspect, append access
    short origin_x = 0, origin_y = 0;
    short step_x = 1, step_y = 1; // window reduction ("step")
};

} // namespace fotrel
