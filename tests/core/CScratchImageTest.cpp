// The kept rendering image: it grows to cover every request, is kept for smaller ones, and an
// image too large to keep serves one request only.
#include <gtest/gtest.h>
#include "core/drawing/CScratchImage.h"

namespace {

TEST(CScratchImage, GrowsToCoverEachRequestAndKeepsItsMemory) {
    CScratchImage scratch;
    ASSERT_TRUE(scratch.Prepare(100, 20));
    EXPECT_GE(scratch.GetWidth(), 100);
    EXPECT_GE(scratch.GetHeight(), 20);
    EXPECT_EQ(scratch.GetStride(), scratch.GetWidth() * 4);
    BYTE* first = scratch.GetBits();
    ASSERT_NE(first, nullptr);
    // A smaller request is served by the same image.
    ASSERT_TRUE(scratch.Prepare(40, 10));
    EXPECT_EQ(scratch.GetBits(), first);
    // Wider or taller: one image covering both the old and the new size.
    ASSERT_TRUE(scratch.Prepare(60, 50));
    EXPECT_GE(scratch.GetWidth(), 100);
    EXPECT_GE(scratch.GetHeight(), 50);

    // What is drawn through the DC lands in the pixels the image hands out (top-down rows).
    scratch.GetDC().FillSolidRect(CRect(2, 3, 4, 4), RGB(10, 20, 30));
    GdiFlush();
    const BYTE* pixel = scratch.GetBits() + 3 * scratch.GetStride() + 2 * 4;
    EXPECT_EQ(pixel[0], 30);
    EXPECT_EQ(pixel[1], 20);
    EXPECT_EQ(pixel[2], 10);
}

TEST(CScratchImage, AnImageTooLargeToKeepIsMadeForOneRequest) {
    CScratchImage scratch;
    ASSERT_TRUE(scratch.Prepare(64, 64));
    const int side = 1200;  // 1200 x 1200 x 4 bytes is above the kept bound
    ASSERT_GT(side * side * 4, CScratchImage::kMaxKeptBytes);
    ASSERT_TRUE(scratch.Prepare(side, side));
    EXPECT_EQ(scratch.GetWidth(), side);
    EXPECT_EQ(scratch.GetHeight(), side);
    // The next request gets a kept image of its own size again.
    ASSERT_TRUE(scratch.Prepare(64, 64));
    EXPECT_LT(scratch.GetWidth(), side);
    EXPECT_LT(static_cast<long long>(scratch.GetWidth()) * scratch.GetHeight() * 4, CScratchImage::kMaxKeptBytes);
}

TEST(CScratchImage, EmptyOrNegativeSizesAreRefused) {
    CScratchImage scratch;
    EXPECT_FALSE(scratch.Prepare(0, 10));
    EXPECT_FALSE(scratch.Prepare(10, -1));
    EXPECT_EQ(scratch.GetBits(), nullptr);
    ASSERT_TRUE(scratch.Prepare(8, 8));
    scratch.Release();
    EXPECT_EQ(scratch.GetBits(), nullptr);
    EXPECT_EQ(scratch.GetDC().GetSafeHdc(), nullptr);
}

}  // namespace
