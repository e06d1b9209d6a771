// The map object the manager hands out: a shared pyramid, the depth it was opened with and
// the mode of its lookups.
#pragma once

#include "mipmap/mipmap.h"
#include "mipmap/pyramid.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace mipmap {

class MapHandle final : public Map {
public:
    MapHandle(std::shared_ptr<const Pyramid> pyramid, float depth);
    ~MapHandle() = default;

    int MapWidth() const override;
    int MapHeight() const override;
    color MapLookup(float s, float t, const color *base) const override;
    point MapBump(float s, float t, const point *N, const point *dPdu, const point *dPdv) const override;
    void MapDirection(const point *D, float *u, float *v) const override;
    int MapLevels() const override;
    void MapSetMode(short channel, short swrap, short twrap) override;

    const std::shared_ptr<const Pyramid> &pyramid() const { return pyramid_; }
    const LevelBlend &blend() const { return blend_; }

private:
    struct Mode {
        short channel;
        short swrap;
        short twrap;
    };
    Mode mode() const;

    std::shared_ptr<const Pyramid> pyramid_;
    LevelBlend blend_;
    // channel, s wrap and t wrap packed in one word, so that a lookup always sees one whole
    // mode while other threads set theirs
    std::atomic<std::uint64_t> mode_{0};
};

} // namespace mipmap
