// One reader of the map library, chosen when the target is built (MAP_READER): each input is
// decoded as a whole map file. A decoded map must be as large as it says and within the limits;
// its pyramid is then built and sampled through the map object the shaders use, in every
// channel and wrap mode.
#include "fuzz_support.h"

#include "mipmap/image.h"
#include "mipmap/map_handle.h"
#include "mipmap/pyramid.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#ifndef MAP_READER
#error "MAP_READER names the reader of mipmap/image.h this target fuzzes"
#endif

namespace {

// Maps beyond this many texels are decoded but not sampled: building their pyramid would take
// most of a second.
constexpr std::int64_t PyramidTexelsMax = std::int64_t{1} << 22;

bool finite(const point &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool unit_colour(const color &c)
{
    const auto unit = [](float v) { return v >= 0 && v <= 1.0001f; };
    return unit(c.r) && unit(c.g) && unit(c.b);
}

void check_pyramid(const mipmap::Image &image)
{
    auto pyramid = std::make_shared<const mipmap::Pyramid>(image);
    const int largest = std::max(image.width, image.height);
    FUZZ_CHECK(pyramid->levels() == static_cast<int>(std::floor(std::log2(largest))) + 1);
    for (int k = 0; k < pyramid->levels(); ++k) {
        const mipmap::Level &level = pyramid->level(k);
        FUZZ_CHECK(level.width >= 1 && level.height >= 1);
        FUZZ_CHECK(level.texels.size() == std::size_t(level.width) * std::size_t(level.height) * 4);
    }
    const mipmap::Level &last = pyramid->level(pyramid->levels() - 1);
    FUZZ_CHECK(last.width == 1 && last.height == 1);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    constexpr float coordinates[][2] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {0.999f, 0.001f}, {-0.25f, 1.75f}, {-3e9f, 7e8f}};
    const point N{0, 0, 1}, dPdu{1, 0, 0}, dPdv{0, 1, 0};
    const color base{0.25f, 0.5f, 0.75f};
    for (const float depth : {0.0f, 1.5f, 40.0f}) {
        mipmap::MapHandle map(pyramid, depth);
        FUZZ_CHECK(map.MapWidth() == image.width && map.MapHeight() == image.height);
        for (short channel = 0; channel <= 4; ++channel) {
            for (short wrap = 0; wrap <= 2; ++wrap) {
                map.MapSetMode(channel, wrap, static_cast<short>(2 - wrap));
                for (const auto &st : coordinates) {
                    FUZZ_CHECK(unit_colour(map.MapLookup(st[0], st[1], nullptr)));
                    FUZZ_CHECK(unit_colour(map.MapLookup(st[0], st[1], &base)));
                    FUZZ_CHECK(finite(map.MapBump(st[0], st[1], &N, &dPdu, &dPdv)));
                }
                const color none = map.MapLookup(nan, 0.5f, &base);
                FUZZ_CHECK(none.r == 0 && none.g == 0 && none.b == 0);
                FUZZ_CHECK(finite(map.MapBump(0.5f, inf, &N, &dPdu, &dPdv)));
                FUZZ_CHECK(finite(map.MapBump(0.5f, 0.5f, nullptr, &dPdu, &dPdv)));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    mipmap::Image image;
    std::string reason;
    if (!mipmap::MAP_READER(mipmap::Bytes(data, size), image, reason)) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    FUZZ_CHECK(image.width >= 1 && image.width <= mipmap::max_map_side);
    FUZZ_CHECK(image.height >= 1 && image.height <= mipmap::max_map_side);
    const std::int64_t texels = std::int64_t{image.width} * image.height;
    FUZZ_CHECK(texels <= mipmap::max_map_texels);
    FUZZ_CHECK(image.rgba.size() == static_cast<std::size_t>(texels) * 4);
    if (texels <= PyramidTexelsMax)
        check_pyramid(image);
    return 0;
}
