// The header decoding that the map library and the renderer's own lookups share: header bytes
// in, the layout they describe or the check that refuses them out.
#include "map_files.h"

#include "mipmap/map_header.h"

#include <gtest/gtest.h>

#include <climits>

namespace maptest {
namespace {

using mipmap::BmpFault;
using mipmap::RawFault;

// The stored fields of a BMP header (a 24-bit 3 x 2 map unless a case says otherwise).
struct BmpFields {
    // Stored low byte first, 0x4d42 gives the bytes 0x42 and 0x4d, which are 'B' and 'M'.
    std::uint16_t type = 0x4d42;
    std::uint32_t info_size = 40;
    std::int32_t width = 3;
    std::int32_t height = 2;
    std::uint32_t bits = 24;
    std::uint32_t compression = 0;
    // With 1, 4 or 8 bits, 0 stands for a full table of 2^bits entries: 2 for 1 bit, 256 for 8.
    std::uint32_t colours_used = 0;
};

Bytes bmp_header(const BmpFields &f)
{
    // Headers alone, with no table or pixels behind them: the decoder takes the file's size as a
    // separate argument, so a case can claim 1000 bytes without building them. Fields not written
    // below stay 0.
    Bytes b(mipmap::bmp_headers_size, 0);
    put_u16(b, 0, f.type);
    put_u32(b, 10, 777); // the pixel offset is decoded, never checked
    put_u32(b, 14, f.info_size);
    // The cast keeps the bit pattern: a height of -2 is stored as 0xfffffffe and has to come back
    // as a signed number.
    put_u32(b, 18, std::uint32_t(f.width));
    put_u32(b, 22, std::uint32_t(f.height));
    put_u16(b, 26, 1);
    put_u16(b, 28, f.bits);
    put_u32(b, 30, f.compression);
    put_u32(b, 46, f.colours_used);
    return b;
}

// What an accepted header lays out.
struct Layout {
    std::uint32_t height;
    bool top_down;
    std::uint64_t table_at;
    std::uint32_t table_entries;
    // A row takes width * bits / 8 bytes rounded up, and the stride rounds that up to a multiple
    // of 4: 9 texels of 1 bit fill 2 bytes and step by 4. Both need 64 bits, as 2147483647 texels
    // of 3 bytes make 6442450941.
    std::uint64_t stride, row_bytes;
};

TEST(BmpHeader, LayoutOfEachAcceptedKind)
{
    const struct {
        const char *label;
        BmpFields fields;
        Layout layout;
    } cases[] = {
        {"24 bits: rows of 9 bytes padded to 12, no table", {}, {2, false, 54, 0, 12, 9}},
        {"24 bits ignore colours used", {.colours_used = 7}, {2, false, 54, 0, 12, 9}},
        {"1 bit, 9 wide, top-down", {.width = 9, .height = -2, .bits = 1}, {2, true, 54, 2, 4, 2}},
        {"4 bits, 3 colours used", {.bits = 4, .colours_used = 3}, {2, false, 54, 3, 4, 2}},
        {"a larger information header moves the table", {.info_size = 124, .bits = 8}, {2, false, 138, 256, 4, 3}},
        {"colours used beyond 2^bits are decoded as stored",
         {.bits = 8, .colours_used = 1000},
         {2, false, 54, 1000, 4, 3}},
        {"the most negative height is 2^31 rows", {.height = INT32_MIN}, {0x80000000u, true, 54, 0, 12, 9}},
        {"the widest row", {.width = INT32_MAX}, {2, false, 54, 0, 6442450944, 6442450941}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        mipmap::BmpHeader h;
        // The file is claimed to have 1000 bytes, though the table of 1000 entries ends at 4054
        // and the widest row takes 6 GB. Both are still accepted: decoding holds neither the table
        // nor the pixels against the file's size, which is left to the caller.
        ASSERT_EQ(mipmap::decode_bmp_header(bmp_header(c.fields), 1000, h), BmpFault::none);
        EXPECT_EQ(h.pixel_offset, 777u);
        EXPECT_EQ(h.width, c.fields.width);
        EXPECT_EQ(h.stored_height, c.fields.height);
        EXPECT_EQ(h.height, c.layout.height);
        EXPECT_EQ(h.top_down, c.layout.top_down);
        EXPECT_EQ(h.table_at, c.layout.table_at);
        EXPECT_EQ(h.table_entries, c.layout.table_entries);
        EXPECT_EQ(h.table_end, c.layout.table_at + 4 * std::uint64_t(c.layout.table_entries));
        EXPECT_EQ(h.stride, c.layout.stride);
        EXPECT_EQ(h.row_bytes, c.layout.row_bytes);
    }
}

// Each refusal, and which check speaks first when several would: the library's messages name
// the first.
TEST(BmpHeader, RefusalsInTheOrderOfTheChecks)
{
    const Bytes good = bmp_header({});
    const struct {
        const char *label;
        Bytes bytes;
        // Passed apart from the bytes, so the two can disagree. An information header of 86 bytes
        // ends at 14 + 86 = 100, just inside a file of 100, and one of 87 does not. With
        // 0xffffffff the same sum would wrap to 13 in 32 bits and seem to fit.
        std::uint64_t file_size;
        // Cases with two faults fix the order: information header size before bits, its end before
        // bits, bits before compression, compression before dimensions.
        BmpFault fault;
    } cases[] = {
        {"headers one byte short", Bytes(good.begin(), good.end() - 1), 53, BmpFault::truncated},
        {"file shorter than the bytes claim", good, 53, BmpFault::truncated},
        {"type 'BA'", bmp_header({.type = 0x4142}), 1000, BmpFault::not_bmp},
        {"core header, and 16 bits", bmp_header({.info_size = 12, .bits = 16}), 1000, BmpFault::info_size},
        {"information header ends at the end of the file", bmp_header({.info_size = 86}), 100, BmpFault::none},
        {"information header one byte beyond the file", bmp_header({.info_size = 87}), 100, BmpFault::truncated},
        {"information header beyond the file, and 16 bits", bmp_header({.info_size = 0xffffffff, .bits = 16}), 1000,
         BmpFault::truncated},
        {"0 bits", bmp_header({.bits = 0}), 1000, BmpFault::bits},
        {"32 bits", bmp_header({.bits = 32}), 1000, BmpFault::bits},
        {"16 bits and compressed", bmp_header({.bits = 16, .compression = 1}), 1000, BmpFault::bits},
        {"bit fields", bmp_header({.compression = 3}), 1000, BmpFault::compressed},
        {"compressed and no width", bmp_header({.width = 0, .compression = 1}), 1000, BmpFault::compressed},
        {"negative width", bmp_header({.width = -1}), 1000, BmpFault::size},
        {"no height", bmp_header({.height = 0}), 1000, BmpFault::size},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        mipmap::BmpHeader h;
        EXPECT_EQ(mipmap::decode_bmp_header(c.bytes, c.file_size, h), c.fault);
    }
}

TEST(RawHeader, SignedSizesAndRefusals)
{
    const struct {
        Bytes bytes;
        RawFault fault;
        // Read as signed 16-bit numbers, low byte first: 0 and 0x80 give -32768, 0xfd and 0xff
        // give -3. A size fault still leaves both numbers in the header, while fewer than four
        // bytes leave 0 x 0.
        int width, height;
    } cases[] = {
        {{5, 0, 3, 0}, RawFault::none, 5, 3},
        {{0xff, 0x7f, 1, 0, 9, 9}, RawFault::none, 32767, 1}, // the pixels that follow are not read
        {{'B', 'M', 2, 0}, RawFault::none, 19778, 2},
        {{0, 0x80, 1, 0}, RawFault::size, -32768, 1},
        {{1, 0, 0, 0}, RawFault::size, 1, 0},
        {{1, 0, 0xfd, 0xff}, RawFault::size, 1, -3},
        {{1, 0, 1}, RawFault::truncated, 0, 0},
        {{}, RawFault::truncated, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        mipmap::RawHeader h;
        EXPECT_EQ(mipmap::decode_raw_header(c.bytes, h), c.fault);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
    }
}

} // namespace
} // namespace maptest
