// The 640 x 400 "superframe" board on the I/O ports: indexed setup registers, x and y address
// ports and one port per colour. The system's display switch (port 0x68) shows the board while
// it is open.
#include "platform/ports.h"
#include "render/display/display_kinds.h"
#include "render/display/line_raster.h"

namespace fotrel {

namespace {

// Programs the board's registers once, when the driver is constructed; open then puts the board on
// show and finish returns to the normal screen. The driver keeps the current column itself and
// sends it ahead of each pixel it reads or writes, while the row is sent by seek and stays in the
// board for the transfers that follow. Drawing a line sends its own rows and columns and leaves
// the kept column alone, so a seek is needed before pixels are transferred again.
constexpr unsigned Base = 0xD0;
constexpr unsigned IndexPort = Base, DataPort = Base + 2, XPort = Base + 4, YPort = Base + 6, RedPort = Base + 8,
                   GreenPort = Base + 10, BluePort = Base + 12, ModePort = Base + 14;
constexpr unsigned DisplaySwitchPort = 0x68;
constexpr std::uint8_t ShowBoard = 0x0e, ShowScreen = 0x0f;
constexpr std::uint8_t ModeOpen = 9, ModeFinish = 8;
constexpr long Width = 640;

// The board's setup: (register, value).
constexpr std::uint8_t SetupRegisters[][2] = {
    {0x00, 0x6b}, {0x01, 0x50}, {0x02, 0x5b}, {0x03, 0x0e}, {0x04, 0x1a}, {0x05, 0x02}, {0x06, 0x19}, {0x07, 0x19},
    {0x08, 0x80}, {0x09, 0x0f}, {0x0c, 0xff}, {0x0d, 0xff}, {0x1b, 0x01}, {0x1e, 0x8c}, {0x1f, 0x00},
};

void out16(unsigned port, long value) { platform::port_out16(port, static_cast<std::uint16_t>(value)); }

std::uint8_t low_byte(unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); }

class SuperframeDisplay : public DisplayDriver {
public:
    SuperframeDisplay()
    {
        // The index port picks the register that the data port then fills, so the two writes of a
        // pair must stay together and in this order.
        for (const auto &entry : SetupRegisters) {
            out16(IndexPort, entry[0]);
            out16(DataPort, entry[1]);
        }
    }

    void open(const DisplayOpenInfo &) override
    {
        platform::port_out8(DisplaySwitchPort, ShowBoard);
        platform::port_out8(ModePort, ModeOpen);
    }
    void finish() override
    {
        platform::port_out8(DisplaySwitchPort, ShowScreen);
        platform::port_out8(ModePort, ModeFinish);
    }
    // Three values per pixel, r, g, b, along the line from the position.
    void read(std::uint16_t *words, int count) override
    {
        // Only whole pixels are read: with a count of 8, two pixels are filled and the last two
        // words stay as they were.
        for (int i = 0; i + 3 <= count; i += 3) {
            out16(XPort, x_++);
            words[i] = platform::port_in8(RedPort);
            words[i + 1] = platform::port_in8(GreenPort);
            words[i + 2] = platform::port_in8(BluePort);
        }
    }
    void write(const std::uint16_t *words, int count) override
    {
        for (int i = 0; i + 3 <= count; i += 3) {
            // The column is not wrapped at the end of the line, so a run has to stay within one
            // row, and the next row needs its own seek.
            out16(XPort, x_++);
            platform::port_out8(RedPort, low_byte(words[i]));
            platform::port_out8(GreenPort, low_byte(words[i + 1]));
            platform::port_out8(BluePort, low_byte(words[i + 2]));
        }
    }
    long seek(long offset, int mode) override
    {
        if (mode != 0)
            return -1;
        // The column is only remembered here, while the row goes to the board at once. Offset 1930
        // is 3 * 640 + 10, so column 10 is kept and row 3 is sent.
        x_ = offset % Width;
        out16(YPort, offset / Width);
        return 0;
    }
    bool has_line() const override { return true; }
    void line(const short segment[4], const float colour[3]) override
    {
        // The colour is the same along the whole segment, so it is converted once before the loop.
        // Channels are clamped: 300 becomes 255 and -4 becomes 0.
        const std::uint8_t rgb[3] = {wire_colour_byte(colour[0]), wire_colour_byte(colour[1]),
                                     wire_colour_byte(colour[2])};
        rasterise_line(segment[0], segment[1], segment[2], segment[3], [&](int x, int y) {
            out16(YPort, y);
            out16(XPort, x);
            platform::port_out8(RedPort, rgb[0]);
            platform::port_out8(GreenPort, rgb[1]);
            platform::port_out8(BluePort, rgb[2]);
        });
    }

private:
    // Column of the next pixel to read or write; seek sets it and each transferred pixel moves it
    // on by one.
    long x_ = 0;
};

} // namespace

// The parameter list is left unread, since the port addresses are fixed and the board has no
// settings.
std::unique_ptr<DisplayDriver> make_superframe_display(DisplaySetup &setup, ParamList &)
{
    setup.xres = 640;
    setup.yres = 400;
    setup.pixel_aspect = 1;
    return std::make_unique<SuperframeDisplay>();
}

} // namespace fotrel
