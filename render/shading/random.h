// The renderer's pseudo-random generator: a 32-bit linear congruential generator. One instance
// per thread is the stream that jitter, dither, the one-argument noise, the shaders and the
// distributed sampling all draw from.
#pragma once

#include <cstdint>

namespace fotrel {

/// The largest value `Random::next` returns.
inline constexpr int RandomMax = 32767;

/// A stream of pseudo-random integers 0..RandomMax. A plain value: copy it to fork a stream,
/// assign it to restart one.
struct Random {
    std::uint32_t state = 1;

    /// Advances the state (state * 22695477 + 1, modulo 2^32) and returns bits 16 to 30 of
    /// the new state.
    constexpr int next()
    {
        state = state * 22695477u + 1u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
};

/// The calling thread's generator. It starts at state 1 when the thread starts and is never
/// reseeded by the renderer; a caller that wants its own stream for a piece of work assigns one
/// to it and puts the old one back afterwards.
Random &random_generator();

} // namespace fotrel
