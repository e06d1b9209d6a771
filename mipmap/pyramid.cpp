// Building the pyramid (box filter by covered area) and sampling it (bilinear, texel centres at
// (i + 0.5) / n).
#include "mipmap/pyramid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mipmap {

namespace {

// One destination texel of a 1D reduction: the source texels it covers, with their weights.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// Destination texel i of m covers source interval [i n/m, (i+1) n/m) of n texels; each source
// texel weighs the part of it that lies inside, over the length of the interval.
std::vector<Tap> reduction_taps(int n, int m)
{
    std::vector<Tap> taps(static_cast<std::size_t>(m));
    const double scale = double(n) / m;
    for (int i = 0; i < m; ++i) {
        const double lo = i * scale, hi = (i + 1) * scale;
        Tap &tap = taps[std::size_t(i)];
        tap.first = int(std::floor(lo));
        const int last = std::min(n - 1, int(std::ceil(hi)) - 1);
        for (int j = tap.first; j <= last; ++j) {
            const double overlap = std::min(hi, j + 1.0) - std::max(lo, double(j));
            tap.weights.push_back(float(overlap / scale));
        }
    }
    return taps;
}

std::uint8_t to_byte(float v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

Level reduce(const Level &src)
{
    Level dst;
    dst.width = std::max(1, src.width / 2);
    dst.height = std::max(1, src.height / 2);
    const auto xtaps = reduction_taps(src.width, dst.width);
    const auto ytaps = reduction_taps(src.height, dst.height);
    const std::size_t src_row = std::size_t(src.width) * 4, dst_row = std::size_t(dst.width) * 4;

    // one destination row at a time: the weighted source rows it covers, each reduced along x
    dst.texels.resize(std::size_t(dst.height) * dst_row);
    std::vector<float> sum(dst_row);
    for (int y = 0; y < dst.height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Tap &ytap = ytaps[std::size_t(y)];
        for (std::size_t j = 0; j < ytap.weights.size(); ++j) {
            const std::uint8_t *in = src.texels.data() + (std::size_t(ytap.first) + j) * src_row;
            float *out = sum.data();
            for (const Tap &xtap : xtaps) {
                for (std::size_t i = 0; i < xtap.weights.size(); ++i) {
                    const float w = ytap.weights[j] * xtap.weights[i];
                    const std::uint8_t *p = in + (std::size_t(xtap.first) + i) * 4;
                    for (int c = 0; c < 4; ++c)
                        out[c] += w * p[c];
                }
                out += 4;
            }
        }
        std::uint8_t *row = dst.texels.data() + std::size_t(y) * dst_row;
        for (std::size_t k = 0; k < dst_row; ++k)
            row[k] = to_byte(sum[k]);
    }
    return dst;
}

// The two texel indices around coordinate s on a side of n texels, and the weight of the second.
struct Span {
    int i0, i1;
    float f;
};

Span span(float s, int n, Wrap wrap)
{
    s = wrap == Wrap::periodic ? s - std::floor(s) : std::clamp(s, 0.0f, 1.0f);
    const float u = s * float(n) - 0.5f;
    const float base = std::floor(u);
    Span sp{int(base), int(base) + 1, u - base};
    if (wrap == Wrap::periodic) {
        sp.i0 = (sp.i0 % n + n) % n;
        sp.i1 = (sp.i1 % n + n) % n;
    } else {
        sp.i0 = std::clamp(sp.i0, 0, n - 1);
        sp.i1 = std::clamp(sp.i1, 0, n - 1);
    }
    return sp;
}

} // namespace

Pyramid::Pyramid(Image image)
{
    Level base{image.width, image.height, std::move(image.rgba)};
    for (std::size_t i = 0; i < base.texels.size(); i += 4) {
        const unsigned a = base.texels[i + 3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            base.texels[i + std::size_t(c)] = std::uint8_t((base.texels[i + std::size_t(c)] * a + 127) / 255);
    }
    levels_.push_back(std::move(base));
    while (levels_.back().width > 1 || levels_.back().height > 1)
        levels_.push_back(reduce(levels_.back()));
}

LevelBlend Pyramid::blend_for_depth(float depth) const
{
    const float last = float(levels() - 1);
    if (!(depth > 0))
        return {};
    if (depth >= last)
        return {levels() - 1, 0};
    const float k = std::floor(depth);
    return {int(k), depth - k};
}

Rgba Pyramid::sample(int k, float s, float t, Wrap swrap, Wrap twrap) const
{
    const Level &lv = level(k);
    const Span x = span(s, lv.width, swrap);
    const Span y = span(t, lv.height, twrap);
    const auto at = [&](int ix, int iy) {
        return lv.texels.data() + (std::size_t(iy) * std::size_t(lv.width) + std::size_t(ix)) * 4;
    };
    const std::uint8_t *p00 = at(x.i0, y.i0), *p10 = at(x.i1, y.i0);
    const std::uint8_t *p01 = at(x.i0, y.i1), *p11 = at(x.i1, y.i1);
    float out[4];
    for (int c = 0; c < 4; ++c) {
        const float top = p00[c] + (p10[c] - p00[c]) * x.f;
        const float bottom = p01[c] + (p11[c] - p01[c]) * x.f;
        out[c] = (top + (bottom - top) * y.f) * (1.0f / 255.0f);
    }
    return {out[0], out[1], out[2], out[3]};
}

Rgba Pyramid::sample(const LevelBlend &blend, float s, float t, Wrap swrap, Wrap twrap) const
{
    Rgba c = sample(blend.level, s, t, swrap, twrap);
    if (blend.next_weight > 0) {
        const Rgba d = sample(blend.level + 1, s, t, swrap, twrap);
        const float w = blend.next_weight;
        c = {c.r + (d.r - c.r) * w, c.g + (d.g - c.g) * w, c.b + (d.b - c.b) * w, c.a + (d.a - c.a) * w};
    }
    return c;
}

} // namespace mipmap
