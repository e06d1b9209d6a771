// The dither threshold.
#include "render/display/dither.h"

namespace fotrel {

namespace {

constexpr unsigned DitherMatrix[16] = {0, 12, 2, 14, 8, 4, 10, 7, 3, 15, 1, 13, 11, 6, 9, 5};

} // namespace

std::uint32_t DitherNoise::next()
{
    const std::uint32_t doubled = state_ << 1;
    // Bits 30 and 14 after the shift are bits 29 and 13 before it. Equal bits feed in a 1, so the
    // register leaves its zero start: 0, 1, 3, 7.
    const bool neither = (doubled & (1u << 30)) == 0 && (doubled & (1u << 14)) == 0;
    const bool both = (state_ & (1u << 29)) != 0 && (state_ & (1u << 13)) != 0;
    state_ = doubled | (neither || both ? 1u : 0u);
    return state_;
}

unsigned dither_threshold(int x, int y, DitherNoise &noise)
{
    const unsigned cell = static_cast<unsigned>((x & 3) * 4 + (y & 3));
    // The matrix sets the high four bits and noise the low four: cell value 10 gives 160 to 175.
    return ((DitherMatrix[cell] << 8) | (noise.next() & 0xFF)) / 16;
}

} // namespace fotrel
