// The tile grid, the tile record and the names of tiles' files.
#include "cli/tile_grid.h"
#include "cli/tile_record.h"
#include "cli/tile_render.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TileGrid, TilesCoverTheImageOnceAndAreCloseToSquare)
{
    // The counts are in pixel positions, and the steps turn them into pixels. In the row with a 6
    // by 1 step, 50 columns are 300 pixels wide, as wide as the 300 lines are high. A count of 7
    // over 5 columns has to go down, since 7 across would leave empty tiles.
    const struct {
        int count, columns, lines, step_x, step_y;
        int across, down; // the grid expected
    } cases[] = {
        {1, 10, 10, 1, 1, 1, 1},   {4, 640, 480, 1, 1, 2, 2}, {16, 480, 360, 4, 4, 4, 4},
        {3, 300, 100, 1, 1, 3, 1}, {3, 100, 300, 1, 1, 1, 3}, {6, 200, 150, 1, 1, 3, 2},
        {7, 5, 100, 1, 1, 1, 7},   {12, 50, 300, 6, 1, 3, 4}, // wide pixel blocks: fewer columns
        {4, 3, 3, 1, 1, 2, 2},     {9, 3, 3, 1, 1, 3, 3},     {65536, 256, 256, 1, 1, 256, 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " tiles of " << c.columns << "x" << c.lines << " positions");
        int across = 0, down = 0;
        ASSERT_TRUE(cli::choose_tile_grid(c.count, c.columns, c.lines, c.step_x, c.step_y, across, down));
        EXPECT_EQ(across, c.across);
        EXPECT_EQ(down, c.down);
        // One counter for each position, stored line by line.
        std::vector<int> covered(static_cast<std::size_t>(c.columns) * c.lines, 0);
        for (int i = 0; i < c.count; ++i) {
            const cli::TileCells t = cli::tile_cells(i, across, down, c.columns, c.lines);
            // An empty tile would add nothing to the counters, so the coverage check below could
            // not notice it.
            ASSERT_LT(t.column0, t.column1);
            ASSERT_LT(t.line0, t.line1);
            for (int y = t.line0; y < t.line1; ++y)
                for (int x = t.column0; x < t.column1; ++x)
                    ++covered[static_cast<std::size_t>(y) * c.columns + x];
        }
        // 0 is a gap and 2 an overlap. ASSERT ends the test at the first one instead of reporting
        // up to 307200 positions.
        for (int n : covered)
            ASSERT_EQ(n, 1);
    }
    int across = 0, down = 0;
    EXPECT_FALSE(cli::choose_tile_grid(7, 4, 3, 1, 1, across, down)); // 7 fits neither side
    // Two tiles cannot share a single position without one being empty.
    EXPECT_FALSE(cli::choose_tile_grid(2, 1, 1, 1, 1, across, down));
}

TEST(TileGrid, ReadsTheTileChoice)
{
    // The index counts from 0 and stays below the count, which may be 65536 at most. The zeros in
    // refused rows are fillers that the loop doesn't compare.
    const struct {
        const char *text;
        bool ok;
        int index, count;
    } cases[] = {
        {"0/1", true, 0, 1},   {"15/16", true, 15, 16}, {"0/65536", true, 0, 65536}, {"16/16", false, 0, 0},
        {"0/0", false, 0, 0},  {"1", false, 0, 0},      {"/4", false, 0, 0},         {"1/", false, 0, 0},
        {"+1/4", false, 0, 0}, {"1/4x", false, 0, 0},   {"0/65537", false, 0, 0},    {"1/2/3", false, 0, 0},
    };
    for (const auto &c : cases) {
        cli::TileChoice tile;
        EXPECT_EQ(cli::parse_tile_choice(c.text, tile), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(tile.index, c.index) << c.text;
            EXPECT_EQ(tile.count, c.count) << c.text;
        }
    }
}

TEST(TileRecord, ReadsWhatItWritesAndRefusesDamage)
{
    cli::TileRecord record;
    record.index = 3;
    record.count = 16;
    record.x = 160;
    record.y = 120;
    record.width = 160;
    record.height = 120;
    record.image_width = 640;
    record.image_height = 480;
    // The space checks that the reader takes the whole rest of the line as the name.
    record.scene = "my scenes/glass one.ray";
    cli::SceneFingerprint fingerprint(0);
    fingerprint.add("Begin", 5);
    record.fingerprint = fingerprint.text();
    const std::string text = cli::format_tile_record(record);
    cli::TileRecord read;
    ASSERT_TRUE(cli::parse_tile_record(text, read)) << text;
    // Comparing the texts covers every field that gets written, without listing them here.
    EXPECT_EQ(cli::format_tile_record(read), text);
    EXPECT_EQ(read.scene, record.scene);

    // The mode is part of what tells a scene.
    cli::SceneFingerprint clear(2);
    // The same bytes as above, so only the constructor's argument can make the fingerprints
    // differ.
    clear.add("Begin", 5);
    EXPECT_NE(clear.text(), record.fingerprint);

    // Most entries splice one bad line into the good text, so they depend on its labels and line
    // order. With x at 600, the width of 160 ends at 760, past 640. If a label searched for as a
    // starting point were renamed, substr would throw on npos.
    const std::string damaged[] = {
        "",
        text.substr(0, text.size() / 2),
        "tile 16 of 16" + text.substr(text.find('\n')),              // no such tile
        "tile 3 of 16\nat 600 0" + text.substr(text.find("\nsize")), // beyond the image's edge
        "tile 3 of 16\nat -1 0" + text.substr(text.find("\nsize")),  // before it
        text.substr(0, text.find("size")) + "size 0 120" + text.substr(text.find("\nimage")),
        text.substr(0, text.find("fingerprint")) + "fingerprint xyz\nscene a.ray\n",
        text.substr(0, text.find("scene")), // no scene
    };
    for (const std::string &bad : damaged)
        EXPECT_FALSE(cli::parse_tile_record(bad, read)) << bad;
}

TEST(TileRecord, ATilesFileGetsItsOwnName)
{
    const cli::TileChoice tile{3, 16};
    // The tile goes before the last extension. A dot in a directory name or at the start of the
    // file name does not begin one.
    EXPECT_EQ(cli::tile_file_name("frame.rgb", tile), "frame.tile3of16.rgb");
    EXPECT_EQ(cli::tile_file_name("out/v1.2/frame", tile), "out/v1.2/frame.tile3of16");
    EXPECT_EQ(cli::tile_file_name(".pic", tile), ".pic.tile3of16");
    EXPECT_EQ(cli::tile_file_name("a/b.c.pic", tile), "a/b.c.tile3of16.pic");
}

} // namespace
