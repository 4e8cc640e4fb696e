// Benchmark: one animation tick of a dialog holding 20 animated GIFs that all step on that tick
// (the dialog's tick handler, then the paint it asks for), against one BitBlt of the dialog's
// client area from a memory DC to the window. A step only picks another cached cell, so a tick
// should cost no more than about two such blits. Prints the cold first tick beside the warm best,
// the first rendering of the caches, and heap allocations per tick.
// Argument: [module holding dialog template 102] (default: the demo program built beside it).
#include "bench/BenchClock.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "bench/DemoProgram.h"
#include "controls/basic/COrvAnimateImage.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestImageFiles.h"
#include "windows/CDlgBase.h"
#include <cstdio>
#include <shellapi.h>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"

namespace {
using demoprogram::DefaultTemplateModule;
using demoprogram::FullPath;
using demoprogram::Pump;

const UINT kTemplateId = 102;
const int kImages = 20;
const int kColumns = 5;
const int kCell = 32;
const int kGap = 8;
const int kFrames = 4;
const int kOps = 200;
const int kRounds = 7;

// A GIF of kFrames solid kCell x kCell frames, each shown for 2/100 s (one tick).
std::string AnimatedGif() {
    const COLORREF palette[4] = {RGB(0xE0, 0x40, 0x40), RGB(0x40, 0xE0, 0x40), RGB(0x40, 0x40, 0xE0),
                                 RGB(0xF0, 0xF0, 0x40)};
    testimages::GifBuilder gif(kCell, kCell, palette);
    gif.Loop();
    for (int f = 0; f < kFrames; ++f) gif.Frame({f % 4, 2});
    return gif.Bytes();
}

bool WriteFile(const CString& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const BOOL ok = ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
    return ok && put == bytes.size();
}

// The dialog's animation tick, which its timer otherwise delivers every 30 ms.
struct Dialog {
    CDlgBase* dlg;
    void Tick() { dlg->OnAnimationTick(); }
    // Seconds per tick, each tick followed by the paint it asked for.
    double Ticks(int count) {
        HWND wnd = dlg->GetSafeHwnd();
        double t0 = BenchSeconds();
        for (int i = 0; i < count; ++i) {
            Tick();
            UpdateWindow(wnd);
        }
        GdiFlush();
        return (BenchSeconds() - t0) / count;
    }
    // The two halves of a tick timed apart: the walk with its repaint requests (the window keeps
    // them until it is validated once at the end), and the paint of the same area by itself.
    double WalksOnly(int count) {
        HWND wnd = dlg->GetSafeHwnd();
        double t0 = BenchSeconds();
        for (int i = 0; i < count; ++i) Tick();
        const double sec = (BenchSeconds() - t0) / count;
        UpdateWindow(wnd);
        return sec;
    }
    double PaintsOnly(int count, const RECT& area) {
        HWND wnd = dlg->GetSafeHwnd();
        double t0 = BenchSeconds();
        for (int i = 0; i < count; ++i) {
            InvalidateRect(wnd, &area, TRUE);
            UpdateWindow(wnd);
        }
        GdiFlush();
        return (BenchSeconds() - t0) / count;
    }
};

// The dialog's window with a WM_PAINT that only begins and ends the paint: the floor that any
// tick painting through WM_PAINT pays on this window system.
WNDPROC g_dialogProc = nullptr;

LRESULT CALLBACK BarePaintProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(wnd, &ps);
        EndPaint(wnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return CallWindowProcW(g_dialogProc, wnd, msg, wParam, lParam);
}

double BarePaintCycles(HWND wnd, const RECT& area, int count) {
    g_dialogProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BarePaintProc)));
    double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) {
        InvalidateRect(wnd, &area, TRUE);
        UpdateWindow(wnd);
    }
    GdiFlush();
    const double sec = (BenchSeconds() - t0) / count;
    SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialogProc));
    return sec;
}

// Seconds per BitBlt of the client area from a memory DC holding what the window shows.
double Blits(HWND wnd, int width, int height, int count) {
    HDC wdc = GetDC(wnd);
    double sec;
    {
        Surface mem(width, height, CLR_INVALID, wdc);
        BitBlt(mem.dc, 0, 0, width, height, wdc, 0, 0, SRCCOPY);
        double t0 = BenchSeconds();
        for (int i = 0; i < count; ++i) BitBlt(wdc, 0, 0, width, height, mem.dc, 0, 0, SRCCOPY);
        GdiFlush();
        sec = (BenchSeconds() - t0) / count;
    }
    ReleaseDC(wnd, wdc);
    return sec;
}
}  // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    CString templateModule = argv && argc > 1 ? FullPath(argv[1]) : DefaultTemplateModule();
    if (argv) LocalFree(argv);
    HMODULE resources = LoadLibraryExW(templateModule.GetString(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!resources || !FindResourceW(resources, MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
        std::printf("animated_images: no dialog template %u in %ls\n", kTemplateId, templateModule.GetString());
        return 1;
    }
    AfxSetResourceHandle(resources);

    // A skin folder of its own: the resource index and the GIF, removed at the end.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    CString folder;
    folder.Format(L"%sorv_bench_anim_%lu\\", temp, GetCurrentProcessId());
    CreateDirectoryW(folder, nullptr);
    CreateDirectoryW(folder + L"xml", nullptr);
    const CString gif = folder + L"steps.gif";
    WriteFile(gif, AnimatedGif());
    WriteFile(folder + L"xml\\resource.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n");
    OrvSystem::SetExePath(folder);
    new OrvSystem(GetModuleHandleW(nullptr), 0, CString(), 1, kTemplateId, CString());

    const int rows = (kImages + kColumns - 1) / kColumns;
    const int width = kGap + kColumns * (kCell + kGap), height = kGap + rows * (kCell + kGap);
    CString xml;
    xml.Format(L"<dlg width='%d' height='%d'><body>", width, height);
    for (int i = 0; i < kImages; ++i) {
        const int x = kGap + (i % kColumns) * (kCell + kGap), y = kGap + (i / kColumns) * (kCell + kGap);
        CString row;
        row.Format(L"<animateimg name='a%d' pos='%d,%d,%d,%d' img-gif='%s' run='1'/>", i, x, y, x + kCell, y + kCell,
                   gif.GetString());
        xml += row;
    }
    xml += L"</body></dlg>";
    auto* dlg = new CDlgBase(kTemplateId, nullptr);
    dlg->SetXmlContent(xml);
    if (!dlg->Create(kTemplateId, nullptr)) {
        std::printf("animated_images: the dialog was not created\n");
        return 1;
    }
    HWND wnd = dlg->GetSafeHwnd();
    dlg->ShowWindow(SW_SHOW);
    UpdateWindow(wnd);
    RECT client;
    GetClientRect(wnd, &client);
    const int cw = client.right, ch = client.bottom;
    int stepping = 0, frames = 0;
    for (CControlBase* c : dlg->GetControls()) {
        auto* image = dynamic_cast<COrvAnimateImage*>(c);
        if (image && image->IsGif() && image->IsRunning() && image->GetTicksPerFrame() == 1) ++stepping;
        if (image) frames = image->GetFrameCount();
    }
    Dialog d{dlg};

    // Cold: the first paint renders every cache (each GIF frame drawn into its cell); then the
    // first tick and the first blit, each timed alone.
    for (CControlBase* c : dlg->GetControls()) c->SetUpdate(FALSE, 0);
    InvalidateRect(wnd, nullptr, FALSE);
    double t0 = BenchSeconds();
    UpdateWindow(wnd);
    GdiFlush();
    const double firstRender = BenchSeconds() - t0;
    const double coldTick = d.Ticks(1);
    const double coldBlit = Blits(wnd, cw, ch, 1);

    // The dialog's own timer would tick between the rounds too; that does not change the figures.
    d.Ticks(20);
    Blits(wnd, cw, ch, 20);
    // The area the 20 images cover: what one tick invalidates.
    const RECT area = {kGap, kGap, width - kGap, height - kGap};
    double tick = -1, blit = -1, walk = -1, paint = -1, bare = -1;
    auto keepBest = [](double& best, double value) {
        if (best < 0 || value < best) best = value;
    };
    for (int r = 0; r < kRounds; ++r) {
        keepBest(tick, d.Ticks(kOps));
        keepBest(blit, Blits(wnd, cw, ch, kOps));
        keepBest(walk, d.WalksOnly(kOps));
        keepBest(paint, d.PaintsOnly(kOps, area));
        keepBest(bare, BarePaintCycles(wnd, area, kOps));
        Pump(5);
    }
    const long allocationsBefore = g_allocations;
    d.Ticks(kOps);
    const double allocationsPerTick = static_cast<double>(g_allocations - allocationsBefore) / kOps;
    bool stale = false;
    for (CControlBase* c : dlg->GetControls()) stale = stale || !c->IsUpdate();

    std::printf(
        "animated_images: dialog client %d x %d, %d animated GIFs of %d x %d with %d frames, %d of them step on every "
        "tick; %d operations per round, best of %d rounds, both sides alternated in each round\n",
        cw, ch, kImages, kCell, kCell, frames, stepping, kOps, kRounds);
    std::printf("unit: one BitBlt of the client area, memory DC to window DC: warm best %.2f us, cold first %.2f us\n",
                blit * 1e6, coldBlit * 1e6);
    const double ratio = tick / blit;
    std::printf("one tick (the dialog's tick steps all 20, then UpdateWindow paints what they invalidated):\n");
    std::printf("  warm best %.2f us, ratio %.2f (target at most 2) %s\n", tick * 1e6, ratio,
                ratio <= 2.0 ? "OK" : "MISSED");
    BenchVerdict("animated_images", "one tick / BitBlt of the client", ratio, 2, bare / blit);
    std::printf(
        "  of which the walk with its repaint requests %.2f us (ratio %.2f), the paint of their area %.2f us "
        "(ratio %.2f)\n",
        walk * 1e6, walk / blit, paint * 1e6, paint / blit);
    std::printf(
        "  floor: the same invalidate and UpdateWindow with a WM_PAINT that only begins and ends: %.2f us "
        "(ratio %.2f); the tick over that floor: %.2f us (ratio %.2f)\n",
        bare * 1e6, bare / blit, (tick - bare) * 1e6, (tick - bare) / blit);
    std::printf("  cold first tick after the caches were rendered: %.2f us, ratio %.2f to the cold blit\n",
                coldTick * 1e6, coldTick / coldBlit);
    std::printf("  heap allocations per tick: %.2f; caches stale after the ticks: %s\n", allocationsPerTick,
                stale ? "SOME (a step rendered)" : "none");
    std::printf("first paint rendering all %d caches (%d cells each, frames already decoded at load): %.2f ms\n",
                kImages, frames, firstRender * 1e3);
    std::printf(
        "left out: the timer's delivery of the tick (multimedia-timer thread and the message to the window), the "
        "decoding of the GIFs (done once, when the XML is loaded), and the X server's work after GdiFlush hands it "
        "the blits\n");

    delete dlg;
    OrvSystem::Release();
    DeleteFileW(gif);
    DeleteFileW(folder + L"xml\\resource.xml");
    RemoveDirectoryW(folder + L"xml");
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").GetString(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(folder + found.cFileName);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder);
    FreeLibrary(resources);
    return 0;
}
