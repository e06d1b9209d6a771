// The memory display: three bytes per pixel into the caller's buffer, never past its capacity.
#include "display_fixture.h"

#include <array>

namespace {

using display_testing::make_display;
using display_testing::open_info;
using display_testing::setup_for;
using display_testing::write_words;
using MemDisplayTest = display_testing::DisplayTest;

// The mode rgbaz gives five words per pixel, so the ten words written below are two pixels. The
// words for a and z (4, 5, 9 and 10) are dropped, and six bytes reach the buffer.
TEST_F(MemDisplayTest, StoresTheFirstThreeChannelsOfEachPixel)
{
    fotrel::DisplaySetup setup = setup_for("rgbaz");
    auto driver = make_display("mem", setup);
    EXPECT_EQ(setup.xres, 640);
    EXPECT_EQ(setup.yres, 480);
    EXPECT_TRUE(driver->takes_buffer());
    EXPECT_FALSE(driver->has_line());

    std::array<unsigned char, 8> buffer;
    // The filler 0xEE would show a write past the sixth byte. Of the word 0x101 just the low byte,
    // 1, is stored.
    buffer.fill(0xEE);
    driver->open(open_info(buffer.data(), 2, 1));
    write_words(*driver, {0x101, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The result is the count of bytes stored so far: 2 pixels x 3 = 6.
    EXPECT_EQ(driver->seek(1234, 0), 6); // the position does not move, it only goes on
    EXPECT_EQ(driver->seek(0, 2), -1);
    EXPECT_EQ(buffer, (std::array<unsigned char, 8>{1, 2, 3, 6, 7, 8, 0xEE, 0xEE}));

    // finish goes back to the start; read widens the bytes.
    driver->finish();
    std::uint16_t words[4];
    driver->read(words, 4);
    EXPECT_EQ(std::vector<std::uint16_t>(words, words + 4), (std::vector<std::uint16_t>{1, 2, 3, 6}));
}

TEST_F(MemDisplayTest, NeverWritesOrReadsPastTheCapacity)
{
    // Seven is deliberately no multiple of three: the third pixel is cut after its first channel.
    const int size = 7;
    fotrel::DisplaySetup setup = setup_for("rgb");
    auto driver = make_display("mem", setup, {{"size", &size}});
    std::array<unsigned char, 10> buffer{};
    driver->open(open_info(buffer.data(), 3, 1));
    write_words(*driver, std::vector<std::uint16_t>(9, 0x55));
    // The buffer is already full here, so none of the 0x66 words may show up and the position
    // stays at 7.
    write_words(*driver, std::vector<std::uint16_t>(9, 0x66));
    EXPECT_EQ(driver->seek(0, 0), 7);
    EXPECT_EQ(buffer, (std::array<unsigned char, 10>{0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}));

    driver->finish();
    std::uint16_t words[9];
    driver->read(words, 9);
    EXPECT_EQ(words[6], 0x55);
    EXPECT_EQ(words[7], 0); // past the capacity
}

TEST_F(MemDisplayTest, WithoutASizeTheBufferHoldsTheWholeDisplay)
{
    fotrel::DisplaySetup setup = setup_for("rgb");
    auto driver = make_display("mem", setup);
    // The capacity comes from the display's resolution: 3 x 640 x 480 = 921600 bytes. The loop
    // writes 481 lines, one more than fits, and the 16 spare bytes catch an overrun.
    const std::size_t capacity = 3 * 640 * 480;
    std::vector<unsigned char> buffer(capacity + 16, 0);
    driver->open(open_info(buffer.data(), 640, 480));
    const std::vector<std::uint16_t> line(3 * 640, 0xAB);
    for (int i = 0; i < 481; ++i)
        write_words(*driver, line);
    EXPECT_EQ(driver->seek(0, 0), static_cast<long>(capacity));
    EXPECT_EQ(buffer[capacity - 1], 0xAB);
    EXPECT_EQ(buffer[capacity], 0);
}

TEST_F(MemDisplayTest, ANullBufferReceivesNothing)
{
    fotrel::DisplaySetup setup = setup_for("rgb");
    auto driver = make_display("mem", setup);
    driver->open(open_info(nullptr, 1, 1));
    write_words(*driver, {1, 2, 3});
    // The nines prove that read fills the words with 0 instead of leaving them untouched.
    std::uint16_t words[3] = {9, 9, 9};
    driver->read(words, 3);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(driver->seek(0, 0), 0);
    driver->finish();
}

} // namespace
