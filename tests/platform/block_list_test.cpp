#include "platform/block_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(BlockList, BlocksAreZeroFilledAlignedAndDistinct)
{
    platform::BlockList list;
    auto *a = static_cast<unsigned char *>(list.allocate(100));
    auto *b = static_cast<unsigned char *>(list.allocate(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a[i], 0) << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(list.bytes_in_use(), 100u);
}

TEST(BlockList, ReleasingAnyBlockKeepsTheOthersLinked)
{
    platform::BlockList list;
    void *blocks[4];
    for (int i = 0; i < 4; ++i) {
        blocks[i] = list.allocate(8);
        std::memset(blocks[i], 0x5a, 8);
    }
    list.release(blocks[3]); // the newest (list head)
    list.release(blocks[0]); // the oldest (list tail)
    list.release(blocks[1]); // one in the middle
    list.release(nullptr);
    EXPECT_EQ(list.bytes_in_use(), 8u);
    list.release_all(); // the survivor is still reachable: ASan reports a leak otherwise
    EXPECT_EQ(list.bytes_in_use(), 0u);
    EXPECT_NE(list.allocate(8), nullptr); // usable again after release_all
}

TEST(BlockList, LimitRefusesWhatWouldPassIt)
{
    platform::BlockList list;
    list.set_limit(100);
    EXPECT_NE(list.allocate(60), nullptr);
    EXPECT_EQ(list.allocate(41), nullptr);
    EXPECT_NE(list.allocate(40), nullptr);
    EXPECT_EQ(list.allocate(SIZE_MAX), nullptr);
    list.set_limit(0);
    EXPECT_EQ(list.allocate(SIZE_MAX), nullptr); // no overflow of size + header
}

} // namespace
