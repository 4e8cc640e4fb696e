// Shared decodes while a dialog builds its controls: the same bytes decode once and every caller
// still gets its own picture; nothing is kept outside a scope or after it.
#include <gtest/gtest.h>
#include "core/drawing/CImageDecodeScope.h"
#include "core/drawing/DrawFunctions.h"
#include "tests/core/GdiplusFixture.h"
#include "tests/support/TestImageFiles.h"
#include <memory>
#include <vector>

using namespace Gdiplus;

namespace {

// Checks how LoadImageFromMemory uses the decodes that a living CImageDecodeScope keeps. A
// repeated load inside a scope is served from the kept picture, and each result is a separate
// object that the caller deletes. GetKeptCount tells a new decode from a reused one, and FindCopy
// asks for a kept picture without decoding. The fixture starts GDI+ before every test, because
// decoding and reading pixels depend on it.
class CImageDecodeScopeTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureGdiplusStarted(); }
};

// Only the first column takes the given colour. Pixel (0, 0) therefore tells two pictures apart,
// while (4, 2) is the same in all of them.
std::vector<BYTE> Png(ARGB colour) {
    const std::string png = testimages::Png(5, 3, [&](int x, int) { return x == 0 ? colour : 0xFF102030; });
    return std::vector<BYTE>(png.begin(), png.end());
}

ARGB PixelOf(Image* image, int x, int y) {
    Color c;
    // The cast is unchecked, so this helper may only be given raster images, such as those decoded
    // from a PNG.
    static_cast<Bitmap*>(image)->GetPixel(x, y, &c);
    return c.GetValue();
}

TEST_F(CImageDecodeScopeTest, SameBytesDecodeOnceAndEachCallerOwnsItsPicture) {
    const std::vector<BYTE> red = Png(0xFFFF0000), blue = Png(0xFF0000FF);
    ASSERT_FALSE(red.empty());
    CImageDecodeScope scope;
    Image* first = nullptr;
    Image* second = nullptr;
    Image* other = nullptr;
    ASSERT_TRUE(LoadImageFromMemory(red.data(), static_cast<int>(red.size()), FALSE, first));
    EXPECT_EQ(CImageDecodeScope::GetKeptCount(), 1);
    // The count staying at 1 is the sign that these bytes were not decoded and kept a second time.
    ASSERT_TRUE(LoadImageFromMemory(red.data(), static_cast<int>(red.size()), FALSE, second));
    EXPECT_EQ(CImageDecodeScope::GetKeptCount(), 1);
    ASSERT_TRUE(LoadImageFromMemory(blue.data(), static_cast<int>(blue.size()), FALSE, other));
    EXPECT_EQ(CImageDecodeScope::GetKeptCount(), 2);
    ASSERT_NE(first, second);
    EXPECT_EQ(second->GetWidth(), 5u);
    EXPECT_EQ(second->GetHeight(), 3u);
    EXPECT_EQ(second->GetPixelFormat(), first->GetPixelFormat());
    EXPECT_EQ(PixelOf(second, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(second, 4, 2), 0xFF102030u);
    EXPECT_EQ(PixelOf(other, 0, 0), 0xFF0000FFu);
    // Another colour-management choice is another decode.
    Image* managed = nullptr;
    ASSERT_TRUE(LoadImageFromMemory(red.data(), static_cast<int>(red.size()), TRUE, managed));
    EXPECT_EQ(CImageDecodeScope::GetKeptCount(), 3);
    // Each picture is its caller's: deleting one leaves the others whole.
    delete first;
    EXPECT_EQ(PixelOf(second, 0, 0), 0xFFFF0000u);
    delete second;
    delete other;
    delete managed;
}

TEST_F(CImageDecodeScopeTest, NothingIsKeptOutsideOrAfterAScope) {
    const std::vector<BYTE> png = Png(0xFF00FF00);
    Image* image = nullptr;
    // Loading works without a scope as well; the picture is simply not kept.
    ASSERT_TRUE(LoadImageFromMemory(png.data(), static_cast<int>(png.size()), FALSE, image));
    delete image;
    EXPECT_EQ(CImageDecodeScope::GetKeptCount(), 0);
    EXPECT_EQ(CImageDecodeScope::FindCopy(png.data(), static_cast<int>(png.size()), FALSE), nullptr);
    {
        CImageDecodeScope outer;
        {
            CImageDecodeScope inner;
            ASSERT_TRUE(LoadImageFromMemory(png.data(), static_cast<int>(png.size()), FALSE, image));
            delete image;
        }
        // The inner scope shares the outer one's decodes.
        EXPECT_EQ(CImageDecodeScope::GetKeptCount(), 1);
        // The copy belongs to the caller, so a unique_ptr holds it. Finding it after the inner
        // scope has ended shows that only the end of the outermost scope empties the store.
        std::unique_ptr<Image> copy(CImageDecodeScope::FindCopy(png.data(), static_cast<int>(png.size()), FALSE));
        EXPECT_NE(copy, nullptr);
    }
    EXPECT_EQ(CImageDecodeScope::GetKeptCount(), 0);
}

TEST_F(CImageDecodeScopeTest, BrokenBytesAreNeitherDecodedNorKept) {
    std::vector<BYTE> png = Png(0xFF00FF00);
    // Half of the bytes stand for a truncated file, which must fail to load.
    png.resize(png.size() / 2);
    CImageDecodeScope scope;
    Image* image = nullptr;
    EXPECT_FALSE(LoadImageFromMemory(png.data(), static_cast<int>(png.size()), FALSE, image));
    EXPECT_EQ(image, nullptr);
    // The second try shows that the failure left nothing behind that a later load could mistake
    // for a picture.
    EXPECT_FALSE(LoadImageFromMemory(png.data(), static_cast<int>(png.size()), FALSE, image));
    EXPECT_EQ(CImageDecodeScope::GetKeptCount(), 0);
    // A null pointer or a zero length gives null, even inside a scope.
    EXPECT_EQ(CImageDecodeScope::FindCopy(nullptr, 10, FALSE), nullptr);
    EXPECT_EQ(CImageDecodeScope::FindCopy(png.data(), 0, FALSE), nullptr);
}

}  // namespace
