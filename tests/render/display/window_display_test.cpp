// The off-screen image (RiGetDC, RAYRESO), the window display's reduction and dither, and the
// window display that also writes the file.
#include "display_fixture.h"
#include "fotrel/display.h"
#include "fotrel/fotrel.h"
#include "render/core/allocator.h"
#include "render/display/dither.h"
#include "render/display/window_surface.h"

#include <array>
#include <optional>

namespace {

using display_testing::file_bytes;
using display_testing::make_display;
using display_testing::open_info;
using display_testing::setup_for;
using display_testing::write_words;

// Stands in for a real window. It answers size and depth questions from public fields, which a
// test can change midway, and records the rectangles it is asked to repaint instead of drawing
// them.
class FakeWindow : public WindowAdapter {
public:
    PixelSize client_size() const override { return client; }
    PixelSize screen_size() const override { return screen; }
    int colour_depth() const override { return depth; }
    void repaint(const OffscreenImage &, const PixelRect &rect) override { repaints.push_back(rect); }

    // The client area and the screen differ in size, so the result shows which of them was used.
    PixelSize client{300, 200};
    PixelSize screen{800, 600};
    int depth = 24;
    std::vector<PixelRect> repaints;
};

using Rect = std::array<int, 4>; // x, y, width, height

// Turns the rectangles into plain arrays, so that a whole list can be compared with a literal in
// one check.
std::vector<Rect> rects(const std::vector<PixelRect> &shown)
{
    std::vector<Rect> result;
    for (const PixelRect &r : shown)
        result.push_back({r.x, r.y, r.width, r.height});
    return result;
}

// Sets RAYRESO for the test's lifetime (null: unset) and restores it afterwards.
class Rayreso {
public:
    explicit Rayreso(const char *value)
    {
        // The old value is copied into a string, because the pointer from getenv may no longer
        // hold after setenv.
        if (const char *old = std::getenv("RAYRESO"))
            saved_ = old;
        value ? setenv("RAYRESO", value, 1) : unsetenv("RAYRESO");
    }
    // An empty saved_ means the variable was not set before, so it is removed again rather than
    // set to an empty text.
    ~Rayreso() { saved_ ? setenv("RAYRESO", saved_->c_str(), 1) : unsetenv("RAYRESO"); }

private:
    std::optional<std::string> saved_;
};

class WindowDisplayTest : public display_testing::DisplayTest {
protected:
    void TearDown() override
    {
        // The image is kept outside the fixture, so it is released here; otherwise the next test
        // would find it still in place.
        RiGetDC(nullptr);
        DisplayTest::TearDown();
    }

    // An image of the given size from RAYRESO.
    OffscreenImage *image(int width, int height)
    {
        const std::string size = std::to_string(width) + " " + std::to_string(height);
        // The variable is set just while RiGetDC runs. The image keeps its size after the variable
        // is restored.
        Rayreso rayreso(size.c_str());
        return RiGetDC(&window);
    }

    // Makes a window display with the given reduction steps. The setup is local, so the resolution
    // the driver stored in it is copied to xres and yres for the test.
    std::unique_ptr<fotrel::DisplayDriver> window_display(const char *mode, short step_x = 1, short step_y = 1)
    {
        fotrel::DisplaySetup setup = setup_for(mode);
        step[0] = step_x;
        step[1] = step_y;
        auto driver = make_display("window", setup, {{"step", step}});
        xres = setup.xres;
        yres = setup.yres;
        return driver;
    }

    FakeWindow window;
    short step[2] = {1, 1};
    short xres = 0, yres = 0;
};

// Without the variable the screen size is used. Text that does not start with two numbers parted
// by white space gives the client size: "640,480" fails on its comma, while " 320\t240 more" is
// accepted. Two readable numbers must each lie between 1 and 16384, or there is no image at all.
TEST(OffscreenSize, FollowsRayreso)
{
    FakeWindow window; // client 300 x 200, screen 800 x 600
    const struct {
        const char *rayreso;
        int width, height; // 0: no image
    } cases[] = {
        {nullptr, 800, 600}, {"1024 768", 1024, 768}, {" 320\t240 more", 320, 240}, {"", 300, 200},
        {"abc", 300, 200},   {"640", 300, 200},       {"640,480", 300, 200},        {"16384 1", 16384, 1},
        {"0 480", 0, 0},     {"-5 480", 0, 0},        {"640 16385", 0, 0},          {"99999999999 5", 0, 0},
    };
    for (const auto &c : cases) {
        const std::optional<PixelSize> size = fotrel::offscreen_size(c.rayreso, window);
        const char *label = c.rayreso ? c.rayreso : "(unset)";
        // Width 0 marks a case in which no size may come back, so there is nothing further to
        // compare.
        if (c.width == 0) {
            EXPECT_FALSE(size) << label;
            continue;
        }
        ASSERT_TRUE(size) << label;
        EXPECT_EQ(size->width, c.width) << label;
        EXPECT_EQ(size->height, c.height) << label;
    }
    window.client = {0, 0}; // a minimised window
    // The client size used as a fallback has to pass the limits too, and 0 x 0 does not.
    EXPECT_FALSE(fotrel::offscreen_size("", window));
    const std::optional<PixelSize> headless = fotrel::offscreen_size(nullptr, HeadlessWindow());
    ASSERT_TRUE(headless);
    EXPECT_EQ(headless->width, 640);
    EXPECT_EQ(headless->height, 480);
}

// Follows the image through its life: the first RiGetDC makes it, black and without a repaint, a
// second call returns the same image and repaints all of it, and a null window releases it.
TEST_F(WindowDisplayTest, GetDCMakesRepaintsAndReleasesTheImage)
{
    Rayreso rayreso("12 8");
    OffscreenImage *image = RiGetDC(&window);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 12);
    EXPECT_EQ(image->height(), 8);
    EXPECT_EQ(image->pixel(11, 7), 0u);
    EXPECT_EQ(RiGetMem(), image);
    EXPECT_TRUE(window.repaints.empty());

    EXPECT_EQ(RiGetDC(&window), image);
    EXPECT_EQ(rects(window.repaints), (std::vector<Rect>{{0, 0, 12, 8}}));

    // Allocates a block that is never freed here, so the zero byte count below shows that
    // releasing the image empties the allocator too.
    ASSERT_NE(fotrel::ri_alloc(64), nullptr);
    EXPECT_EQ(RiGetDC(nullptr), nullptr);
    EXPECT_EQ(RiGetMem(), nullptr);
    EXPECT_EQ(fotrel::render_context().blocks.bytes_in_use(), 0u);
}

// Releasing the image releases the whole scene: a render built afterwards finds nothing of the
// old one (the sanitizers catch a record used after it was freed).
TEST_F(WindowDisplayTest, ARenderAfterTheReleaseStartsClean)
{
    Rayreso rayreso("16 12");
    // The second round is the real check, since it builds its scene on whatever the first release
    // left behind.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(RiGetDC(&window), nullptr);
        RiBegin("x");
        RiFormat(16, 12, 1);
        RiPixelStep(1, 1);
        RiDisplay("w", "window", "rgb", RI_NULL);
        RiBackColor({0, 0, 1});
        RiWorldBegin();
        const point centre{0, 0, 5};
        SceneNode *ball = RiPrimitive("sphere", "Sc", &centre, RI_NULL);
        RiPrimitiveBegin(ball);
        RiPrimitiveEnd();
        RiWorldEnd();
        int steps = 0;
        // RiRayExec returns 0 while there is work left. The step limit ends the loop if a render
        // never finishes.
        while (RiRayExec(1) == 0 && ++steps < 100000) {
        }
        EXPECT_EQ(RiStatus(), 0);
        // The sphere does not cover the corner, so the back colour {0, 0, 1} shows there as
        // 0x0000ff.
        EXPECT_EQ(RiGetMem()->pixel(0, 0), 0x0000ffu);
        RiGetDC(nullptr);
        EXPECT_EQ(fotrel::render_context().blocks.bytes_in_use(), 0u);
    }
}

TEST_F(WindowDisplayTest, GetDCFailsForAnAbsurdSize)
{
    // Both numbers can be read but lie below 1, so there is no fallback: no image is made and
    // RiGetMem stays null.
    Rayreso rayreso("0 0");
    EXPECT_EQ(RiGetDC(&window), nullptr);
    EXPECT_EQ(RiGetMem(), nullptr);
}

TEST_F(WindowDisplayTest, ResolutionIsTheImageSize)
{
    // The image must exist before the driver is made, because that is when the resolution is taken
    // from it.
    ASSERT_NE(image(20, 10), nullptr);
    auto driver = window_display("rgb");
    EXPECT_EQ(xres, 20);
    EXPECT_EQ(yres, 10);
}

TEST_F(WindowDisplayTest, WritesLinesWhereTheRenderStarts)
{
    OffscreenImage *bitmap = image(8, 6);
    auto driver = window_display("rgba");
    driver->open(open_info(nullptr, 2, 2));
    EXPECT_EQ(rects(window.repaints), (std::vector<Rect>{{0, 0, 8, 6}}));
    // Drops the full repaint made by open, leaving just the rectangles of the two lines.
    window.repaints.clear();

    // The image is 8 pixels wide, so 2 x 8 + 3 = 19 is column 3 of row 2. That column is where
    // both lines begin.
    EXPECT_EQ(driver->seek(2 * 8 + 3, 0), 0);
    // In mode rgba each pixel has four words, and the fourth is not drawn: 10, 20, 30 becomes
    // 0x0a141e.
    write_words(*driver, {10, 20, 30, 255, 40, 50, 0x160, 255});
    driver->seek(3 * 8 + 3, 0);
    write_words(*driver, {1, 2, 3, 0, 4, 5, 6, 0});
    EXPECT_EQ(bitmap->pixel(3, 2), 0x0a141eu);
    EXPECT_EQ(bitmap->pixel(4, 2), 0x283260u); // the low byte of each word
    EXPECT_EQ(bitmap->pixel(4, 3), 0x040506u);
    EXPECT_EQ(bitmap->pixel(2, 2), 0u);
    EXPECT_EQ(rects(window.repaints), (std::vector<Rect>{{3, 2, 2, 1}, {3, 3, 2, 1}}));

    std::uint16_t words[6];
    driver->seek(2 * 8 + 3, 0);
    // Reading gives three words per pixel whatever the mode, so the alpha values are missing from
    // the result.
    driver->read(words, 6);
    EXPECT_EQ(std::vector<std::uint16_t>(words, words + 6), (std::vector<std::uint16_t>{10, 20, 30, 40, 50, 0x60}));
}

TEST_F(WindowDisplayTest, TheWindowStepReducesRowsAndColumns)
{
    OffscreenImage *bitmap = image(8, 6);
    auto driver = window_display("rgb", 2, 2);
    driver->open(open_info(nullptr, 4, 4));
    // Four display lines of four pixels from (2, 1); pixel i of line r has red 16 r + i.
    for (int row = 0; row < 4; ++row) {
        // Render line r is sent to display row 1 + r, starting at column 2.
        driver->seek((1 + row) * 8 + 2, 0);
        std::vector<std::uint16_t> words;
        for (int i = 0; i < 4; ++i)
            words.insert(words.end(), {static_cast<std::uint16_t>(16 * row + i), 0, 0});
        write_words(*driver, words);
    }
    // Rows 0 and 2 are drawn on image rows 1 and 2, every second pixel side by side.
    EXPECT_EQ(bitmap->pixel(2, 1), 0x000000u);
    EXPECT_EQ(bitmap->pixel(3, 1), 0x020000u);
    EXPECT_EQ(bitmap->pixel(2, 2), 0x200000u);
    EXPECT_EQ(bitmap->pixel(3, 2), 0x220000u);
    int lit = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            lit += bitmap->pixel(x, y) != 0;
    // Four pixels are drawn, but the first has red 0 and cannot be told from the black image, so
    // three are counted.
    EXPECT_EQ(lit, 3);
    EXPECT_EQ(window.repaints.size(), 3u); // the open and the two rows drawn

    // Steps below 1 count as 1.
    auto plain = window_display("rgb", 0, -3);
    plain->open(open_info(nullptr, 1, 1));
    plain->seek(5 * 8, 0);
    write_words(*plain, {1, 1, 1, 2, 2, 2});
    // The second pixel stands right beside the first, so no column was left out.
    EXPECT_EQ(bitmap->pixel(1, 5), 0x020202u);
}

TEST(Dither, ThresholdFollowsTheMatrixAndTheShiftRegister)
{
    constexpr unsigned Matrix[16] = {0, 12, 2, 14, 8, 4, 10, 7, 3, 15, 1, 13, 11, 6, 9, 5};
    fotrel::DitherNoise noise;
    // An 8 x 8 area passes over each cell of the 4 x 4 matrix four times, with the noise moving on
    // between visits.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const unsigned threshold = fotrel::dither_threshold(x, y, noise);
            EXPECT_LE(threshold, 255u);
            // The matrix fixes the upper four bits, with x choosing the group of four and y the
            // place in it. The noise can only change the lower four bits.
            EXPECT_EQ(threshold >> 4, Matrix[(x % 4) * 4 + y % 4]) << x << "," << y;
        }

    // From 0 the register fills with ones while bits 29 and 13 are both clear; the first state
    // with bit 13 set (and 29 clear) shifts in a 0.
    fotrel::DitherNoise fresh;
    for (int k = 1; k <= 14; ++k)
        EXPECT_EQ(fresh.next(), (1u << k) - 1) << k;
    // The fourteenth state, 0x3FFF, is the first with bit 13 set, so the next shift brings in a 0:
    // 0x3FFF x 2 = 0x7FFE.
    EXPECT_EQ(fresh.next(), 0x7FFEu);
    // A value above the threshold is kept; one equal to it or below is halved.
    EXPECT_EQ(fotrel::dither_channel(100, 99), 100u);
    EXPECT_EQ(fotrel::dither_channel(100, 100), 50u);
}

TEST_F(WindowDisplayTest, SixteenColourScreensAreDithered)
{
    // A depth of 4 bits is dithered, while 5 bits is already drawn exactly. The depth is set
    // before each driver is made.
    window.depth = 4;
    OffscreenImage *bitmap = image(4, 1);
    auto driver = window_display("rgb");
    driver->open(open_info(nullptr, 2, 1));
    driver->seek(0, 0);
    // Thresholds: pixel 0 below 16, pixel 1 between 128 and 143.
    write_words(*driver, {100, 250, 20, 100, 250, 20});
    EXPECT_EQ(bitmap->pixel(0, 0), 0x64fa14u);
    // Pixel 1 has matrix value 8, so its threshold lies between 128 and 143. Of its channels 100
    // and 20 fall below and are halved to 0x32 and 0x0a, and 250 stays 0xfa.
    EXPECT_EQ(bitmap->pixel(1, 0), 0x32fa0au);

    window.depth = 5;
    auto exact = window_display("rgb");
    exact->open(open_info(nullptr, 2, 1));
    exact->seek(0, 0);
    write_words(*exact, {100, 250, 20, 100, 250, 20});
    EXPECT_EQ(bitmap->pixel(1, 0), 0x64fa14u);
}

TEST_F(WindowDisplayTest, LinesAreDrawnIntoTheImageAndShown)
{
    OffscreenImage *bitmap = image(10, 10);
    auto driver = window_display("rgb");
    const short segment[4] = {7, 2, 1, 5};
    // Each channel is limited to 0 to 255 and loses its fraction: 300 gives 0xff, 128.9 gives 0x80
    // and -4 gives 0.
    const float colour[3] = {300, 128.9f, -4};
    driver->line(segment, colour);
    EXPECT_EQ(bitmap->pixel(7, 2), 0xff8000u);
    EXPECT_EQ(bitmap->pixel(1, 5), 0xff8000u);
    // The repaint covers the box around both ends whichever way the line runs: columns 1 to 7 and
    // rows 2 to 5.
    EXPECT_EQ(rects(window.repaints).back(), (Rect{1, 2, 7, 4}));
    // Segments reaching out of the image are cut at its edges.
    const short outside[4] = {-50, 0, 50, 0};
    driver->line(outside, colour);
    EXPECT_EQ(bitmap->pixel(9, 0), 0xff8000u);
    // The repaint rectangle is cut as well, to the 10 columns the image has.
    EXPECT_EQ(rects(window.repaints).back(), (Rect{0, 0, 10, 1}));
}

// No RiGetDC call comes first, so the resolution falls back to 640. Drawing calls have no effect,
// and read replaces the preset nines with zeros.
TEST_F(WindowDisplayTest, WithoutAnImageNothingIsDrawn)
{
    auto driver = window_display("rgb");
    EXPECT_EQ(xres, 640);
    driver->open(open_info(nullptr, 1, 1));
    driver->seek(0, 0);
    write_words(*driver, {1, 2, 3});
    const short segment[4] = {0, 0, 5, 5};
    const float colour[3] = {1, 1, 1};
    driver->line(segment, colour);
    std::uint16_t words[3] = {9, 9, 9};
    driver->read(words, 3);
    EXPECT_EQ(words[0], 0);
}

TEST_F(WindowDisplayTest, FileWindowWritesBothAndTakesThePositionFromTheFile)
{
    OffscreenImage *bitmap = image(4, 2);
    fotrel::DisplaySetup setup = setup_for("rgb");
    auto driver = make_display("fwindow", setup);
    EXPECT_EQ(setup.xres, 4);
    EXPECT_TRUE(driver->has_line());
    const std::string name = path("both.rgb");
    driver->open(open_info(name.c_str(), 2, 2));
    EXPECT_EQ(driver->seek(0, 0), 0);
    write_words(*driver, {1, 2, 3, 4, 5, 6});
    // The window moves to position 4, the start of row 1 in an image 4 wide. The file carries on
    // where it was, and its byte count, 2 pixels x 3 = 6, is what the caller gets back.
    EXPECT_EQ(driver->seek(4, 0), 6);
    write_words(*driver, {7, 8, 9, 10, 11, 12});
    driver->finish();
    EXPECT_EQ(bitmap->pixel(1, 0), 0x040506u);
    EXPECT_EQ(bitmap->pixel(0, 1), 0x070809u);
    // The two lines follow each other in the file without a gap, although each fills just half of
    // an image row.
    EXPECT_EQ(file_bytes(name), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"));
    EXPECT_NE(file_bytes(path("both.ipr")).find("\xd7\xb2\xdd:2/2(100%)"), std::string::npos);
}

} // namespace
