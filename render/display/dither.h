// Ordered dithering for screens of fewer than 5 bits per pixel (16 colours): a 4 x 4 matrix
// with noise from a shift register in its low bits.
#pragma once

#include <cstdint>

namespace fotrel {

/// The 32-bit shift register that fills the low bits of the threshold.
class DitherNoise {
public:
    /// The next state: the state doubled, its low bit set when bits 29 and 13 of the previous
    /// state are equal.
    std::uint32_t next();

private:
    std::uint32_t state_ = 0;
};

/// The threshold for pixel (x, y), 0..255; draws one value from `noise`.
unsigned dither_threshold(int x, int y, DitherNoise &noise);

/// A channel value under the threshold: kept when the threshold is below it, else halved.
inline unsigned dither_channel(unsigned value, unsigned threshold) { return threshold < value ? value : value / 2; }

} // namespace fotrel
