// The manager: one pyramid per unchanged file, a fresh one for a changed file, map objects with
// their own modes, errors per thread, and lookups and opens from many threads at once.
#include "map_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

namespace maptest {
namespace {

using MapManagerTest = MapFixture;

// Serves to compare identities; the tests do not read through the pointer. The cast is unchecked
// and the map is dereferenced, so callers rule out null first.
const mipmap::Pyramid *pyramid_of(Map *map) { return static_cast<mipmap::MapHandle *>(map)->pyramid().get(); }

TEST_F(MapManagerTest, OpensOfOneFileShareItsPyramidButNotTheirMode)
{
    const std::string name = dir.write("shared.hgt", raw_file(Picture(2, 2, Texel{200, 200, 200}), true));
    Map *first = manager.OpenMap(name.c_str(), 0);
    // Opened with another depth on purpose: depth belongs to the map object and must not lead to a
    // second pyramid.
    Map *second = manager.OpenMap(name.c_str(), 1);
    ASSERT_TRUE(first && second) << error();
    EXPECT_NE(first, second);
    EXPECT_EQ(pyramid_of(first), pyramid_of(second));
    EXPECT_EQ(manager.cached_files(), 1u);

    // Both modes are set before either lookup. If they were shared, the later clamp would also
    // apply to `first`, and 1.5 would read the edge texel instead of black.
    first->MapSetMode(MapColor, MapBlack, MapBlack);
    second->MapSetMode(MapColor, MapClamp, MapClamp);
    EXPECT_EQ(first->MapLookup(1.5f, 0.5f, nullptr), (color{}));
    EXPECT_NE(second->MapLookup(1.5f, 0.5f, nullptr), (color{}));
}

TEST_F(MapManagerTest, AChangedFileIsReadAgainAndOldMapsKeepTheirPicture)
{
    const std::string name = dir.write("changing.hgt", raw_file(Picture(2, 2, Texel{10, 10, 10}), true));
    Map *before = manager.OpenMap(name.c_str(), 0);
    ASSERT_NE(before, nullptr) << error();
    dir.write("changing.hgt", raw_file(Picture(2, 2, Texel{250, 250, 250}), true));
    // the same size: only the modification time tells the versions apart
    const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    // UTIME_OMIT leaves the access time alone. The fixed modification time differs from that of
    // the first write even when both writes fall within one tick of the file system's clock.
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    Map *after = manager.OpenMap(name.c_str(), 0);
    ASSERT_NE(after, nullptr) << error();
    // The old map still uses its pyramid, so the new one cannot have been placed at the same
    // address, and different pointers do mean a second read.
    EXPECT_NE(pyramid_of(before), pyramid_of(after));
    EXPECT_EQ(texel(before, 0, 0), (Texel{10, 10, 10}));
    EXPECT_EQ(texel(after, 0, 0), (Texel{250, 250, 250}));
    // The new version takes the place of the old entry instead of adding one.
    EXPECT_EQ(manager.cached_files(), 1u);
}

TEST_F(MapManagerTest, ProcessManagerOpensMapsAndErrorsStayOnTheirThread)
{
    MapManager *process = GetMapManager();
    ASSERT_EQ(process, GetMapManager());
    const std::string name = dir.write("process.png", png_file(Picture(3, 3, Texel{1, 2, 3})));
    ASSERT_NE(process->OpenMap(name.c_str(), 0), nullptr);

    // This failure must come before the thread starts: the thread then shows that it does not see
    // it, and the last check shows that the thread's own failure did not overwrite it.
    EXPECT_EQ(process->OpenMap((dir.path() + "/main_missing.png").c_str(), 0), nullptr);
    std::string seen_by_other, other_own;
    std::thread other([&] {
        seen_by_other = error();
        GetMapManager()->OpenMap((dir.path() + "/other_missing.png").c_str(), 0);
        other_own = error();
    });
    // The thread writes both strings by reference without a lock, so they may be read only after
    // the join.
    other.join();
    EXPECT_EQ(seen_by_other, "");
    EXPECT_NE(other_own.find("other_missing.png"), std::string::npos) << other_own;
    EXPECT_NE(error().find("main_missing.png"), std::string::npos) << error();
}

TEST_F(MapManagerTest, ManyThreadsLookUpOneMapAndOpenOneFile)
{
    Picture p(64, 64);
    for (std::size_t i = 0; i < p.texels.size(); ++i)
        p.texels[i] = {std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(i / 16)};
    const std::string name = dir.write("busy.png", png_file(p));
    // Depth 0.5 lies between two levels, so each lookup blends both.
    Map *map = manager.OpenMap(name.c_str(), 0.5f);
    ASSERT_NE(map, nullptr) << error();

    // Runs from -0.5 to about 1.84, which takes the lookups across both edges and so through the
    // periodic and the clamped code.
    const auto coordinate = [](int i) { return float(i % 97) / 41.0f - 0.5f; };
    std::vector<color> expected;
    map->MapSetMode(MapColor, MapPeriodic, MapClamp);
    for (int i = 0; i < 2000; ++i)
        expected.push_back(map->MapLookup(coordinate(i), coordinate(i * 3 + 1), nullptr));

    std::atomic<int> wrong{0};
    // Sized before the threads start, so each one writes its own slot without a lock and no slot
    // moves.
    std::vector<const mipmap::Pyramid *> opened(8);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&, k] {
            Map *mine = manager.OpenMap(name.c_str(), 0);
            opened[std::size_t(k)] = mine ? pyramid_of(mine) : nullptr;
            for (int i = 0; i < 2000; ++i) {
                // Sets the mode the map already has while other threads are looking up, which must
                // not disturb their results. The comparison below is exact, since the same inputs
                // should give the same bits as the single-threaded run.
                map->MapSetMode(MapColor, MapPeriodic, MapClamp);
                if (!(map->MapLookup(coordinate(i), coordinate(i * 3 + 1), nullptr) == expected[std::size_t(i)]))
                    ++wrong;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // An open that failed left null in its slot, so it fails here too.
    for (const auto *pyramid : opened)
        EXPECT_EQ(pyramid, pyramid_of(map));
}

} // namespace
} // namespace maptest
