// The port bus and the two simulated frame-buffer boards.
#include "platform/ports.h"

#include <cstddef>

namespace platform {

namespace {

// Newest first: a board plugged in later answers in front of the older ones.
std::vector<std::unique_ptr<PortDevice>> &bus()
{
    static std::vector<std::unique_ptr<PortDevice>> devices;
    return devices;
}

// The first device that decodes the port wins, so a newer board hides an older one wherever their
// ports overlap.
PortDevice *device_at(unsigned port)
{
    for (auto &device : bus())
        if (device->decodes(port))
            return device.get();
    return nullptr;
}

} // namespace

void port_out8(unsigned port, std::uint8_t value)
{
    if (PortDevice *device = device_at(port))
        device->write(port, value);
}

// Goes through the same write as an 8-bit access; the device gets the value but not the access
// width.
void port_out16(unsigned port, std::uint16_t value)
{
    if (PortDevice *device = device_at(port))
        device->write(port, value);
}

std::uint8_t port_in8(unsigned port)
{
    PortDevice *device = device_at(port);
    // Only the low byte of a register comes back: an x address of 300 (0x12C) reads as 0x2C.
    return static_cast<std::uint8_t>(device ? device->read(port) : 0xFF);
}

FrameBufferBoard &attach_frame_buffer_board(unsigned base)
{
    auto board = std::make_unique<FrameBufferBoard>(base);
    // Taken before the move empties the pointer. Later insertions move only the owning pointers,
    // not the boards, so the reference stays valid until the bus is cleared.
    FrameBufferBoard &result = *board;
    bus().insert(bus().begin(), std::move(board));
    return result;
}

SuperframeBoard &attach_superframe_board()
{
    auto board = std::make_unique<SuperframeBoard>();
    SuperframeBoard &result = *board;
    bus().insert(bus().begin(), std::move(board));
    return result;
}

// Destroys the boards, so references returned by the attach functions must not be used afterwards.
void detach_all_boards() { bus().clear(); }

// ---------------------------------------------------------------------------------------------
// Frame memory

FrameMemory::FrameMemory(int width, int height)
    : width_(width), height_(height), bytes_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0)
{
}

std::array<std::uint8_t, 3> FrameMemory::pixel(int x, int y) const
{
    return {channel(x, y, 0), channel(x, y, 1), channel(x, y, 2)};
}

void FrameMemory::set_channel(int x, int y, int channel, std::uint8_t value)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || channel < 0 || channel > 2)
        return;
    // Three bytes per pixel, rows packed without padding: at width 640, channel 1 of (2, 1) is
    // byte (640 + 2) * 3 + 1 = 1927.
    bytes_[(static_cast<std::size_t>(y) * width_ + x) * 3 + channel] = value;
}

std::uint8_t FrameMemory::channel(int x, int y, int channel) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || channel < 0 || channel > 2)
        return 0;
    return bytes_[(static_cast<std::size_t>(y) * width_ + x) * 3 + channel];
}

int FrameMemory::lit_pixels() const
{
    int lit = 0;
    // Combining the three channels counts a pixel once, however many of them are lit.
    for (std::size_t i = 0; i < bytes_.size(); i += 3)
        lit += (bytes_[i] | bytes_[i + 1] | bytes_[i + 2]) != 0;
    return lit;
}

// ---------------------------------------------------------------------------------------------
// The 640 x 480 board: one data port that walks r, g, b and then along the row.

FrameBufferBoard::FrameBufferBoard(unsigned base) : base_(base), frame_(Width, Height) {}

bool FrameBufferBoard::decodes(unsigned port) const
{
    // Six even offsets answer; odd ports in between do not. With base 0x100 those are 0x100, 0x102
    // and so on up to 0x10A.
    return port >= base_ && port <= base_ + 10 && (port - base_) % 2 == 0;
}

void FrameBufferBoard::write(unsigned port, unsigned value)
{
    switch (port - base_) {
    case 0:
        // The address may lie outside the frame, since the address ports accept any 16-bit value.
        // The frame then drops the byte, but the position still advances.
        frame_.set_channel(x_, y_, channel_, static_cast<std::uint8_t>(value));
        advance();
        break;
    case 2: control_ = value; break;
    case 4:
        x_ = static_cast<int>(value & 0xFFFF);
        channel_ = 0;
        break;
    case 6:
        y_ = static_cast<int>(value & 0xFFFF);
        channel_ = 0;
        break;
    case 8: aux_[0] = value; break;
    case 10: aux_[1] = value; break;
    }
}

unsigned FrameBufferBoard::read(unsigned port)
{
    switch (port - base_) {
    case 0: {
        // Fetched before the advance. Reads and writes share one position, so reading a pixel back
        // after writing it needs its address set again.
        const unsigned value = frame_.channel(x_, y_, channel_);
        advance();
        return value;
    }
    case 2: return control_;
    case 4: return static_cast<unsigned>(x_);
    case 6: return static_cast<unsigned>(y_);
    case 8: return aux_[0];
    case 10: return aux_[1];
    }
    return 0xFF;
}

// Steps to the next channel, then pixel, then row: after channel 2 of (639, 0) comes channel 0 of
// (0, 1). Nothing wraps at the bottom, so past row 479 data writes are dropped and reads give 0
// until a new y address is set.
void FrameBufferBoard::advance()
{
    if (++channel_ < 3)
        return;
    channel_ = 0;
    if (++x_ >= Width) {
        x_ = 0;
        ++y_;
    }
}

// ---------------------------------------------------------------------------------------------
// The superframe board: indexed registers, an addressed pixel with three colour ports.

SuperframeBoard::SuperframeBoard() : frame_(Width, Height) { registers_.fill(-1); }

bool SuperframeBoard::decodes(unsigned port) const
{
    if (port == DisplaySwitchPort)
        return true;
    // Base is 0xD0, so the even ports 0xD0 to 0xDE answer; the display switch at 0x68 lies outside
    // that range and is tested separately.
    return port >= Base && port <= Base + 14 && (port - Base) % 2 == 0;
}

void SuperframeBoard::write(unsigned port, unsigned value)
{
    // Must come before the switch below: 0x68 is less than Base, so the unsigned difference would
    // wrap and match no case.
    if (port == DisplaySwitchPort) {
        switch_ = value & 0xFF;
        return;
    }
    const auto byte = static_cast<std::uint8_t>(value);
    switch (port - Base) {
    case 0: index_ = static_cast<int>(value & 0xFF); break;
    case 2:
        // The index port accepts 0 to 255 but only 0 to 31 name a register. Data written under a
        // higher index is neither stored nor logged.
        if (index_ < RegisterCount) {
            registers_[index_] = static_cast<int>(value & 0xFF);
            // Repeated writes of the same value are logged too, so the log shows the full sequence
            // while registers_ holds only the latest values.
            register_log_.emplace_back(index_, registers_[index_]);
        }
        break;
    case 4: x_ = static_cast<int>(value & 0xFFFF); break;
    case 6: y_ = static_cast<int>(value & 0xFFFF); break;
    // Colour writes leave the address alone, so the three channels can come in any order and the
    // driver must set x or y itself to reach another pixel.
    case 8: frame_.set_channel(x_, y_, 0, byte); break;
    case 10: frame_.set_channel(x_, y_, 1, byte); break;
    case 12: frame_.set_channel(x_, y_, 2, byte); break;
    case 14: mode_ = value & 0xFF; break;
    }
}

unsigned SuperframeBoard::read(unsigned port)
{
    if (port == DisplaySwitchPort)
        return switch_;
    switch (port - Base) {
    case 0: return static_cast<unsigned>(index_);
    // A register never written holds -1, which the mask turns into 0xFF, the same answer as an
    // index out of range. register_value tells a written 0xFF (255) from an unwritten register
    // (-1).
    case 2: return index_ < RegisterCount ? static_cast<unsigned>(registers_[index_] & 0xFF) : 0xFF;
    case 4: return static_cast<unsigned>(x_);
    case 6: return static_cast<unsigned>(y_);
    case 8: return frame_.channel(x_, y_, 0);
    case 10: return frame_.channel(x_, y_, 1);
    case 12: return frame_.channel(x_, y_, 2);
    case 14: return mode_;
    }
    return 0xFF;
}

} // namespace platform
