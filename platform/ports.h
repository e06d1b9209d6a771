// The I/O ports of the frame-buffer boards. There is no such hardware here: port reads and
// writes go to simulated boards plugged into one port bus. Each board decodes its own port
// protocol into an in-memory frame buffer that a host or a test can look at. A port no board
// decodes ignores writes and reads as 0xFF, like an empty slot.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

/// 8-bit and 16-bit port accesses. Driven from one thread (the one that drives the display).
void port_out8(unsigned port, std::uint8_t value);
void port_out16(unsigned port, std::uint16_t value);
std::uint8_t port_in8(unsigned port);

/// Something plugged into the port bus.
class PortDevice {
public:
    virtual ~PortDevice() = default;
    /// Whether the device answers at `port`.
    virtual bool decodes(unsigned port) const = 0;
    /// An access of 8 or 16 bits (`value` holds the bits written).
    virtual void write(unsigned port, unsigned value) = 0;
    virtual unsigned read(unsigned port) = 0;
};

/// A frame of width x height pixels, three bytes (r, g, b) each, top row first.
class FrameMemory {
public:
    FrameMemory(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    /// The pixel at (x, y) as {r, g, b}; {0, 0, 0} outside the frame.
    std::array<std::uint8_t, 3> pixel(int x, int y) const;
    /// One channel (0 r, 1 g, 2 b) at (x, y); writes outside the frame are dropped.
    void set_channel(int x, int y, int channel, std::uint8_t value);
    std::uint8_t channel(int x, int y, int channel) const;
    /// Pixels with any channel not 0.
    int lit_pixels() const;

private:
    int width_, height_;
    std::vector<std::uint8_t> bytes_;
};

/// The 640 x 480 board at `base`: base = pixel data (one channel value per access, r, g, b, then
/// the next pixel to the right, wrapping to the next row), base+2 = control, base+4 = x address,
/// base+6 = y address (writing an address restarts at the r channel), base+8 and base+10 = two
/// auxiliary registers.
class FrameBufferBoard : public PortDevice {
public:
    static constexpr int Width = 640, Height = 480;
    explicit FrameBufferBoard(unsigned base);

    bool decodes(unsigned port) const override;
    void write(unsigned port, unsigned value) override;
    unsigned read(unsigned port) override;

    unsigned base() const { return base_; }
    unsigned control() const { return control_; }
    unsigned aux(int index) const { return aux_[index]; }
    int x() const { return x_; }
    int y() const { return y_; }
    const FrameMemory &frame() const { return frame_; }

private:
    void advance();

    unsigned base_;
    unsigned control_ = 0;
    unsigned aux_[2] = {0xFFFF, 0xFFFF}; // undefined until the driver clears them
    int x_ = 0, y_ = 0, channel_ = 0;
    FrameMemory frame_;
};

/// The 640 x 400 "superframe" board at 0xD0: base = register index, base+2 = register data,
/// base+4 = x address, base+6 = y address, base+8/10/12 = red, green, blue at (x, y),
/// base+14 = mode. It also watches the system's display switch at port 0x68 (0x0e shows the
/// board, 0x0f the normal screen).
class SuperframeBoard : public PortDevice {
public:
    static constexpr unsigned Base = 0xD0;
    static constexpr unsigned DisplaySwitchPort = 0x68;
    static constexpr int Width = 640, Height = 400;
    static constexpr int RegisterCount = 32;
    SuperframeBoard();

    bool decodes(unsigned port) const override;
    void write(unsigned port, unsigned value) override;
    unsigned read(unsigned port) override;

    /// A register's value; -1 while it was never written.
    int register_value(int index) const { return registers_[static_cast<std::size_t>(index)]; }
    /// Register writes in the order they came, as (index, value).
    const std::vector<std::pair<int, int>> &register_log() const { return register_log_; }
    unsigned mode() const { return mode_; }
    unsigned display_switch() const { return switch_; }
    int x() const { return x_; }
    int y() const { return y_; }
    const FrameMemory &frame() const { return frame_; }

private:
    int index_ = 0;
    std::array<int, RegisterCount> registers_;
    std::vector<std::pair<int, int>> register_log_;
    unsigned mode_ = 0, switch_ = 0;
    int x_ = 0, y_ = 0;
    FrameMemory frame_;
};

/// Plugs a board into the bus; it answers in front of the boards plugged in before it.
/// The bus owns the board until detach_all_boards.
FrameBufferBoard &attach_frame_buffer_board(unsigned base);
SuperframeBoard &attach_superframe_board();
/// Empties the bus.
void detach_all_boards();

} // namespace platform
