// The 640 x 480 frame-buffer board on the I/O ports: one data port that takes the channel
// values one after the other, and x and y address ports.
#include "fotrel/frame.h"
#include "platform/ports.h"
#include "render/display/display_kinds.h"
#include "render/display/line_raster.h"

namespace fotrel {

namespace {

// Drives the board with byte and word writes to ports counted from one base address, which the
// factory works out from the board number. A seek sends the x and y address; read and write then
// move channel values through the data port without sending an address again. Drawing a line sends
// the address itself for every pixel. The driver keeps no position of its own, so where a transfer
// lands depends on the last address sent and on what has gone through the data port since.
constexpr unsigned DefaultBase = 0xD0;
constexpr unsigned BoardSpacing = 0x1000;
constexpr unsigned DataPort = 0, ControlPort = 2, XPort = 4, YPort = 6, AuxPort0 = 8, AuxPort1 = 10;
constexpr unsigned ControlOpen = 0xC4, ControlFinish = 4;
constexpr long Width = 640;

struct FrameBufferSettings {
    short board; // "IO": the board number, which moves every port by BoardSpacing
};

constexpr ParamRow<FrameBufferSettings> FrameBufferRows[] = {
    param<&FrameBufferSettings::board>("IO", 0),
};

class FrameBufferDisplay : public DisplayDriver {
public:
    explicit FrameBufferDisplay(unsigned base) : base_(base) {}

    void open(const DisplayOpenInfo &) override
    {
        out16(ControlPort, ControlOpen);
        out16(AuxPort0, 0);
        out16(AuxPort1, 0);
    }
    void finish() override { out16(ControlPort, ControlFinish); }
    void read(std::uint16_t *words, int count) override
    {
        for (int i = 0; i < count; ++i)
            words[i] = platform::port_in8(base_ + DataPort);
    }
    void write(const std::uint16_t *words, int count) override
    {
        // The low byte of each word is sent, so 0x1FF goes out as 0xFF.
        for (int i = 0; i < count; ++i)
            platform::port_out8(base_ + DataPort, static_cast<std::uint8_t>(words[i] & 0xFF));
    }
    long seek(long offset, int mode) override
    {
        if (mode != 0)
            return -1;
        // The offset counts pixels row by row: 1290 is 2 * 640 + 10, so x is 10 and y is 2.
        out16(XPort, static_cast<unsigned>(offset % Width));
        out16(YPort, static_cast<unsigned>(offset / Width));
        return 0;
    }
    bool has_line() const override { return true; }
    void line(const short segment[4], const float colour[3]) override
    {
        rasterise_line(segment[0], segment[1], segment[2], segment[3], [&](int x, int y) {
            // The address must go out before the three channel bytes, and again for each pixel,
            // since the next pixel of a line may lie in another row.
            out16(YPort, static_cast<unsigned>(y));
            out16(XPort, static_cast<unsigned>(x));
            for (int channel = 0; channel < 3; ++channel)
                platform::port_out8(base_ + DataPort, wire_colour_byte(colour[channel]));
        });
    }

private:
    void out16(unsigned port, unsigned value) { platform::port_out16(base_ + port, static_cast<std::uint16_t>(value)); }

    unsigned base_;
};

} // namespace

std::unique_ptr<DisplayDriver> make_frame_buffer_display(DisplaySetup &setup, ParamList &params)
{
    setup.xres = 640;
    setup.yres = 480;
    setup.pixel_aspect = 1;
    FrameBufferSettings s;
    read_settings(params, "フレームバッファ指定に誤りがある", FrameBufferRows, s);
    // Board 1 gives 0x1000 + 0xD0 = 0x10D0. The mask keeps the base within 16 bits, so board 16
    // wraps round to 0xD0.
    const unsigned base = (static_cast<unsigned>(s.board) * BoardSpacing + DefaultBase) & 0xFFFF;
    return std::make_unique<FrameBufferDisplay>(base);
}

} // namespace fotrel
