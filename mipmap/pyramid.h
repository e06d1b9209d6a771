// The mip pyramid of a map and its bilinear filter. A pyramid is built once from the decoded
// image and never changes after, so any number of threads may sample it at once.
#pragma once

#include "mipmap/image.h"

#include <cstdint>
#include <vector>

namespace mipmap {

/// A filtered texel: red, green, blue premultiplied by alpha, and alpha, each 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

/// How a sample coordinate outside 0..1 is brought onto the level (black is decided by the
/// caller before it samples, and samples inside as `clamp`).
enum class Wrap { periodic, clamp };

/// One level: width x height texels of premultiplied 8-bit RGBA, row 0 at t = 0.
struct Level {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels;
};

/// Which levels a depth reads: `level`, blended with `level + 1` by `next_weight`.
struct LevelBlend {
    int level = 0;
    float next_weight = 0;
};

class Pyramid {
public:
    /// Level 0 is the image (premultiplied); each further level halves both sides (at least 1
    /// texel) by averaging the texels each new texel covers, down to 1 x 1. An image moved in
    /// gives level 0 its texels without a copy.
    explicit Pyramid(Image image);

    int levels() const { return int(levels_.size()); }
    const Level &level(int k) const { return levels_[std::size_t(k)]; }

    /// The levels a depth reads (see the public header): clamped to the pyramid, NaN as 0.
    LevelBlend blend_for_depth(float depth) const;

    /// Bilinear sample of level k at the finite coordinates (s, t).
    Rgba sample(int k, float s, float t, Wrap swrap, Wrap twrap) const;
    /// The same, blended between the two levels of `blend`.
    Rgba sample(const LevelBlend &blend, float s, float t, Wrap swrap, Wrap twrap) const;

private:
    std::vector<Level> levels_;
};

} // namespace mipmap
