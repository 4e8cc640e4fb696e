// Tests of the GDI wrappers: who owns which handle, and drawing through them into real DCs.
#include "platform/AfxGdi.h"
#include <gtest/gtest.h>
#include <type_traits>
#include <utility>

namespace {

// One visible 40 x 30 window for the window tests. It is left to process exit: hiding or
// destroying a mapped window under Xvfb without a window manager takes seconds.
HWND TestWindow() {
    // The window is made on the first call and shared by the later ones. If creation fails the
    // static stays null, so the next call tries again and callers assert on the result.
    static HWND hwnd = nullptr;
    if (hwnd == nullptr) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvGdiWrappersTest";
        ::RegisterClassW(&wc);
        // WS_POPUP adds no caption or border, so the client area is the full 40 x 30 that the
        // paint test fills and copies.
        hwnd = ::CreateWindowExW(0, L"OrvGdiWrappersTest", L"", WS_POPUP | WS_VISIBLE, 50, 50, 40, 30, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
        ::UpdateWindow(hwnd);
    }
    return hwnd;
}

// A window wrapper as small as the DC classes need.
struct FakeWnd {
    // Not owned: the struct passes the handle on and has no destructor that could destroy the
    // window.
    HWND hwnd;
    HWND GetSafeHwnd() const { return hwnd; }
};

}  // namespace

TEST(GdiWrappersTest, CreatedDcIsOwnedAndWrappedDcIsBorrowed) {
    // Made outside any wrapper, so the test itself must delete it at the end.
    HDC borrowed = ::CreateCompatibleDC(nullptr);
    {
        CDC dc(borrowed);
        EXPECT_FALSE(dc.IsOwner());
        EXPECT_EQ(dc.GetSafeHdc(), borrowed);
    }
    // GetObjectType returns 0 for a dead handle, so a nonzero type after the block shows that the
    // wrapper's destructor left the DC alone.
    EXPECT_NE(::GetObjectType(borrowed), 0u);  // still alive
    HDC owned = nullptr;
    {
        CDC dc;
        // The cast picks the HDC overload; a bare nullptr would also match the one taking a CDC
        // pointer.
        ASSERT_TRUE(dc.CreateCompatibleDC((HDC) nullptr));
        EXPECT_TRUE(dc.IsOwner());
        EXPECT_FALSE(dc.CreateCompatibleDC((HDC) nullptr));  // one DC per wrapper
        owned = dc.GetSafeHdc();
    }
    EXPECT_EQ(::GetObjectType(owned), 0u);
    {
        CDC dc;
        ASSERT_TRUE(dc.Attach(borrowed));
        // Detach empties the wrapper, so its destructor has nothing left to act on and the DC
        // outlives the block.
        EXPECT_EQ(dc.Detach(), borrowed);
        EXPECT_EQ(dc.GetSafeHdc(), nullptr);
    }
    EXPECT_NE(::GetObjectType(borrowed), 0u);
    ::DeleteDC(borrowed);
}

TEST(GdiWrappersTest, GdiObjectsAreDeletedUnlessDetached) {
    // Raw copies of the handles are kept outside the block so that they can be checked once the
    // wrappers are gone.
    HBITMAP bitmapHandle;
    HBRUSH brushHandle;
    HRGN regionHandle;
    HFONT fontHandle;
    HBITMAP detached;
    {
        CBitmap bitmap, other;
        ASSERT_TRUE(bitmap.CreateBitmap(4, 3, 1, 32, nullptr));
        EXPECT_EQ(bitmap.GetSize().cx, 4);
        EXPECT_EQ(bitmap.GetSize().cy, 3);
        // The conversion copies the handle value out; the wrapper stays the owner.
        bitmapHandle = bitmap;
        ASSERT_TRUE(other.CreateBitmap(2, 2, 1, 32, nullptr));
        detached = other.Detach();
        // The refused handle still belongs to the test, and bitmap must keep its own, which the
        // move below confirms.
        EXPECT_FALSE(bitmap.Attach(detached));  // already holds one
        CBitmap moved(std::move(bitmap));
        EXPECT_EQ(moved.GetSafeHandle(), bitmapHandle);
        EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);

        CBrush brush(RGB(1, 2, 3));
        brushHandle = brush;
        LOGBRUSH lb = {};
        // GetObject reports the number of bytes written, so a full LOGBRUSH means success.
        ASSERT_EQ(brush.GetLogBrush(&lb), (int)sizeof(lb));
        EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));

        CRgn region;
        ASSERT_TRUE(region.CreateRectRgn(0, 0, 10, 10));
        regionHandle = region;

        CFont font;
        // A negative height asks for character height instead of cell height, and LOGFONT must
        // give back the same -12.
        ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
        fontHandle = font;
        LOGFONTW lf = {};
        ASSERT_EQ(font.GetLogFont(&lf), (int)sizeof(lf));
        EXPECT_EQ(lf.lfHeight, -12);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
    }
    EXPECT_EQ(::GetObjectType(bitmapHandle), 0u);
    EXPECT_EQ(::GetObjectType(brushHandle), 0u);
    EXPECT_EQ(::GetObjectType(regionHandle), 0u);
    EXPECT_EQ(::GetObjectType(fontHandle), 0u);
    // Detached before its wrapper died, this bitmap is alive and is deleted by hand below.
    EXPECT_EQ((DWORD)::GetObjectType(detached), (DWORD)OBJ_BITMAP);
    ::DeleteObject(detached);
}

// The four GDI object wrappers share one move-only handle type; each case makes one object.
template <class Wrapper>
struct GdiObjectMaker;
// The primary template has no body, so a wrapper added to the type list without its own maker
// fails to compile.
template <>
struct GdiObjectMaker<CBitmap> {
    static BOOL Make(CBitmap& w) { return w.CreateBitmap(2, 2, 1, 32, nullptr); }
};
template <>
struct GdiObjectMaker<CBrush> {
    static BOOL Make(CBrush& w) { return w.CreateSolidBrush(RGB(9, 8, 7)); }
};
template <>
struct GdiObjectMaker<CFont> {
    static BOOL Make(CFont& w) {
        return w.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    }
};
template <>
struct GdiObjectMaker<CRgn> {
    static BOOL Make(CRgn& w) { return w.CreateRectRgn(0, 0, 3, 3); }
};

template <class Wrapper>
class GdiObjectMoveTest : public ::testing::Test {};
using GdiObjectWrappers = ::testing::Types<CBitmap, CBrush, CFont, CRgn>;
TYPED_TEST_SUITE(GdiObjectMoveTest, GdiObjectWrappers);

TYPED_TEST(GdiObjectMoveTest, MovesHandOverTheHandleAndNeverCopy) {
    // A copy would leave two wrappers that both delete the same handle.
    static_assert(!std::is_copy_constructible<TypeParam>::value, "one owner per handle");
    static_assert(!std::is_copy_assignable<TypeParam>::value, "one owner per handle");
    static_assert(std::is_nothrow_move_constructible<TypeParam>::value, "moves cannot fail");
    static_assert(std::is_nothrow_move_assignable<TypeParam>::value, "moves cannot fail");
    TypeParam first, second;
    ASSERT_TRUE(GdiObjectMaker<TypeParam>::Make(first));
    ASSERT_TRUE(GdiObjectMaker<TypeParam>::Make(second));
    // Saved before the moves, because a moved-from wrapper returns null.
    const HGDIOBJ firstHandle = first.GetSafeHandle(), secondHandle = second.GetSafeHandle();
    {
        TypeParam moved(std::move(first));
        EXPECT_EQ(moved.GetSafeHandle(), firstHandle);
        EXPECT_EQ(first.GetSafeHandle(), nullptr);
        // Assigning over a held handle deletes that one and takes the other.
        moved = std::move(second);
        EXPECT_EQ(moved.GetSafeHandle(), secondHandle);
        EXPECT_EQ(second.GetSafeHandle(), nullptr);
        EXPECT_EQ(::GetObjectType(firstHandle), 0u);
        // The reference makes this a self-move without naming the same variable on both sides. An
        // assignment that deleted the old handle before taking the new one would destroy it here.
        TypeParam& self = moved;
        moved = std::move(self);  // keeps its handle
        EXPECT_EQ(moved.GetSafeHandle(), secondHandle);
        EXPECT_NE(::GetObjectType(secondHandle), 0u);
        // An empty wrapper moved over a held handle deletes it and leaves the target empty.
        TypeParam spare, empty;
        ASSERT_TRUE(GdiObjectMaker<TypeParam>::Make(spare));
        const HGDIOBJ spareHandle = spare.GetSafeHandle();
        spare = std::move(empty);
        EXPECT_EQ(spare.GetSafeHandle(), nullptr);
        EXPECT_EQ(::GetObjectType(spareHandle), 0u);
        // first outlives this block, so the handle must survive the destruction of moved.
        first = std::move(moved);
        EXPECT_EQ(first.GetSafeHandle(), secondHandle);
    }
    EXPECT_NE(::GetObjectType(secondHandle), 0u);  // first holds it now
    first.DeleteObject();
    EXPECT_EQ(::GetObjectType(secondHandle), 0u);
    // The wrapper is already empty, so a second delete reports failure.
    EXPECT_FALSE(first.DeleteObject());
}

TEST(GdiWrappersTest, RegionsCombine) {
    CRgn a, b, both;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(20, 0, 30, 10));
    // CombineRgn writes into an existing region, so the target needs a handle first, even one of
    // an empty rectangle.
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
    // The squares span x 0 to 10 and 20 to 30. The gap keeps the union from being one rectangle,
    // hence COMPLEXREGION, and x = 15 lies outside.
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(both.PtInRegion(5, 5));
    EXPECT_FALSE(both.PtInRegion(15, 5));
    EXPECT_TRUE(both.PtInRegion(CPoint(25, 5)));
    CRect box;
    EXPECT_EQ(both.GetRgnBox(&box), COMPLEXREGION);
    // The bounding box ignores the gap and runs from the leftmost edge, 0, to the rightmost, 30.
    EXPECT_EQ(box, CRect(0, 0, 30, 10));
    // The left square now starts at x = 5, so x = 2 falls outside.
    both.OffsetRgn(5, 0);
    EXPECT_FALSE(both.PtInRegion(2, 5));
    CRgn copy;
    ASSERT_TRUE(copy.CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(copy.CopyRgn(&both), COMPLEXREGION);
    EXPECT_TRUE(copy.EqualRgn(&both));
    CRgn empty;
    EXPECT_EQ(empty.CombineRgn(&a, &b, RGN_OR), ERROR);  // no handle to write into
}

TEST(GdiWrappersTest, MemoryDcDrawsIntoSelectedBitmap) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC((HDC) nullptr));
    CBitmap bitmap;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    // A negative height stores the top row first, so pixel (x, y) is found at bits[y * 8 + x].
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    ASSERT_TRUE(bitmap.CreateDIBSection(&info, &bits));
    ASSERT_NE(bits, nullptr);
    HBITMAP old = dc.SelectObject(&bitmap);
    EXPECT_EQ(dc.GetCurrentBitmap(), bitmap.GetSafeHandle());
    dc.FillSolidRect(0, 0, 8, 8, RGB(10, 20, 30));
    CBrush brush(RGB(200, 0, 0));
    // Right and bottom are exclusive: the brush covers 2 and 3 on both axes, making (3, 3) the
    // last red pixel.
    CRect inner(2, 2, 4, 4);
    dc.FillRect(&inner, &brush);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(200, 0, 0));
    ::GdiFlush();
    // GDI may batch drawing, so the flush must come before this direct read. A DIB pixel is laid
    // out as 0xRRGGBB, unlike COLORREF: red 200 is 0xC8, giving 0xC80000. The mask drops the
    // unused top byte.
    EXPECT_EQ(static_cast<DWORD*>(bits)[3 * 8 + 3] & 0xFFFFFF, 0xC80000u);
    // The setter returns the previous mode, and a new DC starts as OPAQUE.
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    // bitmap is destroyed before dc, and GDI does not delete a bitmap that is still selected, so
    // the old one goes back first.
    dc.SelectObject(old);
}

// Paint through a client DC of a real window, then read the screen back through another.
TEST(GdiWrappersTest, ClientDcPaintsTheWindow) {
    HWND hwnd = TestWindow();
    ASSERT_NE(hwnd, nullptr);
    FakeWnd wnd{hwnd};
    {
        CClientDC dc(&wnd);
        ASSERT_NE(dc.GetSafeHdc(), nullptr);
        dc.FillSolidRect(0, 0, 40, 30, RGB(0, 128, 255));
        // The arguments are x, y, width and height, so yellow covers 10 to 14 on both axes; (12,
        // 12) is inside and (2, 2) stays blue.
        dc.FillSolidRect(10, 10, 5, 5, RGB(255, 255, 0));
    }
    ::GdiFlush();
    {
        CClientDC dc(hwnd);
        CDC mem;
        ASSERT_TRUE(mem.CreateCompatibleDC(&dc));
        CBitmap copy;
        // The bitmap must match the window DC. A new memory DC holds a 1 x 1 monochrome bitmap,
        // and a bitmap compatible with that would lose the colours.
        ASSERT_TRUE(copy.CreateCompatibleBitmap(&dc, 40, 30));
        HBITMAP old = mem.SelectObject(&copy);
        ASSERT_TRUE(mem.BitBlt(0, 0, 40, 30, &dc, 0, 0, SRCCOPY));
        EXPECT_EQ(mem.GetPixel(2, 2), RGB(0, 128, 255));
        EXPECT_EQ(mem.GetPixel(12, 12), RGB(255, 255, 0));
        mem.SelectObject(old);
    }
}

TEST(GdiWrappersTest, PaintDcValidatesTheWindow) {
    HWND hwnd = TestWindow();
    ASSERT_NE(hwnd, nullptr);
    ::InvalidateRect(hwnd, nullptr, FALSE);
    // The window must have a pending update region here, or the final check would pass without any
    // painting.
    EXPECT_TRUE(::GetUpdateRect(hwnd, nullptr, FALSE));
    {
        FakeWnd wnd{hwnd};
        CPaintDC dc(&wnd);
        EXPECT_NE(dc.GetSafeHdc(), nullptr);
        // A paint DC is given back through EndPaint, not DeleteDC, so the wrapper must not count
        // as its owner.
        EXPECT_FALSE(dc.IsOwner());
    }
    EXPECT_FALSE(::GetUpdateRect(hwnd, nullptr, FALSE));
}
