// Entry memory of the archive cache: zero-filled every time, reused after a reset, bounded sizes and
// a bounded total.
#include <gtest/gtest.h>
#include "core/skin/CZipCachePool.h"
#include <cstring>
#include <vector>

namespace {

bool AllZero(const BYTE* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

TEST(CZipCachePool, MemoryIsZeroedAgainAfterAResetOrAGiveBack) {
    CZipCachePool pool;
    // Allocate returns memory that is already cleared; the helper reads byte by byte, so a single
    // leftover byte fails the test.
    BYTE* a = pool.Allocate(1000);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(AllZero(a, 1000));
    // Dirtying the entry first means that the later all-zero check can pass only if the pool
    // clears memory when it hands it out again.
    memset(a, 0xAB, 1000);
    pool.FreeLast(a);
    BYTE* b = pool.Allocate(1000);
    EXPECT_EQ(b, a);  // the given-back memory comes again, zeroed
    EXPECT_TRUE(AllZero(b, 1000));
    memset(b, 0xCD, 1000);
    BYTE* c = pool.Allocate(3000);
    memset(c, 0xEF, 3000);
    pool.Reset();
    // The 4000 bytes start at a again and reach through the old 0xCD entry into the 0xEF one, so
    // both have to be cleared after the reset.
    BYTE* d = pool.Allocate(4000);
    EXPECT_EQ(d, a);
    EXPECT_TRUE(AllZero(d, 4000));
    EXPECT_TRUE(pool.Owns(d + 3999));
    EXPECT_FALSE(pool.Owns(reinterpret_cast<const BYTE*>(&pool)));
}

TEST(CZipCachePool, SizesOutsideOneBlockAreRefusedAndFullBlocksChain) {
    CZipCachePool pool;
    EXPECT_EQ(pool.Allocate(0), nullptr);
    EXPECT_EQ(pool.Allocate(CZipCachePool::BlockSize + 1), nullptr);
    BYTE* whole = pool.Allocate(CZipCachePool::BlockSize);
    ASSERT_NE(whole, nullptr);
    // Writing the last byte shows that the whole block is usable, and leaves a mark that the
    // FreeLast check below reads back.
    whole[CZipCachePool::BlockSize - 1] = 1;
    BYTE* next = pool.Allocate(16);
    ASSERT_NE(next, nullptr);
    // A full block has no 16 bytes left, so next must come from a second block, which may lie
    // before or after the first in memory.
    EXPECT_TRUE(next < whole || next >= whole + CZipCachePool::BlockSize);
    pool.FreeLast(whole);  // not the last one any more: stays
    EXPECT_EQ(whole[CZipCachePool::BlockSize - 1], 1);
    pool.Release();
    EXPECT_FALSE(pool.Owns(next));
}

TEST(CZipCachePool, NoMoreThanMaxBlocksAreTakenAndAResetGivesRoomAgain) {
    CZipCachePool pool;
    std::vector<BYTE*> full;
    for (size_t i = 0; i < CZipCachePool::MaxBlocks; ++i) {
        ASSERT_TRUE(pool.HasRoomFor(CZipCachePool::BlockSize));
        full.push_back(pool.Allocate(CZipCachePool::BlockSize));
        ASSERT_NE(full.back(), nullptr);
    }
    // HasRoomFor and Allocate have to agree: once MaxBlocks full blocks are taken, even 16 bytes
    // are refused.
    EXPECT_FALSE(pool.HasRoomFor(16));
    EXPECT_EQ(pool.Allocate(16), nullptr);
    pool.Reset();
    EXPECT_TRUE(pool.HasRoomFor(CZipCachePool::BlockSize));
    BYTE* again = pool.Allocate(16);
    EXPECT_EQ(again, full.front());  // the blocks already taken serve again
}

}  // namespace
