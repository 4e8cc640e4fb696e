// GDI objects of the render caches: a dialog of many drawn controls takes about one per control
// while it is up and gives every one back when it closes. The system's own count is not answered
// under Wine, so the objects are counted twice: by the caches' own counter, and by this program's
// imports of the calls that make and delete DCs and bitmaps, which sees every such object the
// framework makes whatever its code does. Beside that, a cache's copy from its memory puts the
// pixels it was asked for where it was asked, whatever rows and columns.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/ScreenPixels.h"
#include "core/drawing/CRenderCache.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <functional>
#include <string>
#include <unordered_set>

namespace {

using namespace testpump;

// The DCs and bitmaps made through this program's imports of gdi32 and not yet deleted.
class GdiImportCounter {
public:
    GdiImportCounter() {
        s_live = this;
        Patch(TRUE);
    }
    ~GdiImportCounter() {
        Patch(FALSE);
        s_live = nullptr;
    }
    size_t Live() const { return dcs.size() + bitmaps.size(); }
    // Every import was found and redirected.
    bool Hooked() const { return hooked == kCalls; }

private:
    // The real calls, as the import table held them before it was patched (the address of an
    // imported function taken in code may be a stub that jumps through that very table).
    enum { kMakeDC, kMakeBitmap, kMakeDib, kFreeDC, kFreeObject, kCalls };
    static void* s_real[kCalls];

    static HDC WINAPI MakeDC(HDC like) {
        HDC dc = reinterpret_cast<HDC(WINAPI*)(HDC)>(s_real[kMakeDC])(like);
        if (dc && s_live) s_live->dcs.insert(dc);
        return dc;
    }
    static HBITMAP WINAPI MakeBitmap(HDC like, int w, int h) {
        HBITMAP b = reinterpret_cast<HBITMAP(WINAPI*)(HDC, int, int)>(s_real[kMakeBitmap])(like, w, h);
        if (b && s_live) s_live->bitmaps.insert(b);
        return b;
    }
    static HBITMAP WINAPI MakeDib(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                  DWORD offset) {
        HBITMAP b = reinterpret_cast<HBITMAP(WINAPI*)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD)>(
            s_real[kMakeDib])(dc, info, usage, bits, section, offset);
        if (b && s_live) s_live->bitmaps.insert(b);
        return b;
    }
    static BOOL WINAPI FreeDC(HDC dc) {
        const BOOL ok = reinterpret_cast<BOOL(WINAPI*)(HDC)>(s_real[kFreeDC])(dc);
        if (ok && s_live) s_live->dcs.erase(dc);
        return ok;
    }
    static BOOL WINAPI FreeObject(HGDIOBJ o) {
        const BOOL ok = reinterpret_cast<BOOL(WINAPI*)(HGDIOBJ)>(s_real[kFreeObject])(o);
        if (ok && s_live) s_live->bitmaps.erase(static_cast<HBITMAP>(o));
        return ok;
    }

    // Puts the counting calls into the program's import table (or the real ones back), found by
    // the names the table imports them by.
    void Patch(BOOL hook) {
        const struct {
            const char* name;
            void* counting;
        } calls[kCalls] = {
            {"CreateCompatibleDC", reinterpret_cast<void*>(&MakeDC)},
            {"CreateCompatibleBitmap", reinterpret_cast<void*>(&MakeBitmap)},
            {"CreateDIBSection", reinterpret_cast<void*>(&MakeDib)},
            {"DeleteDC", reinterpret_cast<void*>(&FreeDC)},
            {"DeleteObject", reinterpret_cast<void*>(&FreeObject)},
        };
        BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        hooked = 0;
        for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
            if (_stricmp(reinterpret_cast<char*>(base + imp->Name), "gdi32.dll") != 0 || !imp->OriginalFirstThunk)
                continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const char* name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
                for (int i = 0; i < kCalls; ++i) {
                    if (strcmp(name, calls[i].name) != 0) continue;
                    if (hook) s_real[i] = reinterpret_cast<void*>(slots->u1.Function);
                    DWORD was = 0;
                    VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &was);
                    slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook ? calls[i].counting : s_real[i]);
                    VirtualProtect(&slots->u1.Function, sizeof(void*), was, &was);
                    ++hooked;
                }
            }
        }
    }

    std::unordered_set<HDC> dcs;
    std::unordered_set<HBITMAP> bitmaps;
    int hooked = 0;
    static GdiImportCounter* s_live;
};
void* GdiImportCounter::s_real[GdiImportCounter::kCalls] = {};
GdiImportCounter* GdiImportCounter::s_live = nullptr;

const int kColumns = 200;
const int kRows = 100;
const int kCell = 4;

COLORREF CellColour(int column, int row) { return RGB(column, row * 2, (column + row) % 2 ? 255 : 0); }

// kColumns x kRows opaque rectangles of kCell pixels, each of its own colour, over a grey dialog.
std::wstring ManyRectsXml() {
    std::wstring xml = L"<dlg title='Many' width='" + std::to_wstring(kColumns * kCell + 20) + L"' height='" +
                       std::to_wstring(kRows * kCell + 20) + L"' crbk='808080'><body>";
    xml.reserve(static_cast<size_t>(kColumns) * kRows * 64);
    wchar_t one[128];
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const COLORREF c = CellColour(column, row);
            const int x = 10 + column * kCell, y = 10 + row * kCell;
            swprintf(one, 128, L"<rect pos='%d,%d,%d,%d' color='%02X%02X%02X'/>", x, y, x + kCell, y + kCell,
                     GetRValue(c), GetGValue(c), GetBValue(c));
            xml += one;
        }
    }
    return xml + L"</body></dlg>";
}

class RenderCacheHandlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    }
    void TearDown() override { OrvSystem::Release(); }

    // Opens the dialog of xml, asks wrongPixels how many of the places it reads from the window are
    // not what they should be, and checks that the dialog's controls, all drawn, hold about one GDI
    // object each while it is up and none once it is closed.
    void OpenCountAndClose(const std::wstring& xml, int controls, const std::function<int(HDC)>& wrongPixels) {
        GdiImportCounter imports;
        ASSERT_TRUE(imports.Hooked());
        const size_t importsBefore = imports.Live();
        const long cachesBefore = CRenderCache::LiveHandles();

        auto* d = new CDlgBase(102, nullptr);
        d->SetXmlContent(xml.c_str());
        ASSERT_TRUE(d->Create(102u, nullptr));
        HWND hwnd = d->GetSafeHwnd();
        Pump(60);
        UpdateWindow(hwnd);
        HDC wnd = GetDC(hwnd);
        EXPECT_EQ(wrongPixels(wnd), 0);
        ReleaseDC(hwnd, wnd);

        const double perControl = static_cast<double>(imports.Live() - importsBefore) / controls;
        const double countedPerControl = static_cast<double>(CRenderCache::LiveHandles() - cachesBefore) / controls;
        printf("GDI objects per drawn control: %.3f made through the imports, %.3f counted by the kept images\n",
               perControl, countedPerControl);
        EXPECT_LE(perControl, 1.1);
        EXPECT_GE(countedPerControl, 1.0);  // every control drew through an image of its own
        EXPECT_LE(countedPerControl, 1.1);

        d->DestroyWindow();
        delete d;
        Pump(50);
        EXPECT_EQ(imports.Live(), importsBefore);
        EXPECT_EQ(CRenderCache::LiveHandles(), cachesBefore);
    }
    OrvSystem* sys = nullptr;
};

// Regression: every drawn control kept a memory DC and a bitmap while its dialog was up, two
// objects of the system's budget of 10,000 per process; a dialog of 50,000 spent them all.
TEST_F(RenderCacheHandlesTest, DialogOfTwentyThousandDrawnControlsTakesAboutOneObjectEachAndGivesThemBack) {
    OpenCountAndClose(ManyRectsXml(), kColumns * kRows, [](HDC wnd) {
        // Pixels of cells spread over the whole dialog.
        int wrong = 0;
        for (int row = 0; row < kRows; row += 33) {
            for (int column = 0; column < kColumns; column += 39) {
                const POINT at{10 + column * kCell + 1, 10 + row * kCell + 2};
                const COLORREF seen = screenpixels::PixelOf(wnd, at);
                if (screenpixels::Near(seen, CellColour(column, row), 2)) continue;
                ++wrong;
                ADD_FAILURE() << "cell " << column << "," << row << ": " << screenpixels::Text(seen) << ", not "
                              << screenpixels::Text(CellColour(column, row));
            }
        }
        return wrong;
    });
}

// Regression: a label kept two images, its shown window and its glyphs, each with a DC of its
// own; now the glyphs of a small text are kept in memory and its window needs a DC only while it
// is composed.
TEST_F(RenderCacheHandlesTest, DialogOfManyLabelsTakesAboutOneObjectEachAndGivesThemBack) {
    const int columns = 20, rows = 50, width = 60, height = 16;
    std::wstring xml = L"<dlg title='Labels' width='" + std::to_wstring(columns * width + 20) + L"' height='" +
                       std::to_wstring(rows * height + 20) + L"' crbk='FFFFFF'><body>";
    wchar_t one[160];
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int x = 10 + column * width, y = 10 + row * height;
            swprintf(one, 160, L"<text pos='%d,%d,%d,%d' title='WWW %d' crtext='000000'/>", x, y, x + width, y + height,
                     row * columns + column);
            xml += one;
        }
    }
    xml += L"</body></dlg>";
    OpenCountAndClose(xml, columns * rows, [&](HDC wnd) {
        // Labels spread over the dialog: some pixel of each is dark ink.
        int blank = 0;
        for (int row = 0; row < rows; row += 12) {
            for (int column = 0; column < columns; column += 7) {
                bool ink = false;
                for (int x = 0; x < 30 && !ink; ++x) {
                    for (int y = 2; y < height - 2 && !ink; ++y)
                        ink = GetRValue(screenpixels::PixelOf(wnd, {10 + column * width + x, 10 + row * height + y})) <
                              128;
                }
                if (ink) continue;
                ++blank;
                ADD_FAILURE() << "label " << column << "," << row << " shows no ink";
            }
        }
        return blank;
    });
}

// The pixel (3, 3) of an 8 x 8 cache filled by GDI+ with half-transparent red, as copied out.
DWORD HalfRedAsCopied(CRenderCache& cache) {
    HDC drawn = cache.Select();
    if (!drawn) return 0;
    {
        Gdiplus::Graphics graphics(drawn);
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        Gdiplus::SolidBrush half(Gdiplus::Color(128, 255, 0, 0));
        graphics.FillRectangle(&half, 0, 0, 8, 8);
    }
    void* bits = nullptr;
    HBITMAP target = Create32BitTopDownDib(8, 8, &bits);
    if (!target) return 0;
    HDC dest = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dest, target);
    DWORD pixel = 0;
    if (cache.CopyTo(dest, 0, 0, 8, 8, 0, 0)) {
        GdiFlush();
        pixel = static_cast<const DWORD*>(bits)[3 * 8 + 3];
    }
    SelectObject(dest, old);
    DeleteDC(dest);
    DeleteObject(target);
    return pixel;
}

// A cache made while a layered popup draws keeps the per-pixel alpha its drawing gives: the popup is
// shown through that alpha. Half-transparent red is copied out as red at half alpha, premultiplied.
TEST_F(RenderCacheHandlesTest, ACacheMadeInAnAlphaScopeKeepsTheAlphaItsDrawingGives) {
    CRenderCache kept;
    {
        CRenderCache::AlphaScope keepAlpha;
        ASSERT_TRUE(kept.Create(8, 8));
    }
    const DWORD pixel = HalfRedAsCopied(kept);
    EXPECT_NEAR(static_cast<int>(pixel >> 24), 128, 2) << std::hex << pixel;
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 128, 2) << std::hex << pixel;
    EXPECT_EQ(pixel & 0xFFFF, 0u) << std::hex << pixel;

    CRenderCache plain;
    ASSERT_TRUE(plain.Create(8, 8));
    if (HalfRedAsCopied(plain) >> 24 == pixel >> 24)
        printf(
            "note: here a bitmap made like the screen keeps the alpha too, so this cannot show that a cache "
            "made outside the scope would lose it\n");
}

// The quadrant colour of pixel (x, y) of the 40 x 30 test cache.
COLORREF QuadrantColour(int x, int y) {
    static const COLORREF colours[4] = {RGB(200, 0, 0), RGB(0, 180, 0), RGB(0, 0, 220), RGB(230, 200, 10)};
    return colours[(x >= 20 ? 1 : 0) + (y >= 15 ? 2 : 0)];
}

// Copies from the memory of a cache land where a copy through a DC would put them: any columns and
// rows of it (a control's looks are cells side by side or one above the other, a list copies from a
// row offset), into a DC whose origin is moved as a scrolled panel's is; a rectangle outside the
// image copies nothing and says so. Both ways of drawing a cache: through the thread's drawing
// surface, and straight into the image (a layered popup's controls).
void CheckCopies(CRenderCache& cache) {
    ASSERT_TRUE(cache.Create(40, 30));
    HDC drawn = cache.Select();
    ASSERT_NE(drawn, nullptr);
    for (int q = 0; q < 4; ++q) {
        const int x = q % 2 ? 20 : 0, y = q / 2 ? 15 : 0;
        const RECT rc = {x, y, x + 20, y + 15};
        HBRUSH brush = CreateSolidBrush(QuadrantColour(x, y));
        FillRect(drawn, &rc, brush);
        DeleteObject(brush);
    }
    GdiFlush();

    void* bits = nullptr;
    HBITMAP target = Create32BitTopDownDib(100, 80, &bits);
    ASSERT_NE(target, nullptr);
    HDC dest = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dest, target);
    const COLORREF ground = RGB(1, 2, 3);
    const struct {
        const char* what;
        int x, y, w, h, sx, sy;
        POINT origin;
    } cases[] = {
        {"the whole image", 5, 6, 40, 30, 0, 0, {0, 0}},
        {"a column of cells", 50, 10, 20, 30, 20, 0, {0, 0}},
        {"the lower rows", 7, 40, 40, 15, 0, 15, {0, 0}},
        {"a middle piece", 60, 50, 20, 10, 10, 10, {0, 0}},
        {"a corner, the origin moved", 30, 30, 12, 9, 25, 18, {-13, -7}},
    };
    for (const auto& c : cases) {
        const RECT all = {0, 0, 100, 80};
        SetViewportOrgEx(dest, 0, 0, nullptr);
        HBRUSH brush = CreateSolidBrush(ground);
        FillRect(dest, &all, brush);
        DeleteObject(brush);
        SetViewportOrgEx(dest, c.origin.x, c.origin.y, nullptr);
        ASSERT_TRUE(cache.CopyTo(dest, c.x, c.y, c.w, c.h, c.sx, c.sy)) << c.what;
        SetViewportOrgEx(dest, 0, 0, nullptr);
        GdiFlush();
        int wrong = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 100; ++x) {
                const int lx = x - c.origin.x, ly = y - c.origin.y;
                const bool inside = lx >= c.x && lx < c.x + c.w && ly >= c.y && ly < c.y + c.h;
                const COLORREF want = inside ? QuadrantColour(c.sx + lx - c.x, c.sy + ly - c.y) : ground;
                if (GetPixel(dest, x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << c.what << ": pixel " << x << "," << y << " is "
                                  << screenpixels::Text(GetPixel(dest, x, y)) << ", not " << screenpixels::Text(want);
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
    // Outside the image: nothing copied.
    const RECT all = {0, 0, 100, 80};
    HBRUSH brush = CreateSolidBrush(ground);
    FillRect(dest, &all, brush);
    DeleteObject(brush);
    EXPECT_FALSE(cache.CopyTo(dest, 0, 0, 41, 30, 0, 0));
    EXPECT_FALSE(cache.CopyTo(dest, 0, 0, 10, 10, 35, 0));
    EXPECT_FALSE(cache.CopyTo(dest, 0, 0, 10, 10, 0, 25));
    EXPECT_FALSE(cache.CopyTo(dest, 0, 0, 10, 10, -1, 0));
    GdiFlush();
    EXPECT_EQ(GetPixel(dest, 2, 2), ground);
    SelectObject(dest, old);
    DeleteDC(dest);
    DeleteObject(target);
}

TEST(RenderCacheCopyTest, CopiesTheRowsAndColumnsAskedForToTheLogicalPlaceAsked) {
    {
        SCOPED_TRACE("drawn through the drawing surface");
        CRenderCache cache;
        CheckCopies(cache);
    }
    SCOPED_TRACE("drawn into straight");
    CRenderCache::AlphaScope keepAlpha;
    CRenderCache cache;
    CheckCopies(cache);
}

}  // namespace
