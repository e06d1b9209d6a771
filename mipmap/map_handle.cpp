// Lookups of one map object: colour, bump and direction, under the object's mode.
#include "mipmap/map_handle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mipmap {

namespace {

// Answers the lookups of one map object: a packed mode word selects wraps and channel, and the
// shared pyramid supplies the filtered texels. MapLookup and MapBump each unpack the mode once,
// return zero for non-finite or black-wrapped coordinates, and only then sample. The constructor
// sets pyramid and depth blend; MapSetMode changes only the mode word. MapDirection uses none of
// this state.
Wrap sampling_wrap(short code) { return code == MapClamp || code == MapBlack ? Wrap::clamp : Wrap::periodic; }

// Exactly 0 and 1 count as inside. NaN would pass as inside too, so callers test isfinite first.
bool outside(float x, short wrap) { return wrap == MapBlack && (x < 0 || x > 1); }

float channel_value(const Rgba &c, short channel)
{
    switch (channel) {
    case MapColor: return (c.r + c.g + c.b) / 3;
    case MapRed: return c.r;
    case MapGreen: return c.g;
    case MapBlue: return c.b;
    default: return std::max({c.r, c.g, c.b});
    }
}

point cross(const point &a, const point &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const point &a, const point &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool finite(const point &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

// The blend is computed from the member, since the parameter is empty once moved from; pyramid_
// must therefore be declared before blend_.
MapHandle::MapHandle(std::shared_ptr<const Pyramid> pyramid, float depth)
    : pyramid_(std::move(pyramid)), blend_(pyramid_->blend_for_depth(depth))
{
}

int MapHandle::MapWidth() const { return pyramid_->level(0).width; }
int MapHandle::MapHeight() const { return pyramid_->level(0).height; }
int MapHandle::MapLevels() const { return pyramid_->levels(); }

void MapHandle::MapSetMode(short channel, short swrap, short twrap)
{
    if (channel < MapColor || channel > MapLargest)
        channel = MapLargest;
    const auto wrap = [](short w) { return w == MapClamp || w == MapBlack ? w : short(MapPeriodic); };
    // One word holds all three codes, so a concurrent lookup never mixes two modes. MapRed,
    // MapClamp, MapBlack pack to 0x200010001.
    const std::uint64_t word = std::uint64_t(std::uint16_t(channel)) | std::uint64_t(std::uint16_t(wrap(swrap))) << 16 |
                               std::uint64_t(std::uint16_t(wrap(twrap))) << 32;
    mode_.store(word, std::memory_order_relaxed);
}

MapHandle::Mode MapHandle::mode() const
{
    const std::uint64_t word = mode_.load(std::memory_order_relaxed);
    return {short(word & 0xffff), short(word >> 16 & 0xffff), short(word >> 32 & 0xffff)};
}

color MapHandle::MapLookup(float s, float t, const color *base) const
{
    const Mode m = mode();
    if (!std::isfinite(s) || !std::isfinite(t) || outside(s, m.swrap) || outside(t, m.twrap))
        return {};
    const Rgba c = pyramid_->sample(blend_, s, t, sampling_wrap(m.swrap), sampling_wrap(m.twrap));
    if (m.channel != MapColor) {
        const float v = channel_value(c, m.channel);
        return {v, v, v};
    }
    const color under = base ? *base : color{};
    // The sample's colour is added unscaled, so it must already be weighted by opacity: red 0.25
    // at alpha 0.5 over base 0.5 gives 0.5.
    const float through = 1 - c.a;
    return {c.r + through * under.r, c.g + through * under.g, c.b + through * under.b};
}

point MapHandle::MapBump(float s, float t, const point *N, const point *dPdu, const point *dPdv) const
{
    const Mode m = mode();
    if (!dPdu || !dPdv || !std::isfinite(s) || !std::isfinite(t) || outside(s, m.swrap) || outside(t, m.twrap))
        return {};

    // height gradient along s and t: central differences over one texel of each level read
    const Wrap ws = sampling_wrap(m.swrap), wt = sampling_wrap(m.twrap);
    // Dividing by 2 * ds gives the slope per unit of s, not per texel: at width 4, heights 0.75
    // and 0.25 give 0.5 / 0.5 = 1. Under black wrap, neighbours beyond the edge read clamped, so
    // the border makes no false step.
    const auto gradient = [&](int k, float &hs, float &ht) {
        const Level &lv = pyramid_->level(k);
        const float ds = 1.0f / float(lv.width), dt = 1.0f / float(lv.height);
        const auto h = [&](float ss, float tt) {
            return channel_value(pyramid_->sample(k, ss, tt, ws, wt), m.channel);
        };
        hs = (h(s + ds, t) - h(s - ds, t)) / (2 * ds);
        ht = (h(s, t + dt) - h(s, t - dt)) / (2 * dt);
    };
    float hs, ht;
    gradient(blend_.level, hs, ht);
    if (blend_.next_weight > 0) {
        float hs1, ht1;
        gradient(blend_.level + 1, hs1, ht1);
        hs += (hs1 - hs) * blend_.next_weight;
        ht += (ht1 - ht) * blend_.next_weight;
    }
    if (hs == 0 && ht == 0)
        return {};

    // minus the surface gradient: the tangents dual to dPdu and dPdv in the plane normal to N
    const point &a = *dPdu, &b = *dPdv;
    const point ab = cross(a, b);
    point n = N ? *N : ab;
    const float n_len = std::sqrt(dot(n, n));
    // The negated comparison also rejects a NaN length.
    if (!finite(a) || !finite(b) || !finite(n) || !(n_len > 0))
        return {};
    n /= n_len;
    // Signed: flipping N flips both den and the cross products below, leaving ps and pt unchanged.
    const float den = dot(n, ab);
    if (!std::isfinite(den) || std::fabs(den) < 1e-20f)
        return {};
    // For a = (2,0,0), b = (0,1,0), n = (0,0,1), den is 2 and ps is (0.5,0,0), which is a / |a|^2.
    const point ps = cross(b, n) / den;
    const point pt = cross(n, a) / den;
    const point g = -(hs * ps + ht * pt);
    return finite(g) ? g : point{};
}

void MapHandle::MapDirection(const point *D, float *u, float *v) const
{
    float du = 0.5f, dv = 0.5f;
    if (D && finite(*D)) {
        // In double, squares of finite floats neither overflow nor vanish.
        const double x = D->x, y = D->y, z = D->z;
        const double len = std::sqrt(x * x + y * y + z * z);
        if (len > 0 && std::isfinite(len)) {
            // Rounding may push the ratio just past 1, where acos gives NaN.
            dv = float(std::acos(std::clamp(-z / len, -1.0, 1.0)) / std::numbers::pi);
            if (x * x + y * y > 0) {
                const double turn = std::atan2(y, x) / (2 * std::numbers::pi);
                du = float(turn < 0 ? turn + 1 : turn);
                // A tiny negative turn plus 1 can round to 1.0f, the same meridian as 0.
                if (du >= 1)
                    du = 0;
            }
        }
    }
    if (u)
        *u = du;
    if (v)
        *v = dv;
}

} // namespace mipmap
