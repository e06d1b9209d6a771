// Every reader gives back the texels the test wrote, in the right rows and columns.
#include "map_fixture.h"

#include <functional>

namespace maptest {
namespace {

// A 5 x 3 picture (odd width: row padding, nibbles and bits that do not end on a byte) whose
// texel (x, y) is palette[(x + 2y) % k].
Picture pattern(const std::vector<Texel> &palette, std::size_t k)
{
    // The 2y shifts each row against the one above: with six colours the rows start at entries 0,
    // 2 and 4, so rows read in the wrong order show up. The modulo keeps to the first k entries.
    Picture p(5, 3);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) = palette[std::size_t(x + 2 * y) % k];
    return p;
}

// Entries such as (250, 200, 10) and (1, 2, 3) differ in all three components, so swapped channels
// are noticed.
const std::vector<Texel> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 200, 10}, {1, 2, 3}, {255, 255, 255}};
// Equal components, since the grey and height files are compared as one value repeated in red,
// green and blue.
const std::vector<Texel> greys = {{0, 0, 0}, {255, 255, 255}, {17, 17, 17}, {128, 128, 128}};

struct FormatCase {
    const char *label;
    const char *file_name;
    std::vector<Texel> palette;
    std::size_t k; // colours the pattern uses
    // Turns the picture into the bytes of a file. The palette is passed along for the indexed
    // bitmaps; the other writers ignore it.
    std::function<Bytes(const Picture &, const std::vector<Texel> &)> write;

    // GoogleTest finds this by argument-dependent lookup and prints the label instead of a dump of
    // the struct.
    friend void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.label; }
};

using MapFormat = MapFixture;

class FormatTest : public MapFixture, public ::testing::WithParamInterface<FormatCase> {};

// Writes the pattern in the case's format, opens it under the case's file name and compares all 15
// texels. The size is asserted first, so the loop reads only texels that exist.
TEST_P(FormatTest, ReadsEveryTexel)
{
    const FormatCase &c = GetParam();
    const Picture picture = pattern(c.palette, c.k);
    Map *map = open(c.file_name, c.write(picture, c.palette));
    ASSERT_NE(map, nullptr) << error();
    ASSERT_EQ(map->MapWidth(), 5);
    ASSERT_EQ(map->MapHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const Texel got = texel(map, x, y), want = picture.at(x, y);
            EXPECT_EQ(got, want) << "texel " << x << "," << y << ": " << int(got.r) << "," << int(got.g) << ","
                                 << int(got.b);
        }
}

// One bit per pixel can index just two colours. This must stay below colours, because objects in
// one file are initialised in order of definition.
const std::vector<Texel> two = {colours[3], colours[4]};

// The names vary along with the formats: a PNG called .bmp, a bitmap called .dat, an upper-case
// extension, and a height map with .bmp inside its name. The last argument makes the label part of
// the test's name, so labels must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Map, FormatTest,
    ::testing::Values(
        FormatCase{"png_rgb", "a.png", colours, 6, [](auto &p, auto &) { return png_file(p); }},
        FormatCase{"png_rgba", "a.png", colours, 6, [](auto &p, auto &) { return png_file(p, PngKind::rgba); }},
        FormatCase{"png_grey", "a.png", greys, 4, [](auto &p, auto &) { return png_file(p, PngKind::grey); }},
        FormatCase{"png_named_bmp", "png.bmp", colours, 6, [](auto &p, auto &) { return png_file(p); }},
        FormatCase{"bmp1", "a.bmp", two, 2, [](auto &p, auto &pal) { return bmp_file(p, 1, pal); }},
        FormatCase{"bmp4", "a.BMP", colours, 6, [](auto &p, auto &pal) { return bmp_file(p, 4, pal); }},
        FormatCase{"bmp4_full_table", "a.bmp", colours, 6,
                   [](auto &p, auto &pal) { return bmp_file(p, 4, pal, false, true); }},
        FormatCase{"bmp8", "a.bmp", colours, 6, [](auto &p, auto &pal) { return bmp_file(p, 8, pal); }},
        FormatCase{"bmp24", "a.bmp", colours, 6, [](auto &p, auto &) { return bmp_file(p, 24); }},
        FormatCase{"bmp24_top_down", "a.bmp", colours, 6, [](auto &p, auto &) { return bmp_file(p, 24, {}, true); }},
        FormatCase{"bmp_without_bmp_name", "bitmap.dat", colours, 6,
                   [](auto &p, auto &pal) { return bmp_file(p, 8, pal); }},
        FormatCase{"raw_colour", "a.map", colours, 6, [](auto &p, auto &) { return raw_file(p); }},
        FormatCase{"raw_height", "a.bmp.hgt", greys, 4, [](auto &p, auto &) { return raw_file(p, true); }}),
    [](const auto &test) { return std::string(test.param.label); });

TEST_F(MapFormat, JpegColourAndGreyDecodeCloseToTheirPicture)
{
    // 16 x 8: two flat blocks of 8 x 8, so the compression loses little
    Picture p(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            p.at(x, y) = x < 8 ? Texel{200, 40, 40} : Texel{30, 90, 220};
    for (const bool grey : {false, true}) {
        Map *map = open(grey ? "g.jpg" : "c.jpg", jpeg_file(p, grey));
        ASSERT_NE(map, nullptr) << error();
        ASSERT_EQ(map->MapWidth(), 16);
        // Columns 3 and 12 lie well inside the two flat halves, away from the edge at x = 8 where
        // compression would blur the colours.
        for (const auto &[x, want] : {std::pair{3, p.at(3, 3)}, std::pair{12, p.at(12, 3)}}) {
            const Texel got = texel(map, x, 3);
            // The grey file is expected to carry the picture's red component in all three
            // channels: 200 on the left, 30 on the right.
            const Texel expect = grey ? Texel{want.r, want.r, want.r} : want;
            EXPECT_NEAR(got.r, expect.r, 6);
            EXPECT_NEAR(got.g, expect.g, 6);
            EXPECT_NEAR(got.b, expect.b, 6);
        }
    }
}

TEST_F(MapFormat, BmpIndexBeyondColoursUsedReadsBlack)
{
    Picture p(2, 1);
    p.at(0, 0) = colours[0];
    p.at(1, 0) = colours[1];
    Bytes bmp = bmp_file(p, 8, {colours[0], colours[1]});
    // Offset 46 is the colours-used field: 14 bytes of file header plus 32 into the info header.
    // The pixel data is untouched, so the second pixel still holds index 1, now past the end of
    // the table, and must read as black.
    put_u32(bmp, 46, 1); // only the first colour is in the table now
    Map *map = open("short_table.bmp", bmp);
    ASSERT_NE(map, nullptr) << error();
    EXPECT_EQ(texel(map, 0, 0), colours[0]);
    EXPECT_EQ(texel(map, 1, 0), (Texel{0, 0, 0}));
}

TEST_F(MapFormat, RawMapThatStartsLikeABmpIsStillARawMap)
{
    // width 19778 is "BM" in its first two bytes
    Picture p(19778, 1, Texel{90, 90, 90});
    p.at(0, 0) = {200, 200, 200};
    Map *map = open("wide.hgt", raw_file(p, true));
    ASSERT_NE(map, nullptr) << error();
    EXPECT_EQ(map->MapWidth(), 19778);
    EXPECT_EQ(texel(map, 0, 0), (Texel{200, 200, 200}));
    EXPECT_EQ(texel(map, 1, 0), (Texel{90, 90, 90}));
}

} // namespace
} // namespace maptest
