// Files that cannot be maps: each gives a null map and a message that names the file and the
// reason, and no file, however damaged, makes a reader step outside its bytes.
#include "map_fixture.h"

#include "mipmap/map_error.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <sys/stat.h>

namespace maptest {
namespace {

using MapOpenError = MapFixture;

Picture small_picture()
{
    Picture p(5, 3);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) = x % 2 ? Texel{10, 20, 30} : Texel{200, 100, 50};
    return p;
}
const std::vector<Texel> palette = {{10, 20, 30}, {200, 100, 50}};

// CRC-32 of PNG chunks, to damage a header without the checksum giving it away first.
std::uint32_t crc32(const std::uint8_t *data, std::size_t n)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

void put_u32_be(Bytes &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + std::size_t(i)) = std::uint8_t(v >> (24 - 8 * i));
}

// The PNG with its header's width and height replaced (and the header's CRC made right).
Bytes png_sized(std::uint32_t width, std::uint32_t height)
{
    Bytes b = png_file(small_picture());
    put_u32_be(b, 16, width);
    put_u32_be(b, 20, height);
    put_u32_be(b, 29, crc32(b.data() + 12, 17));
    return b;
}

// The JPEG with its frame header's size replaced.
Bytes jpeg_sized(std::uint16_t width, std::uint16_t height)
{
    Bytes b = jpeg_file(small_picture());
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xff && b[i + 1] == 0xc0) {
            b[i + 5] = std::uint8_t(height >> 8), b[i + 6] = std::uint8_t(height);
            b[i + 7] = std::uint8_t(width >> 8), b[i + 8] = std::uint8_t(width);
            return b;
        }
    ADD_FAILURE() << "no frame header";
    return b;
}

// The PNG with a text chunk after its header whose length claims 2 GiB: the few bytes that made
// the reader allocate that much before it found the chunk missing.
Bytes png_with_huge_chunk()
{
    Bytes b = png_file(small_picture());
    const std::size_t after_header = 8 + 12 + 13;
    const std::uint8_t chunk[] = {0x7f, 0xff, 0xff, 0xf0, 'i', 'T', 'X', 't', 'a', 'b', 'c', 'd'};
    b.insert(b.begin() + std::ptrdiff_t(after_header), std::begin(chunk), std::end(chunk));
    return b;
}

Bytes with_u16(Bytes b, std::size_t at, std::uint32_t v) { return put_u16(b, at, v), b; }
Bytes with_u32(Bytes b, std::size_t at, std::uint32_t v) { return put_u32(b, at, v), b; }
Bytes cut(Bytes b, std::size_t keep) { return b.resize(std::min(keep, b.size())), b; }
Bytes drop(Bytes b, std::size_t n) { return b.resize(b.size() - n), b; }

struct BadFile {
    const char *label;
    const char *name;
    Bytes bytes;
    const char *reason;
};

std::vector<BadFile> bad_files()
{
    const Bytes png = png_file(small_picture());
    const Bytes jpeg = jpeg_file(small_picture());
    const Bytes bmp = bmp_file(small_picture(), 8, palette);
    const Bytes bmp_full = bmp_file(small_picture(), 8, palette, false, true);
    const Bytes raw = raw_file(small_picture());
    Bytes png_bad_crc = png;
    const auto idat = std::search(png.begin(), png.end(), "IDAT", "IDAT" + 4) - png.begin();
    png_bad_crc.at(std::size_t(idat) + 6) ^= 0x55;
    Bytes jpeg_garbage = {0xff, 0xd8, 0xff};
    for (int i = 0; i < 40; ++i)
        jpeg_garbage.push_back(std::uint8_t(i * 37));
    return {
        {"empty", "empty.png", {}, "empty file"},
        {"png_signature_only", "sig.png", cut(png, 8), "bad PNG"},
        {"png_truncated", "half.png", cut(png, png.size() / 2), "bad PNG"},
        {"png_bad_crc", "crc.png", png_bad_crc, "bad PNG"},
        {"png_too_large", "huge.png", png_sized(60000, 60000), "too large"},
        {"png_larger_than_data", "claims.png", png_sized(5000, 5000), "larger than its data"},
        {"png_chunk_beyond_file", "chunk.png", png_with_huge_chunk(), "a chunk longer than the file"},
        {"jpeg_marker_only", "soi.jpg", cut(jpeg, 3), "bad JPEG"},
        {"jpeg_truncated", "half.jpg", cut(jpeg, jpeg.size() / 2), "bad JPEG"},
        {"jpeg_end_missing", "noend.jpg", drop(jpeg, 2), "bad JPEG"},
        {"jpeg_garbage", "junk.jpg", jpeg_garbage, "bad JPEG"},
        {"jpeg_too_large", "huge.jpg", jpeg_sized(65500, 65500), "too large"},
        {"jpeg_larger_than_data", "claims.jpg", jpeg_sized(4000, 4000), "larger than its data"},
        {"bmp_magic_only", "bm.bmp", cut(bmp, 2), "truncated BMP header"},
        {"bmp_header_cut", "cut.bmp", cut(bmp, 30), "truncated BMP header"},
        {"bmp_core_header", "core.bmp", with_u32(bmp, 14, 12), "header of 12 bytes"},
        {"bmp_info_beyond_file", "info.bmp", with_u32(bmp, 14, 100000), "truncated BMP header"},
        {"bmp_zero_width", "w0.bmp", with_u32(bmp, 18, 0), "invalid size"},
        {"bmp_size_overflow", "big.bmp", with_u32(with_u32(bmp, 18, 0x7fffffff), 22, 0x80000000), "too large"},
        {"bmp_rows_beyond_file", "tall.bmp", with_u32(bmp, 22, 10000), "pixel data truncated"},
        {"bmp_pixels_cut", "pix.bmp", drop(bmp, 9), "pixel data truncated"},
        {"bmp_offset_beyond_file", "off.bmp", with_u32(bmp, 10, 0xfffffff0), "pixel data truncated"},
        {"bmp_16_bits", "b16.bmp", with_u16(bmp, 28, 16), "16 bits not supported"},
        {"bmp_compressed", "rle.bmp", with_u32(bmp, 30, 1), "compressed"},
        {"bmp_table_too_long", "pal.bmp", with_u32(bmp, 46, 1000), "colour table of 1000"},
        {"bmp_table_cut", "tab.bmp", cut(bmp_full, 14 + 40 + 100), "truncated BMP colour table"},
        {"bmp_name_raw_content", "raw.bmp", raw, "not a BMP file"},
        {"raw_too_short", "short.map", cut(raw, 3), "too short"},
        {"raw_zero_width", "w0.map", with_u16(raw, 0, 0), "invalid size 0x3"},
        {"raw_negative_height", "neg.map", with_u16(raw, 2, 0xfffd), "invalid size 5x-3"},
        {"raw_truncated", "cut.map", drop(raw, 1), "wrong length"},
        {"raw_extra_bytes", "long.map", with_u16(raw, 0, 4), "wrong length"},
        {"text_file", "notes.txt", {'h', 'e', 'l', 'l', 'o', ' ', 'm', 'a', 'p', '\n'}, "wrong length"},
    };
}

// The map is null and the thread's error names the file and the reason.
void expect_failure(Map *map, const std::string &name, const std::string &reason)
{
    EXPECT_EQ(map, nullptr);
    char buffer[MapErrorSize];
    const std::string message = GetMapError(buffer);
    EXPECT_NE(message.find(name), std::string::npos) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
    EXPECT_LE(message.size(), 79u) << message;
}

TEST_F(MapOpenError, EachBadFileGivesNullAndNamesFileAndReason)
{
    for (const BadFile &bad : bad_files()) {
        SCOPED_TRACE(bad.label);
        expect_failure(open(bad.name, bad.bytes), bad.name, bad.reason);
    }
}

TEST_F(MapOpenError, MissingFileFolderPipeAndNoName)
{
    expect_failure(manager.OpenMap((dir.path() + "/absent.png").c_str(), 0), "absent.png",
                   "cannot open (No such file or directory)");
    ::mkdir((dir.path() + "/folder.bmp").c_str(), 0755);
    expect_failure(manager.OpenMap((dir.path() + "/folder.bmp").c_str(), 0), "folder.bmp", "not a regular file");
    ASSERT_EQ(::mkfifo((dir.path() + "/pipe.png").c_str(), 0600), 0);
    expect_failure(manager.OpenMap((dir.path() + "/pipe.png").c_str(), 0), "pipe.png", "not a regular file");
    expect_failure(manager.OpenMap(nullptr, 0), "(no name)", "no map file named");
    expect_failure(manager.OpenMap("", 0), "(no name)", "no map file named");
}

TEST_F(MapOpenError, LongNameKeepsItsEndAndTheReasonWithin79Bytes)
{
    const std::string name = dir.path() + "/" + std::string(150, 'n') + "_end.png";
    ASSERT_EQ(manager.OpenMap(name.c_str(), 0), nullptr);
    char buffer[120];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(GetMapError(buffer), buffer);
    const std::string message = buffer;
    EXPECT_EQ(message.size(), 79u);
    EXPECT_EQ(message.rfind("...", 0), 0u) << message;
    EXPECT_NE(message.find("nnn_end.png: cannot open"), std::string::npos) << message;
    EXPECT_TRUE(std::all_of(buffer + MapErrorSize, buffer + sizeof buffer, [](char c) { return c == '#'; }));
}

TEST(MapErrorText, CutsNamesAndReasonsOnCharacterBoundaries)
{
    // a name of 40 three-byte characters and a reason of 70 bytes
    std::string name;
    for (int i = 0; i < 40; ++i)
        name += "\xe5\x9c\xb0";
    const std::string message = mipmap::format_map_error(name, std::string(70, 'r'));
    EXPECT_LE(message.size(), 79u);
    EXPECT_EQ(message.rfind("...\xe5\x9c\xb0", 0), 0u);
    EXPECT_NE(message.find(": " + std::string(56, 'r')), std::string::npos);
    EXPECT_EQ(message.find(std::string(57, 'r')), std::string::npos);
    EXPECT_EQ(mipmap::format_map_error("a.png", "empty file"), "a.png: empty file");
}

// Every prefix of a good file of each format: no reader may read past the end it was given,
// and every prefix is refused except those that still hold every texel: a PNG without its end
// chunk (12 bytes), a BMP without the padding of its last row, and the one length at which a
// cut colour raw map is a whole height map of the same size.
TEST_F(MapOpenError, EveryTruncationOfEveryFormatIsRefused)
{
    const std::size_t texels = 5 * 3;
    const struct {
        const char *name;
        Bytes bytes;
        std::size_t whole_from; // prefixes from here on still hold every texel
        std::size_t also_whole;
    } files[] = {
        {"t.png", png_file(small_picture(), PngKind::rgba), 12, 0},
        {"t.jpg", jpeg_file(small_picture()), 0, 0},
        {"t1.bmp", bmp_file(small_picture(), 1, palette), 3, 0},
        {"t4.bmp", bmp_file(small_picture(), 4, palette), 1, 0},
        {"t8.bmp", bmp_file(small_picture(), 8, palette), 3, 0},
        {"t24.bmp", bmp_file(small_picture(), 24), 1, 0},
        {"t.map", raw_file(small_picture()), 0, 4 + texels},
        {"t.hgt", raw_file(small_picture(), true), 0, 0},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_NE(open(file.name, file.bytes), nullptr) << error();
        for (std::size_t n = 0; n < file.bytes.size(); ++n) {
            Map *map = open(file.name, cut(file.bytes, n));
            if (n < file.bytes.size() - file.whole_from && n != file.also_whole) {
                EXPECT_EQ(map, nullptr) << "prefix of " << n << " bytes";
            }
            if (!map) {
                EXPECT_NE(error().find(file.name), std::string::npos) << error();
            }
        }
    }
}

// Random damage to headers and data: the map either opens and samples, or is refused with a
// message; nothing crashes or reads outside the file (the sanitizer build checks the latter).
TEST_F(MapOpenError, RandomDamageNeverCrashes)
{
    const struct {
        const char *name;
        Bytes bytes;
    } files[] = {
        {"d.png", png_file(small_picture())},
        {"d.jpg", jpeg_file(small_picture())},
        {"d4.bmp", bmp_file(small_picture(), 4, palette)},
        {"d24.bmp", bmp_file(small_picture(), 24)},
        {"d.map", raw_file(small_picture())},
    };
    std::mt19937 random(1234);
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        for (int trial = 0; trial < 300; ++trial) {
            Bytes damaged = file.bytes;
            const int changes = 1 + int(random() % 4);
            for (int k = 0; k < changes; ++k) {
                // mostly the first 64 bytes, where the headers are
                const std::size_t span = random() % 3 ? std::min<std::size_t>(64, damaged.size()) : damaged.size();
                damaged[random() % span] = std::uint8_t(random());
            }
            Map *map = open(file.name, damaged);
            if (!map) {
                EXPECT_NE(error().find(file.name), std::string::npos) << error();
                continue;
            }
            map->MapSetMode(MapColor, MapPeriodic, MapPeriodic);
            for (float s : {0.0f, 0.3f, 0.99f, 7.5f})
                map->MapLookup(s, 1 - s, nullptr);
        }
    }
}

} // namespace
} // namespace maptest
