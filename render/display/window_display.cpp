// The window display.
#include "render/display/window_display.h"

#include "render/display/display_kinds.h"
#include "render/display/line_raster.h"
#include "render/display/window_surface.h"

#include <algorithm>

namespace fotrel {

namespace {

// The word of `letter` within a pixel of `mode`, or -1.
int channel_word(std::string_view mode, char letter)
{
    const std::size_t at = mode.find(letter);
    // The words taken by the letters before this one are counted, rather than the letters, so the
    // index holds even where a letter takes more or less than one word.
    return at == std::string_view::npos ? -1 : words_per_pixel(mode.substr(0, at));
}

// A channel that the mode lacks reads as 0 without touching the pixel.
unsigned channel_value(const std::uint16_t *pixel, int word) { return word < 0 ? 0u : pixel[word] & 0xFFu; }

struct WindowSettings {
    ShortPair step; // show every step.x-th pixel of every step.y-th line
};

constexpr ParamRow<WindowSettings> WindowRows[] = {
    param<&WindowSettings::step>("step", {1, 1}),
};

} // namespace

WindowDisplay::WindowDisplay(DisplaySetup &setup, ParamList params)
    : words_per_pixel_(words_per_pixel(setup.mode)), red_(channel_word(setup.mode, 'r')),
      green_(channel_word(setup.mode, 'g')), blue_(channel_word(setup.mode, 'b'))
{
    const WindowSurface &surface = window_surface();
    // The size is taken once, here; seek goes on dividing by this width even if the surface's
    // image is replaced later.
    setup.xres = surface.image ? static_cast<short>(surface.image->width()) : 640;
    setup.yres = surface.image ? static_cast<short>(surface.image->height()) : 480;
    setup.pixel_aspect = 1;
    width_ = setup.xres;
    depth_ = surface.window ? surface.window->colour_depth() : 24;

    WindowSettings s;
    read_settings(params, DisplayParamMessage, WindowRows, s, SharedParamRules);
    // Steps are at least 1 because image_row divides by step_y_ and the loop in write advances by
    // step_x_; a zero would divide by zero or never end.
    step_x_ = std::max<int>(s.step.x, 1);
    step_y_ = std::max<int>(s.step.y, 1);
}

void WindowDisplay::open(const DisplayOpenInfo &)
{
    if (const OffscreenImage *image = window_surface().image.get())
        repaint_surface({0, 0, image->width(), image->height()});
    first_seek_ = true;
}

long WindowDisplay::seek(long offset, int mode)
{
    if (mode != 0)
        return -1;
    // Lines and columns by floor division, so that offsets before the start of a line land
    // on the right line too.
    long line = offset / width_, column = offset % width_;
    if (column < 0) {
        column += width_;
        --line;
    }
    if (first_seek_) {
        // image_row counts the vertical step from this line, so the first line of a render is
        // drawn wherever it starts.
        start_line_ = line;
        first_seek_ = false;
    }
    x_ = static_cast<int>(column);
    line_ = line;
    return 0;
}

int WindowDisplay::image_row() const
{
    const long row = line_ - start_line_;
    if (row < 0 || row % step_y_ != 0)
        return -1;
    return static_cast<int>(start_line_ + row / step_y_);
}

void WindowDisplay::write(const std::uint16_t *words, int count)
{
    OffscreenImage *image = window_surface().image.get();
    const int y = image_row();
    // Lines left out by the step end here, as do modes without words, which would divide by zero
    // below.
    if (!image || y < 0 || words_per_pixel_ <= 0)
        return;
    const int pixels = count / words_per_pixel_;
    int drawn = 0;
    // The source index jumps by the step while the image column grows by one: 10 pixels with a
    // step of 2 take sources 0, 2, 4, 6 and 8 into five adjacent columns. The final count is also
    // the width to repaint.
    for (int i = 0; i < pixels; i += step_x_, ++drawn) {
        const std::uint16_t *pixel = words + i * words_per_pixel_;
        unsigned r = channel_value(pixel, red_), g = channel_value(pixel, green_), b = channel_value(pixel, blue_);
        const int x = x_ + drawn;
        // On screens of fewer than 5 bits per pixel the channels are dithered. One threshold,
        // taken at the image position, serves all three channels of the pixel.
        if (depth_ < 5) {
            const unsigned threshold = dither_threshold(x, y, noise_);
            r = dither_channel(r, threshold);
            g = dither_channel(g, threshold);
            b = dither_channel(b, threshold);
        }
        image->set_pixel(x, y, rgb_pixel(r, g, b));
    }
    // The position is not moved on, so the next part of a line needs its own seek.
    repaint_surface({x_, y, drawn, 1});
}

void WindowDisplay::read(std::uint16_t *words, int count)
{
    const OffscreenImage *image = window_surface().image.get();
    const int y = image_row();
    for (int i = 0; i < count / 3; ++i) {
        // This reads neighbouring pixels of the image as it is, so a reduced picture comes back
        // reduced. Without an image, or on a line the step leaves out, the words are 0.
        const std::uint32_t rgb = image && y >= 0 ? image->pixel(x_ + i, y) : 0;
        words[3 * i] = static_cast<std::uint16_t>(rgb >> 16 & 0xFF);
        words[3 * i + 1] = static_cast<std::uint16_t>(rgb >> 8 & 0xFF);
        words[3 * i + 2] = static_cast<std::uint16_t>(rgb & 0xFF);
    }
}

void WindowDisplay::line(const short segment[4], const float colour[3])
{
    OffscreenImage *image = window_surface().image.get();
    if (!image)
        return;
    const std::uint32_t rgb =
        rgb_pixel(wire_colour_byte(colour[0]), wire_colour_byte(colour[1]), wire_colour_byte(colour[2]));
    rasterise_line(segment[0], segment[1], segment[2], segment[3], [&](int x, int y) { image->set_pixel(x, y, rgb); });
    const int left = std::min(segment[0], segment[2]), top = std::min(segment[1], segment[3]);
    // Both ends belong to the line, hence the 1 added: columns 10 to 14 are 5 wide. The ends may
    // come in either order, so the corner is the smaller of each pair.
    repaint_surface({left, top, std::abs(segment[2] - segment[0]) + 1, std::abs(segment[3] - segment[1]) + 1});
}

std::unique_ptr<DisplayDriver> make_window_display(DisplaySetup &setup, ParamList &params)
{
    return std::make_unique<WindowDisplay>(setup, params);
}

} // namespace fotrel
