#include "render/output/screen_setup.h"

#include "fotrel/frame.h"
#include "render/core/render_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

// A pixel step as a whole number of pixels: truncated, at least 1, at most what a display's
// 16-bit step can hold (a step beyond the image traces its first pixel alone).
int whole_step(float step)
{
    if (!(step >= 1))
        return 1;
    return step >= 32767 ? 32767 : static_cast<int>(step);
}

// The traced size is counted in int; anything beyond (an aspect ratio of 0/0 or 1e30) is not an
// image.
bool countable(float pixels) { return pixels >= 0 && pixels < 1e9f; }

} // namespace

bool setup_screen()
{
    RenderContext &context = render_context();
    Options &o = context.options;
    DisplayState &display = context.display;
    ScreenSetup &screen = context.screen;

    // The format and the display agree on the resolution.
    if (!o.format_given) {
        o.format_xres = display.setup.xres;
        o.format_yres = display.setup.yres;
        o.format_aspect = display.setup.pixel_aspect;
    } else if (display.type == "file") {
        display.setup.xres = o.format_xres;
        display.setup.yres = o.format_yres;
        display.setup.pixel_aspect = o.format_aspect;
    }
    if (o.format_aspect < 0)
        o.format_aspect = display.setup.pixel_aspect;
    const float xres = o.format_xres, yres = o.format_yres, aspect = o.format_aspect;
    if (!(xres > 0 && yres > 0 && aspect > 0 && display.setup.xres > 0 && display.setup.yres > 0)) {
        RiErrorPrint(0, 0, "画像の大きさに誤りがある");
        return false;
    }
    if (!o.frame_aspect_given)
        o.frame_aspect = xres * aspect / yres;

    // The screen window in units of the view's tangent.
    const float f = static_cast<float>(std::tan(double(o.fov) * 0.5 * std::numbers::pi / 180));
    screen.tan_half_fov = f;
    screen.cylinder_radius = o.screen_top;
    float left, right, top, bottom;
    if (o.screen_given) {
        left = o.screen_left * f, right = o.screen_right * f;
        top = o.screen_top * f, bottom = o.screen_bottom * f;
    } else if (o.frame_aspect > 1) {
        left = -o.frame_aspect * f, right = o.frame_aspect * f, bottom = -f, top = f;
    } else {
        left = -f, right = f, bottom = -f / o.frame_aspect, top = f / o.frame_aspect;
    }

    // The image in pixels, cropped to what the display can show.
    const float r = yres * o.frame_aspect / (xres * aspect);
    const float width = r < 1 ? xres * r : xres, height = r < 1 ? yres : yres * r;
    const float display_width = float(display.setup.xres) * display.step_x;
    const float display_height = float(display.setup.yres) * display.step_y;
    if (display.origin_x + width * o.crop_xmin < 0)
        o.crop_xmin = (0.5f - display.origin_x) / width;
    if (display.origin_x + width * o.crop_xmax > display_width)
        o.crop_xmax = (display_width - display.origin_x - 0.5f) / width;
    if (display.origin_y + height * o.crop_ymin < 0)
        o.crop_ymin = (0.5f - display.origin_y) / height;
    if (display.origin_y + height * o.crop_ymax > display_height)
        o.crop_ymax = (display_height - display.origin_y - 0.5f) / height;

    // Narrow the screen window to the crop window.
    const float sw = right - left, sh = bottom - top;
    right = left + sw * o.crop_xmax;
    left = left + sw * o.crop_xmin;
    bottom = top + sh * o.crop_ymax;
    top = top + sh * o.crop_ymin;

    // A preview traces a coarse grid.
    const bool preview = context.mode_name == "pri";
    const float traced_width = preview ? 32 : width, traced_height = preview ? 24 : height;
    const float columns = traced_width * (o.crop_xmax - o.crop_xmin);
    const float lines = traced_height * (o.crop_ymax - o.crop_ymin);
    if (!countable(traced_width) || !countable(traced_height) || !countable(columns) || !countable(lines)) {
        RiErrorPrint(0, 0, "画像の大きさに誤りがある");
        return false;
    }
    screen.step_x = whole_step(o.pixel_step_x);
    screen.step_y = whole_step(o.pixel_step_y);
    screen.dx = static_cast<float>(screen.step_x) * sw / traced_width;
    screen.dy = static_cast<float>(screen.step_y) * sh / traced_height;
    screen.left = left, screen.right = right, screen.top = top, screen.bottom = bottom;
    screen.width = static_cast<int>(traced_width);
    screen.height = static_cast<int>(traced_height);
    screen.columns = static_cast<int>(std::lround(columns));
    screen.lines = static_cast<int>(std::lround(lines));
    if (screen.columns <= 0 || screen.lines <= 0) {
        RiErrorPrint(0, 0, "画像の大きさに誤りがある");
        return false;
    }
    return true;
}

} // namespace fotrel
