// The display drivers: where the render loop sends finished lines of pixels, where it reads
// pixels back, and where the wire frame is drawn. One driver is current at a time.
#pragma once

#include "fotrel/params.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fotrel {

/// What a driver learns when the render opens it.
struct DisplayOpenInfo {
    const void *name; ///< the display name: a file name, or for "mem" the caller's buffer
    bool resuming;    ///< the open comes from a resume step: append to what is there
    long columns;     ///< image columns and lines of the render
    long lines;
    long x_offset; ///< where the image lies in the display
    long y_offset;
};

/// The six operations of a display. Values are 16-bit words of which the low 8 bits are used.
class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;
    /// Prepares the display.
    virtual void open(const DisplayOpenInfo &info) = 0;
    /// Flushes and closes; also called before every message box.
    virtual void finish() = 0;
    /// Reads `count` channel values of the following pixels.
    virtual void read(std::uint16_t *words, int count) = 0;
    /// Writes `count` channel values at the current position and advances.
    virtual void write(const std::uint16_t *words, int count) = 0;
    /// Mode 0: moves to display pixel `offset` (y * width + x) and returns the current position
    /// (files: the bytes present) or 0; any other mode returns -1.
    virtual long seek(long offset, int mode) = 0;
    /// Whether output was lost since the display was last opened: its file could not be made,
    /// or a write or a close failed. The driver has reported it and finished the display.
    virtual bool failed() const { return false; }
    /// Whether the display draws lines (the file and memory displays do not).
    virtual bool has_line() const { return false; }
    /// Draws the segment (x0, y0, x1, y1) in display pixels in a colour of three values 0..255.
    virtual void line(const short segment[4], const float colour[3]) { (void)segment, (void)colour; }
    /// Whether the display name is the caller's memory buffer rather than a file name.
    virtual bool takes_buffer() const { return false; }
    /// Whether seek moves the position to the pixel it names; the file and memory displays
    /// write strictly in sequence.
    virtual bool seeks_pixels() const { return true; }
};

/// What RiDisplay hands the driver it initialises, and what the driver sets.
struct DisplaySetup {
    std::string mode; ///< the display mode letters ("rgb", "rgba", ...)
    short xres = 640; ///< display resolution, set by the driver
    short yres = 480;
    float pixel_aspect = 1;
    bool append = false; ///< "access" starting with 'a': resume what is there
};

/// Makes a driver from its own parameters (the pairs after the mode), setting `setup`.
using DisplayFactory = std::unique_ptr<DisplayDriver> (*)(DisplaySetup &setup, ParamList &params);

/// The factory of the named display type, or null.
DisplayFactory find_display(const char *type);

/// The 16-bit words the render loop writes per display pixel in `mode`: one for each of the
/// letters r g b a z d, three for n; other letters add none.
constexpr int words_per_pixel(std::string_view mode)
{
    int words = 0;
    for (char letter : mode) {
        if (letter == 'n')
            words += 3;
        else if (std::string_view("rgbazd").find(letter) != std::string_view::npos)
            ++words;
    }
    return words;
}

} // namespace fotrel
