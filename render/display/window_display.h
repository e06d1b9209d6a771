// The window display: lines go into the off-screen image of the render window (RiGetDC) and
// are shown at once. The image can show the render reduced: with a window step (sx, sy) only
// every sy-th line and every sx-th pixel of it are drawn, side by side.
#pragma once

#include "render/display/display_driver.h"
#include "render/display/dither.h"

namespace fotrel {

class WindowDisplay : public DisplayDriver {
public:
    /// Takes the resolution from the off-screen image (640 x 480 while there is none, and then
    /// nothing is drawn) and reads the parameter "step" (two shorts; values below 1 are 1).
    WindowDisplay(DisplaySetup &setup, ParamList params);

    /// Shows the whole image; the next seek fixes where the render starts.
    void open(const DisplayOpenInfo &info) override;
    void finish() override {}
    /// Reads r, g, b of count / 3 pixels from the position on.
    void read(std::uint16_t *words, int count) override;
    /// Draws one line part at the position, reduced by the window step.
    void write(const std::uint16_t *words, int count) override;
    /// Moves to display pixel `offset`; the first seek after open marks the render's start.
    /// Returns 0.
    long seek(long offset, int mode) override;
    bool has_line() const override { return true; }
    void line(const short segment[4], const float colour[3]) override;

private:
    // The image row of the current line, or -1 when the step leaves it out.
    int image_row() const;

    int width_; // display pixels per line
    int depth_; // bits per pixel of the screen
    int step_x_ = 1, step_y_ = 1;
    int words_per_pixel_;
    int red_, green_, blue_; // word of each channel within a pixel; -1: not in the mode
    bool first_seek_ = true;
    long start_line_ = 0; // display line of the first seek after open
    int x_ = 0;           // display column of the position
    long line_ = 0;       // display line of the position
    DitherNoise noise_;
};

} // namespace fotrel
