// The memory display: pixels go to a buffer of the caller's, three bytes (the first three
// channel values) per pixel, one after the other; the position only moves forward.
//
// The caller's contract: the display name given to RiDisplay is the address of the buffer, and
// the parameter "size" (an int) gives its capacity in bytes. Without "size" the buffer must hold
// 3 * 640 * 480 bytes (three bytes for every pixel of the display). Nothing is ever written or
// read past the capacity; a null buffer receives nothing.
#pragma once

#include "render/display/display_driver.h"

namespace fotrel {

class MemDisplay : public DisplayDriver {
public:
    MemDisplay(std::string_view mode, long capacity);

    /// The buffer is the open name; the position goes to its start.
    void open(const DisplayOpenInfo &info) override;
    /// The position goes back to the start of the buffer.
    void finish() override;
    /// One byte per word from the position on.
    void read(std::uint16_t *words, int count) override;
    /// Stores the first three channel values of each pixel and moves on.
    void write(const std::uint16_t *words, int count) override;
    /// Does not move: returns the bytes stored since the start of the buffer.
    long seek(long offset, int mode) override;
    bool takes_buffer() const override { return true; }
    bool seeks_pixels() const override { return false; }

private:
    int words_per_pixel_;
    long capacity_;
    unsigned char *start_ = nullptr;
    long position_ = 0; // bytes from the start
};

} // namespace fotrel
