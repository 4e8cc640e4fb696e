// Benchmark: one frame of a page slide in a 600 x 400 tab control, as the dialog's tick makes it:
// the tick moves the slide on, and the paint draws the strip from its cache and the two pages at
// their places (the leaving page from its kept picture, the coming page drawn on what lies under
// the control). Printed in units of one BitBlt of the control's area from a memory DC into the
// window's buffer, the unit and the frame timed alternately in the same run; warm (frames of a
// running slide) beside cold (the first frame of a control just made, its slide surfaces not yet
// there). Heap allocations and GDI objects per frame are counted; under Wine GetGuiResources
// answers 0, which the output says.
#include "bench/BenchClock.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "controls/containers/COrvTabCtrl.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/AllocationCounter.h"

namespace {
const int kOps = 200;
const int kRounds = 7;
const int kColdControls = 9;
const int kWidth = 600, kHeight = 400;
const int kLeft = 10, kTop = 10;  // the control's place in the window's buffer

// Stands for the dialog: a repaint request with a changed picture marks the control stale.
class BenchParent : public COrvObject {
public:
    LRESULT OnControlUpdate(CRect, BOOL bUpdate, CControlBase* control) override {
        if (bUpdate && control) control->SetUpdate(FALSE, 0);
        return 0;
    }
};

// Three pages, each a filled background and a few framed rectangles, as a settings page might be.
const wchar_t kXml[] =
    L"<tabctrl name='bench' pos='10,10,610,410' tab-height='32' item-width='120' crtext='FFFFFF' "
    L"animate='1' animate-count='10'>"
    L" <tab name='a' title='Buttons' pos='0,32,-0,-0'><rect pos='0,0,-0,-0' color='304050'/>"
    L"  <rect pos='20,20,280,120' color='A03030' crframe='FFFFFF'/><rect pos='300,20,-20,120' color='30A030'/>"
    L"  <rect pos='20,140,-20,-20' color='3030A0' crframe='FFFFFF'/></tab>"
    L" <tab name='b' title='Texts' pos='0,32,-0,-0'><rect pos='0,0,-0,-0' color='503040'/>"
    L"  <rect pos='20,20,-20,180' color='A0A030'/><rect pos='20,200,-20,-20' color='30A0A0' crframe='000000'/></tab>"
    L" <tab name='c' title='Values' pos='0,32,-0,-0'><rect pos='0,0,-0,-0' color='405030'/></tab>"
    L"</tabctrl>";

COrvTabCtrl* MakeTabs(HWND host, BenchParent& parent) {
    COrvTabCtrl* tab = new COrvTabCtrl(host, &parent);
    CXmlDocument doc;
    doc.LoadText(kXml);
    tab->Load(doc.GetChild(L"tabctrl"), TRUE);
    return tab;
}

void Paint(COrvTabCtrl& tab, Surface& s) {
    // As the dialog does for the invalidated area: the background under it, then the control.
    FillRect(s.dc, &static_cast<const RECT&>(RECT{kLeft, kTop, kLeft + kWidth, kTop + kHeight}),
             static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    CDC dc(s.dc);
    tab.Draw(dc, CRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight));
    dc.Detach();
}

// Keeps a slide running: a finished one is followed by a switch to another tab (not timed).
void KeepSliding(COrvTabCtrl& tab) {
    if (tab.IsSliding()) return;
    tab.SetSelectItem((tab.GetSelectItem() + 1) % tab.GetItemCount());
}

double TimeFrames(COrvTabCtrl& tab, Surface& s, int count) {
    double total = 0;
    for (int i = 0; i < count; ++i) {
        KeepSliding(tab);
        const double t0 = BenchSeconds();
        tab.OnTimer();
        Paint(tab, s);
        GdiFlush();
        total += BenchSeconds() - t0;
    }
    return total / count;
}

// The same paint with no slide running: the strip and the current page.
double TimeStill(COrvTabCtrl& tab, Surface& s, int count) {
    const double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) Paint(tab, s);
    GdiFlush();
    return (BenchSeconds() - t0) / count;
}

// The background fill alone, which the dialog does before the control draws.
double TimeFills(Surface& s, int count) {
    const RECT rc = {kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    const double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) FillRect(s.dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    GdiFlush();
    return (BenchSeconds() - t0) / count;
}

double TimeBlits(Surface& from, Surface& to, int count) {
    const double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) BitBlt(to.dc, kLeft, kTop, kWidth, kHeight, from.dc, kLeft, kTop, SRCCOPY);
    GdiFlush();
    return (BenchSeconds() - t0) / count;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }
}  // namespace

int main() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    CString folder;
    folder.Format(L"%sorvtabbench_%lu\\", base, GetCurrentProcessId());
    CreateDirectoryW(folder, nullptr);
    OrvSystem::SetExePath(folder);
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    if (!OrvSystem::HasInstance()) {
        std::printf("tab_slide: the system did not start\n");
        return 1;
    }
    CLogWriter::GetInstance()->SetLogPath(folder + L"bench.log");
    // Pages are made for a host window; a message-only window serves.
    HWND host = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

    BenchParent parent;
    // The window's painting buffer (each paint fills what it draws over), and a source for the unit copy.
    Surface surface(kLeft + kWidth + 10, kTop + kHeight + 10, CLR_INVALID);
    Surface source(kLeft + kWidth + 10, kTop + kHeight + 10, RGB(0, 0, 0));
    COrvTabCtrl* tab = MakeTabs(host, parent);
    Paint(*tab, surface);
    TimeFrames(*tab, surface, 30);  // warm-up: the strip's cache, the pages' caches, the slide surfaces
    TimeBlits(source, surface, 30);
    double unit = -1, warm = -1;
    for (int r = 0; r < kRounds; ++r) {
        const double u = TimeBlits(source, surface, kOps);
        const double w = TimeFrames(*tab, surface, kOps);
        if (unit < 0 || u < unit) unit = u;
        if (warm < 0 || w < warm) warm = w;
    }
    double fill = -1;
    for (int r = 0; r < kRounds; ++r) {
        const double f = TimeFills(surface, kOps);
        if (fill < 0 || f < fill) fill = f;
    }
    std::vector<double> colds, coldUnits;
    for (int c = 0; c < kColdControls; ++c) {
        coldUnits.push_back(TimeBlits(source, surface, 1));
        COrvTabCtrl* fresh = MakeTabs(host, parent);
        Paint(*fresh, surface);  // the first paint renders the strip and keeps the page's picture
        fresh->SetSelectItem(1);
        colds.push_back(TimeFrames(*fresh, surface, 1));
        delete fresh;
    }
    // Counted over whole slides, the switches between them left out.
    long allocations = 0;
    const DWORD gdiBefore = GdiObjects();
    DWORD gdiMax = gdiBefore;
    for (int i = 0; i < kOps; ++i) {
        KeepSliding(*tab);
        const long before = g_allocations;
        tab->OnTimer();
        Paint(*tab, surface);
        allocations += g_allocations - before;
        gdiMax = std::max(gdiMax, GdiObjects());
    }
    const DWORD gdiAfter = GdiObjects();
    while (tab->IsSliding()) tab->OnTimer();
    double still = -1;
    for (int r = 0; r < kRounds; ++r) {
        const double t = TimeStill(*tab, surface, kOps);
        if (still < 0 || t < still) still = t;
    }

    std::printf(
        "tab_slide: one slide frame (tick + paint) of a %d x %d tab control with three pages, %d frames per round, "
        "best of %d alternated rounds; cold = first frame of a new control, median of %d\n",
        kWidth, kHeight, kOps, kRounds, kColdControls);
    std::printf("unit: one BitBlt of the control's area, memory DC into the window's buffer\n");
    std::printf("  unit        warm %8.2f us   cold %8.2f us\n", unit * 1e6, Median(coldUnits) * 1e6);
    std::printf("  slide frame warm %8.2f us   ratio %5.2f (target at most 6)\n", warm * 1e6, warm / unit);
    BenchVerdict("tab_slide", "slide frame / BitBlt of the control", warm / unit, 6);
    std::printf("  slide frame cold %8.2f us   ratio %5.2f to the warm unit\n", Median(colds) * 1e6,
                Median(colds) / unit);
    std::printf("  of which the background fill (the dialog's part) %8.2f us, ratio %5.2f\n", fill * 1e6, fill / unit);
    std::printf("  the same paint with no slide running %8.2f us, ratio %5.2f\n", still * 1e6, still / unit);
    std::printf("  heap allocations per frame: %.2f (%ld in %d frames)\n", static_cast<double>(allocations) / kOps,
                allocations, kOps);
    if (gdiBefore == 0 && gdiAfter == 0)
        std::printf("  GDI objects: GetGuiResources answers 0 here (Wine does not count them); not measured\n");
    else
        std::printf("  GDI objects: %lu before, at most %lu during, %lu after %d frames\n", gdiBefore, gdiMax, gdiAfter,
                    kOps);

    delete tab;
    DestroyWindow(host);
    OrvSystem::Release();
    OrvSystem::SetExePath(CString());
    CLogWriter::DestroyInstance();
    DeleteFileW(folder + L"bench.log");
    RemoveDirectoryW(folder);
    return 0;
}
