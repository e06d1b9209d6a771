// The progress line of a render on a terminal, and the render window without a window whose
// repaints tell how far a window display has got.
#pragma once

#include "fotrel/platform.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace cli {

/// The window-less render window: a true-colour screen and a client area, both of the size
/// given (640 x 480 unless told otherwise), and a note of the lowest image row repainted since
/// the last reset.
class TrackingWindow : public WindowAdapter {
public:
    explicit TrackingWindow(PixelSize size = {640, 480}) : size_(size) {}
    PixelSize client_size() const override { return size_; }
    PixelSize screen_size() const override { return size_; }
    int colour_depth() const override { return 24; }
    void repaint(const OffscreenImage &image, const PixelRect &rect) override;

    /// Rows repainted line by line since `reset` (a repaint of the whole image is not a line).
    int rows_done() const { return rows_done_; }
    void reset() { rows_done_ = 0; }
    /// The size the next render window image is made at (RiGetDC asks for it).
    void resize(PixelSize size) { size_ = size; }

private:
    PixelSize size_;
    int rows_done_ = 0;
};

/// The share of the running render's lines done (0..1), from the window's repaints for a window
/// display or from the image file's size; -1 when it cannot be told.
double render_fraction_done(const TrackingWindow &window);

/// One line on standard error, rewritten in place: the script, the share of lines done, the
/// time taken and an estimate of the time left.
class ProgressLine {
public:
    ProgressLine(bool enabled, const TrackingWindow &window) : enabled_(enabled), window_(window) {}

    /// A render of `script` starts.
    void start(const std::string &script);
    /// Called after every render step; redraws at most a few times a second.
    void tick();
    /// Removes the line (before a message is printed, and when the render has ended).
    void clear();

private:
    bool enabled_;
    const TrackingWindow &window_;
    bool active_ = false;
    bool shown_ = false;
    std::string script_;
    std::chrono::steady_clock::time_point started_, last_drawn_;
};

} // namespace cli
