// GDI objects of the render caches: a dialog of many drawn controls takes about one per control
// while it is up and gives every one back when it closes. The system's own count is not answered
// under Wine, so the objects are counted twice: by the caches' own counter, and by this program's
// imports of the calls that make and delete DCs and bitmaps, which sees every such object the
// framework makes whatever its code does.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/ScreenPixels.h"
#include "core/drawing/CRenderCache.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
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
    OrvSystem* sys = nullptr;
};

// Regression: every drawn control kept a memory DC and a bitmap while its dialog was up, two
// objects of the system's budget of 10,000 per process; a dialog of 50,000 spent them all.
TEST_F(RenderCacheHandlesTest, DialogOfTwentyThousandDrawnControlsTakesAboutOneObjectEachAndGivesThemBack) {
    const std::wstring xml = ManyRectsXml();
    GdiImportCounter imports;
    ASSERT_TRUE(imports.Hooked());
    const size_t importsBefore = imports.Live();
    const long cachesBefore = CRenderCache::LiveHandles();
    const int controls = kColumns * kRows;

    auto* d = new CDlgBase(102, nullptr);
    d->SetXmlContent(xml.c_str());
    ASSERT_TRUE(d->Create(102u, nullptr));
    HWND hwnd = d->GetSafeHwnd();
    Pump(60);
    UpdateWindow(hwnd);
    // Pixels of cells spread over the whole dialog, read back from the window.
    HDC wnd = GetDC(hwnd);
    int wrong = 0;
    for (int row = 0; row < kRows; row += 33) {
        for (int column = 0; column < kColumns; column += 39) {
            const POINT at{10 + column * kCell + 1, 10 + row * kCell + 2};
            const COLORREF seen = screenpixels::PixelOf(wnd, at);
            if (!screenpixels::Near(seen, CellColour(column, row), 2)) {
                ++wrong;
                ADD_FAILURE() << "cell " << column << "," << row << ": " << screenpixels::Text(seen) << ", not "
                              << screenpixels::Text(CellColour(column, row));
            }
        }
    }
    ReleaseDC(hwnd, wnd);
    EXPECT_EQ(wrong, 0);

    const double perControl = static_cast<double>(imports.Live() - importsBefore) / controls;
    const double cachesPerControl = static_cast<double>(CRenderCache::LiveHandles() - cachesBefore) / controls;
    printf("GDI objects per drawn control: %.3f made through the imports, %.3f counted by the caches\n", perControl,
           cachesPerControl);
    EXPECT_LE(perControl, 1.1);
    EXPECT_GE(cachesPerControl, 1.0);  // every control drew through a cache of its own
    EXPECT_LE(cachesPerControl, 1.1);

    d->DestroyWindow();
    delete d;
    Pump(50);
    EXPECT_EQ(imports.Live(), importsBefore);
    EXPECT_EQ(CRenderCache::LiveHandles(), cachesBefore);
}

}  // namespace
