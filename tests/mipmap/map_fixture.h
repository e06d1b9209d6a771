// A fresh map manager and a temporary folder for each test, and helpers to read maps back.
#pragma once

#include "map_files.h"

#include "mipmap/map_manager.h"
#include "mipmap/mipmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace maptest {

class MapFixture : public ::testing::Test {
protected:
    /// Writes the file and opens it at the given depth with the fixture's own manager.
    Map *open(const std::string &name, const Bytes &bytes, float depth = 0)
    {
        return manager.OpenMap(dir.write(name, bytes).c_str(), depth);
    }

    static std::string error()
    {
        char buffer[MapErrorSize];
        return GetMapError(buffer);
    }

    /// The colour at the centre of texel (x, y) of level 0, in 0..255 steps.
    static Texel texel(Map *map, int x, int y)
    {
        map->MapSetMode(MapColor, MapClamp, MapClamp);
        const color c = map->MapLookup((float(x) + 0.5f) / float(map->MapWidth()),
                                       (float(y) + 0.5f) / float(map->MapHeight()), nullptr);
        const auto byte = [](float v) { return std::uint8_t(std::lround(v * 255)); };
        return {byte(c.r), byte(c.g), byte(c.b), 255};
    }

    TempDir dir;
    mipmap::MapManagerImpl manager;
};

inline void expect_near(const color &got, const color &want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

} // namespace maptest
