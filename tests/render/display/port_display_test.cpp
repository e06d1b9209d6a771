// The frame-buffer displays: what their port writes leave in the simulated boards, and the
// line rasteriser they draw with.
#include "display_fixture.h"
#include "platform/ports.h"
#include "render/display/line_raster.h"

#include <set>
#include <utility>

namespace {

using display_testing::make_display;
using display_testing::open_info;
using display_testing::setup_for;
using display_testing::write_words;
using Pixel = std::array<std::uint8_t, 3>;

// Boards are attached through platform calls and not owned by the fixture, so they are detached
// after each test. A board left behind would still answer on its ports in the next test.
class PortDisplayTest : public display_testing::DisplayTest {
protected:
    void TearDown() override
    {
        platform::detach_all_boards();
        DisplayTest::TearDown();
    }
};

TEST_F(PortDisplayTest, FrameBufferTakesChannelValuesAtTheAddressedPixel)
{
    // With no "IO" parameter the driver talks to base port 0xD0, so the board must be attached
    // there.
    platform::FrameBufferBoard &board = platform::attach_frame_buffer_board(0xD0);
    fotrel::DisplaySetup setup = setup_for("rgb");
    auto driver = make_display("framebuffer", setup);
    EXPECT_EQ(setup.xres, 640);
    EXPECT_EQ(setup.yres, 480);

    driver->open(open_info(nullptr, 640, 480));
    // open leaves 0xC4 in the control register and finish puts back 4, as checked at the end.
    EXPECT_EQ(board.control(), 0xC4u);
    EXPECT_EQ(board.aux(0), 0u);
    EXPECT_EQ(board.aux(1), 0u);

    // The position counts pixels row by row: 2 x 640 + 638 = 1918 is column 638 of row 2. On
    // success seek returns 0 here, not the position, and an origin other than 0 gives -1.
    EXPECT_EQ(driver->seek(2 * 640 + 638, 0), 0);
    EXPECT_EQ(board.x(), 638);
    EXPECT_EQ(board.y(), 2);
    // Three pixels: the data port walks on along the row and wraps to the next one.
    write_words(*driver, {0x101, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(board.frame().pixel(638, 2), (Pixel{1, 2, 3}));
    EXPECT_EQ(board.frame().pixel(639, 2), (Pixel{4, 5, 6}));
    EXPECT_EQ(board.frame().pixel(0, 3), (Pixel{7, 8, 9}));
    EXPECT_EQ(board.frame().lit_pixels(), 3);

    std::uint16_t words[6];
    // The three pixels written moved the address on to column 1 of row 3, so reading them back
    // needs a new seek.
    driver->seek(2 * 640 + 638, 0);
    driver->read(words, 6);
    EXPECT_EQ(std::vector<std::uint16_t>(words, words + 6), (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(driver->seek(0, 1), -1);

    driver->finish();
    EXPECT_EQ(board.control(), 4u);
}

TEST_F(PortDisplayTest, BoardNumberSelectsTheBasePort)
{
    // Two boards are attached so that a write to the wrong one is seen. Number 2 selects the base
    // port 0x20D0, and the board at 0xD0 must keep its control register at 0 and stay dark.
    platform::FrameBufferBoard &first = platform::attach_frame_buffer_board(0xD0);
    platform::FrameBufferBoard &second = platform::attach_frame_buffer_board(0x20D0);
    const short board = 2;
    fotrel::DisplaySetup setup = setup_for("rgb");
    auto driver = make_display("kelvane", setup, {{"IO", &board}});
    driver->open(open_info(nullptr, 640, 480));
    driver->seek(5, 0);
    write_words(*driver, {9, 9, 9});
    EXPECT_EQ(second.control(), 0xC4u);
    EXPECT_EQ(second.frame().pixel(5, 0), (Pixel{9, 9, 9}));
    EXPECT_EQ(first.control(), 0u);
    EXPECT_EQ(first.frame().lit_pixels(), 0);
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(PortDisplayTest, BoardNumberWithoutAValueIsReported)
{
    fotrel::DisplaySetup setup = setup_for("rgb");
    // The null value is reported through the recorder, yet a driver is still made, so a bad
    // parameter does not cost the caller the display.
    auto driver = make_display("framebuffer", setup, {{"IO", nullptr}});
    EXPECT_NE(driver, nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"フレームバッファ指定に誤りがある"});
}

TEST_F(PortDisplayTest, FrameBufferDrawsEveryPixelOfALine)
{
    platform::FrameBufferBoard &board = platform::attach_frame_buffer_board(0xD0);
    fotrel::DisplaySetup setup = setup_for("rgb");
    auto driver = make_display("framebuffer", setup);
    // The segment holds x0, y0, x1, y1. From (10, 10) to (14, 12) the longer side is 4 steps,
    // which makes 5 pixels with both ends included. The line is drawn without a preceding open.
    const short segment[4] = {10, 10, 14, 12};
    const float colour[3] = {255, 128, 0};
    driver->line(segment, colour);
    EXPECT_EQ(board.frame().lit_pixels(), 5);
    EXPECT_EQ(board.frame().pixel(10, 10), (Pixel{255, 128, 0}));
    EXPECT_EQ(board.frame().pixel(14, 12), (Pixel{255, 128, 0}));
}

TEST_F(PortDisplayTest, SuperframeIsSetUpAndTakesPixelsByAddress)
{
    platform::SuperframeBoard &board = platform::attach_superframe_board();
    fotrel::DisplaySetup setup = setup_for("rgb");
    auto driver = make_display("superframe", setup);
    EXPECT_EQ(setup.xres, 640);
    EXPECT_EQ(setup.yres, 400);
    // Pairs of register and value in the order they are written. The log is compared before open,
    // so making the driver is what programs these registers; changing the order or adding a write
    // fails the test.
    const std::vector<std::pair<int, int>> registers = {
        {0x00, 0x6b}, {0x01, 0x50}, {0x02, 0x5b}, {0x03, 0x0e}, {0x04, 0x1a}, {0x05, 0x02}, {0x06, 0x19}, {0x07, 0x19},
        {0x08, 0x80}, {0x09, 0x0f}, {0x0c, 0xff}, {0x0d, 0xff}, {0x1b, 0x01}, {0x1e, 0x8c}, {0x1f, 0x00}};
    EXPECT_EQ(board.register_log(), registers);

    driver->open(open_info(nullptr, 640, 400));
    // Opening sets the display switch to 0x0e and the mode to 9; finish sets them to 0x0f and 8.
    EXPECT_EQ(board.display_switch(), 0x0eu);
    EXPECT_EQ(board.mode(), 9u);

    EXPECT_EQ(driver->seek(3 * 640 + 10, 0), 0);
    EXPECT_EQ(board.y(), 3);
    // Here too the low byte counts: 0x1ff is stored as 0xff.
    write_words(*driver, {0x1ff, 2, 3, 4, 5, 6});
    EXPECT_EQ(board.frame().pixel(10, 3), (Pixel{0xff, 2, 3}));
    EXPECT_EQ(board.frame().pixel(11, 3), (Pixel{4, 5, 6}));
    EXPECT_EQ(board.frame().lit_pixels(), 2);

    std::uint16_t words[6];
    driver->seek(3 * 640 + 10, 0);
    driver->read(words, 6);
    EXPECT_EQ(std::vector<std::uint16_t>(words, words + 6), (std::vector<std::uint16_t>{0xff, 2, 3, 4, 5, 6}));

    // The line climbs from the bottom row through (0, 399), (1, 398), (2, 397) and (3, 396). These
    // four pixels join the two written above, which gives six lit pixels.
    const short segment[4] = {0, 399, 3, 396};
    const float colour[3] = {1, 2, 3};
    driver->line(segment, colour);
    EXPECT_EQ(board.frame().lit_pixels(), 6);
    EXPECT_EQ(board.frame().pixel(2, 397), (Pixel{1, 2, 3}));

    driver->finish();
    EXPECT_EQ(board.display_switch(), 0x0fu);
    EXPECT_EQ(board.mode(), 8u);
}

// No board is attached, so the writes have no effect and a read from the data port gives 0xFF.
TEST_F(PortDisplayTest, WithoutABoardPortsReadAsEmpty)
{
    fotrel::DisplaySetup setup = setup_for("rgb");
    auto driver = make_display("framebuffer", setup);
    driver->open(open_info(nullptr, 640, 480));
    write_words(*driver, {1, 2, 3});
    std::uint16_t word = 0;
    driver->read(&word, 1);
    EXPECT_EQ(word, 0xFF);
}

// The rasteriser hands each pixel to a callback, which collects them in drawing order. The checks
// then cover the count, both ends, repeats, gaps and the distance from the true line.
TEST(LineRaster, VisitsEveryPixelOfTheSegmentOnce)
{
    const struct {
        // The cases cover a single point, level and upright lines, a diagonal, steep and flat
        // slopes, a reversed segment and negative coordinates.
        int x0, y0, x1, y1;
    } cases[] = {
        {3, 3, 3, 3}, {0, 0, 9, 0}, {0, 0, 0, -7},  {0, 0, 5, 5},       {0, 0, 2, 9},
        {0, 0, 9, 2}, {9, 2, 0, 0}, {-4, 6, 5, -3}, {-300, 1, 300, -2},
    };
    for (const auto &c : cases) {
        std::vector<std::pair<int, int>> visited;
        fotrel::rasterise_line(c.x0, c.y0, c.x1, c.y1, [&](int x, int y) { visited.emplace_back(x, y); });
        const std::string label = std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " + std::to_string(c.x1) +
                                  "," + std::to_string(c.y1);
        // One pixel per step along the longer axis, plus the starting one: (0, 0) to (9, 2) takes
        // 9 steps and 10 pixels.
        const int steps = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
        ASSERT_EQ(visited.size(), static_cast<std::size_t>(steps + 1)) << label;
        EXPECT_EQ(visited.front(), std::make_pair(c.x0, c.y0)) << label;
        EXPECT_EQ(visited.back(), std::make_pair(c.x1, c.y1)) << label;
        // A set drops duplicates, so equal sizes mean that no pixel was visited twice.
        EXPECT_EQ(std::set(visited.begin(), visited.end()).size(), visited.size()) << label;
        // Neighbours differ by at most 1 in x and in y, so the line has no gaps.
        for (std::size_t i = 1; i < visited.size(); ++i) {
            EXPECT_LE(std::abs(visited[i].first - visited[i - 1].first), 1) << label;
            EXPECT_LE(std::abs(visited[i].second - visited[i - 1].second), 1) << label;
        }
        // Each pixel lies within half a pixel of the ideal line.
        for (const auto &[x, y] : visited) {
            // Dividing the cross product by the longer side gives the distance along the shorter
            // axis. For (0, 0) to (9, 2), pixel (3, 1) gives 9 x 1 - 2 x 3 = 3, and 3 / 9 is a
            // third of a pixel. The small extra in the limit leaves room for rounding at an exact
            // half.
            const double cross = double(c.x1 - c.x0) * (y - c.y0) - double(c.y1 - c.y0) * (x - c.x0);
            const double length = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
            // A single point has length 0 and would divide by zero.
            if (length > 0) {
                EXPECT_LE(std::abs(cross) / length, 0.5 + 1e-9) << label;
            }
        }
    }
}

} // namespace
