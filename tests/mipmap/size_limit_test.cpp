// How large a map may be: no more texels than the library's limit, and no more than its file's
// data can hold at the best compression its format reaches. A header that claims more is refused
// before anything is allocated for its texels; a real file at the best compression still opens.
#include "map_fixture.h"

#include "mipmap/image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

namespace maptest {
namespace {

using MapSizeLimit = MapFixture;
using MapSizeDeathTest = MapFixture;

TEST(MapSizeCap, AMapHoldsAtMost64MebiTexelsAnd65535ASide)
{
    const struct {
        std::int64_t width, height;
        const char *reason; // null: accepted
    } sizes[] = {
        {8192, 8192, nullptr},
        {1024, 65535, nullptr},
        {8192, 8193, "size 8192x8193 too large (over 67108864 texels)"},
        {65536, 1, "size 65536x1 too large (over 65535 a side)"},
        {0, 1, "invalid size 0x1"},
    };
    for (const auto &size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::string reason;
        EXPECT_EQ(mipmap::check_map_size(size.width, size.height, reason), size.reason == nullptr);
        EXPECT_EQ(reason, size.reason ? size.reason : "");
    }
}

Picture small_picture()
{
    Picture p(5, 3, Texel{10, 20, 30});
    for (int y = 0; y < p.height; ++y)
        p.at(2, y) = Texel{200, 100, 50};
    return p;
}
const std::vector<Texel> palette = {{10, 20, 30}, {200, 100, 50}};

Bytes with_bmp_size(Bytes bmp, std::uint32_t width, std::uint32_t height)
{
    put_u32(bmp, 18, width);
    put_u32(bmp, 22, height);
    return bmp;
}

Bytes with_raw_size(Bytes raw, std::uint32_t width, std::uint32_t height)
{
    put_u16(raw, 0, width);
    put_u16(raw, 2, height);
    return raw;
}

// Files of a few dozen to a few hundred bytes whose headers declare maps of 64 million texels
// (256 MB decoded) or more.
struct Crafted {
    const char *name;
    Bytes bytes;
    const char *reason;
};

std::vector<Crafted> crafted_files()
{
    const Picture p = small_picture();
    const char *jpeg_claims = "JPEG of 8000x8000 larger than its data";
    const char *png_claims = "PNG of 8000x8000 larger than its data";
    return {
        {"huffman.jpg", with_jpeg_size(jpeg_file(p, JpegCoding::Huffman), 8000, 8000), jpeg_claims},
        {"huffman_grey.jpg", with_jpeg_size(jpeg_file(p, JpegCoding::Huffman, true), 8000, 8000), jpeg_claims},
        {"progressive.jpg", with_jpeg_size(jpeg_file(p, JpegCoding::Progressive), 8000, 8000), jpeg_claims},
        // arithmetic coding holds a flat picture of any size in a few bytes: only the limit
        // bounds it (the first is the size of a file found by fuzzing)
        {"arithmetic.jpg", with_jpeg_size(jpeg_file(p, JpegCoding::Arithmetic), 32781, 2053),
         "size 32781x2053 too large (over 67108864 texels)"},
        {"arithmetic_progressive.jpg", with_jpeg_size(jpeg_file(p, JpegCoding::ArithmeticProgressive), 8192, 8193),
         "size 8192x8193 too large (over 67108864 texels)"},
        {"rgb.png", with_png_size(png_file(p), 8000, 8000), png_claims},
        {"bilevel.png", with_png_size(png_bilevel_file(p), 8000, 8000), png_claims},
        {"deep.bmp", with_bmp_size(bmp_file(p, 24), 8000, 8000), "BMP pixel data truncated"},
        {"bilevel.bmp", with_bmp_size(bmp_file(p, 1, palette), 8000, 8000), "BMP pixel data truncated"},
        {"colour.map", with_raw_size(raw_file(p), 8000, 8000), "raw map 8000x8000 of wrong length"},
        {"height.map", with_raw_size(raw_file(p, true), 32767, 2048), "raw map 32767x2048 of wrong length"},
    };
}

// Bytes of address space the process holds.
rlim_t address_space()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * rlim_t(sysconf(_SC_PAGESIZE));
}

// What the address space may grow by while the crafted files are opened: plenty for reading
// their headers, a quarter of the smallest map they declare.
constexpr rlim_t Headroom = rlim_t{64} << 20;

// Each crafted file is opened in a child process whose address space may grow by only Headroom,
// so that allocating the texels of any of them (or libjpeg's whole-image buffers) fails: the
// child ends with 0 only when every open was refused with its reason, and otherwise says which
// were not.
TEST_F(MapSizeDeathTest, HeadersThatClaimMoreThanTheirDataAreRefusedWithoutAllocating)
{
    const std::vector<Crafted> files = crafted_files();
    std::vector<std::string> paths;
    for (const Crafted &file : files)
        paths.push_back(dir.write(file.name, file.bytes));
    const auto open_each_in_small_address_space = [&] {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = std::min(limit.rlim_max, address_space() + Headroom);
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            std::fputs("cannot limit the address space\n", stderr);
            std::_Exit(2);
        }
        int wrong = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const Map *map = manager.OpenMap(paths[i].c_str(), 0);
            const std::string message = error();
            if (map || message.find(files[i].name) == std::string::npos ||
                message.find(files[i].reason) == std::string::npos) {
                std::fprintf(stderr, "%s: %s\n", files[i].name, map ? "opened" : message.c_str());
                ++wrong;
            }
        }
        std::_Exit(wrong == 0 ? 0 : 1);
    };
    EXPECT_EXIT(open_each_in_small_address_space(), ::testing::ExitedWithCode(0), "");
}

// Flat pictures make the smallest files each coding writes, each within its headers' few hundred
// bytes of the least data its format needs (two bits a block for Huffman coding, one for
// progressive Huffman coding, a 1032nd of a bit a texel for a PNG, nothing for arithmetic coding),
// and each still opens.
TEST_F(MapSizeLimit, FlatFilesAtTheBestCompressionOfTheirFormatOpen)
{
    const Texel colour{200, 120, 40}, grey{200, 200, 200}, black{0, 0, 0};
    const Picture picture(1024, 1024, colour);
    // 1024 x 1024: 16384 blocks of grey, 24576 of colour (Cb and Cr at half the resolution)
    const struct {
        const char *name;
        Bytes bytes;
        std::size_t least_bytes;
        Texel texel;
    } files[] = {
        {"huffman_grey.jpg", jpeg_file(picture, JpegCoding::Huffman, true), 16384 * 2 / 8, grey},
        {"huffman.jpg", jpeg_file(picture, JpegCoding::Huffman), 24576 * 2 / 8, colour},
        {"progressive_grey.jpg", jpeg_file(picture, JpegCoding::Progressive, true), 16384 / 8, grey},
        {"progressive.jpg", jpeg_file(picture, JpegCoding::Progressive), 24576 / 8, colour},
        {"arithmetic.jpg", jpeg_file(picture, JpegCoding::Arithmetic), 0, colour},
        {"arithmetic_progressive.jpg", jpeg_file(picture, JpegCoding::ArithmeticProgressive), 0, colour},
        {"bilevel.png", png_bilevel_file(Picture(2048, 2048, black)), (2048 * 2048 / 8 + 1031) / 1032, black},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_LT(file.bytes.size(), file.least_bytes + 512) << "not near the least data of its format";
        Map *map = open(file.name, file.bytes);
        ASSERT_NE(map, nullptr) << error();
        const Texel got = texel(map, map->MapWidth() / 2, map->MapHeight() / 2);
        EXPECT_NEAR(got.r, file.texel.r, 3);
        EXPECT_NEAR(got.g, file.texel.g, 3);
        EXPECT_NEAR(got.b, file.texel.b, 3);
    }
}

} // namespace
} // namespace maptest
