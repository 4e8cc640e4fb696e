// Benchmark: repaint of the demo's main dialog with valid render caches, against one BitBlt of the
// same client area from a memory DC to the window. Prints the dialog's own paint work (the function
// its WM_PAINT calls), the whole invalidate-and-paint cycle, the same cycle for a plain window that
// paints with one BitBlt, and where the time goes, down to each top-level control. Names the
// controls that are still placeholders, whose drawing none of the figures holds.
// Arguments: [skin folder (holds xml\ and skins\)] [module holding dialog template 102].
#include "bench/BenchClock.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "bench/DemoProgram.h"
#include "bench/PlaceholderControls.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "core/model/CControlBase.h"
#include "core/model/CStandInControl.h"
#include <cstdio>
#include <shellapi.h>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

// Heap allocations are counted so the benchmark can show a repaint makes none.
#include "bench/AllocationCounter.h"

namespace {
using demoprogram::DefaultTemplateModule;
using demoprogram::FullPath;
using demoprogram::Pump;

const UINT kTemplateId = 102;
const int kOps = 300;
const int kRounds = 5;

CString WithSlash(CString path) {
    if (!path.IsEmpty() && path[path.GetLength() - 1] != L'\\') path += L'\\';
    return path;
}

// The demo skin beside this source file: <source>/../demo/skin, as a Wine path when built on Unix.
CString DefaultSkinFolder() {
    CString src(__FILE__);
    src.Replace(L'/', L'\\');
    int slash = src.ReverseFind(L'\\');
    CString folder = slash >= 0 ? src.Left(slash + 1) : CString();
    if (!folder.IsEmpty() && folder[0] == L'\\') folder = CString(L"Z:") + folder;
    return FullPath(folder + L"..\\demo\\skin\\");
}

std::vector<CString> ExistingLogs(const CString& folder) {
    std::vector<CString> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*.log").GetString(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(CString(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

void RemoveNewLogs(const CString& folder, const std::vector<CString>& before) {
    for (const CString& name : ExistingLogs(folder)) {
        if (std::find(before.begin(), before.end(), name) == before.end()) DeleteFileW((folder + name).GetString());
    }
}

// Seconds per invalidate-and-paint cycle of the whole client area.
double TimeCycles(HWND wnd, int count) {
    double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) {
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_NOFRAME);
        UpdateWindow(wnd);
    }
    GdiFlush();
    return (BenchSeconds() - t0) / count;
}

// What the window shows, into a surface made like the window's DC.
void CopyWindow(Surface& to, HDC window) { BitBlt(to.dc, 0, 0, to.width, to.height, window, 0, 0, SRCCOPY); }

// Seconds per BitBlt of the client area from a prepared memory DC to the window DC: the unit.
double TimeBlits(HWND wnd, int width, int height, int count) {
    HDC wdc = GetDC(wnd);
    double sec;
    {
        Surface mem(width, height, CLR_INVALID, wdc);
        CopyWindow(mem, wdc);
        double t0 = BenchSeconds();
        for (int i = 0; i < count; ++i) BitBlt(wdc, 0, 0, width, height, mem.dc, 0, 0, SRCCOPY);
        GdiFlush();
        sec = (BenchSeconds() - t0) / count;
    }
    ReleaseDC(wnd, wdc);
    return sec;
}

// Reaches the dialog's production paint functions.
struct PaintAccess : CDlgBase {
    using CDlgBase::DrawBackground;
    using CDlgBase::PaintClient;
};

// Seconds per call of the function the dialog's WM_PAINT calls, given the window DC and the whole
// client area: background and controls into the kept buffer, then one BitBlt to the window.
double TimeDialogPaints(CDlgBase* dlg, int width, int height, int count) {
    void (CDlgBase::*paint)(CDC&, CRect, CRect) = &PaintAccess::PaintClient;
    HWND wnd = dlg->GetSafeHwnd();
    double sec;
    {
        CDC dc(GetDC(wnd), FALSE);
        const CRect client(0, 0, width, height);
        double t0 = BenchSeconds();
        for (int i = 0; i < count; ++i) (dlg->*paint)(dc, client, client);
        GdiFlush();
        sec = (BenchSeconds() - t0) / count;
        ReleaseDC(wnd, dc.GetSafeHdc());
    }
    return sec;
}

// A plain window whose WM_PAINT does one BitBlt of its whole client area from a kept memory DC
// (bare: it only begins and ends the paint).
HDC g_plainSource = nullptr;

LRESULT CALLBACK PlainWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        if (g_plainSource) {
            RECT rc;
            GetClientRect(wnd, &rc);
            BitBlt(dc, 0, 0, rc.right, rc.bottom, g_plainSource, 0, 0, SRCCOPY);
        }
        EndPaint(wnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// A plain window beside the dialog, of the dialog's client size and with a copy of its window
// region, whose WM_PAINT does one BitBlt of the whole client area from a kept memory DC (or, with
// no source, only begins and ends the paint).
class PlainWindow {
public:
    PlainWindow(HWND dialog, int x, int y, int width, int height) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PlainWndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        wnd_ = CreateWindowExW(0, kClass, L"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                               wc.hInstance, nullptr);
        if (!wnd_) return;
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        if (GetWindowRgn(dialog, rgn) != ERROR)
            SetWindowRgn(wnd_, rgn, TRUE);  // the window owns it now
        else
            DeleteObject(rgn);
        HDC wdc = GetDC(dialog);
        source_ = new Surface(width, height, CLR_INVALID, wdc);
        CopyWindow(*source_, wdc);
        ReleaseDC(dialog, wdc);
        UpdateWindow(wnd_);
    }
    ~PlainWindow() {
        g_plainSource = nullptr;
        if (wnd_) DestroyWindow(wnd_);
        delete source_;
        UnregisterClassW(kClass, GetModuleHandleW(nullptr));
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    HWND Handle() const { return wnd_; }
    // Seconds per cycle; withBlit chooses the one-BitBlt paint or the empty one.
    double TimeCycles(int count, bool withBlit) {
        g_plainSource = withBlit && source_ ? source_->dc : nullptr;
        const double sec = ::TimeCycles(wnd_, count);
        g_plainSource = nullptr;
        return sec;
    }

private:
    static constexpr const wchar_t* kClass = L"OrvBenchPlainPaint";
    HWND wnd_ = nullptr;
    Surface* source_ = nullptr;
};

// The dialog's own window with its window procedure replaced for WM_PAINT by the plain one-BitBlt
// paint: what the same cycle costs on that window without the dialog's paint code.
WNDPROC g_dialogProc = nullptr;

LRESULT CALLBACK SubstitutePaintProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT || msg == WM_ERASEBKGND) return PlainWndProc(wnd, msg, wParam, lParam);
    return CallWindowProcW(g_dialogProc, wnd, msg, wParam, lParam);
}

double TimeSubstitutePaintCycles(HWND dialog, int width, int height, int count) {
    HDC wdc = GetDC(dialog);
    double sec;
    {
        Surface source(width, height, CLR_INVALID, wdc);
        CopyWindow(source, wdc);
        g_plainSource = source.dc;
        g_dialogProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubstitutePaintProc)));
        sec = TimeCycles(dialog, count);
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialogProc));
        g_plainSource = nullptr;
    }
    ReleaseDC(dialog, wdc);
    return sec;
}

// The dialog's paint steps one at a time, drawn into a memory buffer like its own.
struct Steps {
    double background = 0;  // DrawBackground (colour, picture and controls) less the controls
    double controls = 0;    // every control drawn from its cache
};

Steps TimeSteps(CDlgBase* dlg, int width, int height, int count, int rounds) {
    void (CDlgBase::*drawBackground)(CDC&, CRect, CRect) = &PaintAccess::DrawBackground;
    Steps best;
    HDC wdc = GetDC(dlg->GetSafeHwnd());
    {
        Surface mem(width, height, CLR_INVALID, wdc);
        CopyWindow(mem, wdc);
        CDC dc(mem.dc, FALSE);
        const CRect client(0, 0, width, height);
        double whole = -1, controls = -1;
        for (int r = 0; r < rounds; ++r) {
            double t0 = BenchSeconds();
            for (int i = 0; i < count; ++i) (dlg->*drawBackground)(dc, client, client);
            GdiFlush();
            const double w = (BenchSeconds() - t0) / count;
            t0 = BenchSeconds();
            for (int i = 0; i < count; ++i) dlg->DrawControls(dc, client);
            GdiFlush();
            const double c = (BenchSeconds() - t0) / count;
            if (whole < 0 || w < whole) whole = w;
            if (controls < 0 || c < controls) controls = c;
        }
        best.controls = controls;
        best.background = std::max(0.0, whole - controls);
    }
    ReleaseDC(dlg->GetSafeHwnd(), wdc);
    return best;
}

// Per top-level control: microseconds per Draw into a memory buffer, and its cache after a Draw.
// Returns how many controls rendered again although nothing changed.
int PrintControlTimes(CDlgBase* dlg, int width, int height, int count) {
    int rerendering = 0;
    double renderTotal = 0;
    HDC wdc = GetDC(dlg->GetSafeHwnd());
    {
        Surface mem(width, height, CLR_INVALID, wdc);
        CopyWindow(mem, wdc);
        CDC dc(mem.dc, FALSE);
        const CRect client(0, 0, width, height);
        for (auto* list : {&dlg->GetAreas(), &dlg->GetBaseAreas(), &dlg->GetControls(), &dlg->GetBaseControls()}) {
            for (CControlBase* c : *list) {
                if (!c) continue;
                c->Draw(dc, client);
                double t0 = BenchSeconds();
                for (int i = 0; i < count; ++i) c->Draw(dc, client);
                GdiFlush();
                const double us = (BenchSeconds() - t0) / count * 1e6;
                const char* cache = "valid";
                if (dynamic_cast<CStandInControl*>(c))
                    cache = "none (draws nothing)";
                else if (!c->GetShow())
                    cache = "hidden";
                else if (!c->IsUpdate()) {
                    cache = "STALE: renders on every paint";
                    ++rerendering;
                }
                // Rendering the cache again from scratch, as the first paint does.
                const int renders = 5;
                double r0 = BenchSeconds();
                for (int i = 0; i < renders; ++i) {
                    c->SetUpdate(FALSE, 0);
                    c->Draw(dc, client);
                }
                GdiFlush();
                const double renderMs = (BenchSeconds() - r0) / renders * 1e3;
                renderTotal += renderMs;
                const CRect rc = c->GetRect();
                std::printf("  %-18ls %-7ls %4d x %-4d %8.2f us  cache %s, rendering it %.2f ms\n",
                            c->GetName().GetString(), c->GetClassName(), rc.Width(), rc.Height(), us, cache, renderMs);
            }
        }
    }
    ReleaseDC(dlg->GetSafeHwnd(), wdc);
    std::printf("rendering every cache once (as a first paint does): %.2f ms\n", renderTotal);
    return rerendering;
}
}  // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    CString skin = argv && argc > 1 ? WithSlash(FullPath(argv[1])) : DefaultSkinFolder();
    CString templateModule = argv && argc > 2 ? FullPath(argv[2]) : DefaultTemplateModule();
    if (argv) LocalFree(argv);

    // The dialog template comes from the module that holds it (by default the demo program).
    HMODULE resources = nullptr;
    if (!FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
        resources = LoadLibraryExW(templateModule.GetString(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!resources || !FindResourceW(resources, MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
            std::printf("dialog_repaint: no dialog template %u in %ls\n", kTemplateId, templateModule.GetString());
            return 1;
        }
        AfxSetResourceHandle(resources);
    }

    // The skin's log file is written into the skin folder; one made by this run is removed at the end.
    OrvSystem::SetExePath(skin);
    std::vector<CString> logsBefore = ExistingLogs(skin);
    new OrvSystem(GetModuleHandleW(nullptr), 0, CString(), 1, kTemplateId, CString());
    if (!OrvSystem::HasInstance()) {
        std::printf("dialog_repaint: the system did not start\n");
        return 1;
    }
    CDlgBase* dlg = OrvSystem::CreateOrvDialog(L"dlg_main", nullptr, CString(), FALSE, kTemplateId, TRUE);
    if (!dlg || !dlg->GetSafeHwnd()) {
        std::printf("dialog_repaint: dlg_main not created from %ls\n", skin.GetString());
        OrvSystem::Release();
        RemoveNewLogs(skin, logsBefore);
        return 1;
    }
    HWND wnd = dlg->GetSafeHwnd();
    dlg->ShowWindow(SW_SHOW);
    UpdateWindow(wnd);
    Pump(300);  // start-up settles; the first paint renders every cache

    RECT client;
    GetClientRect(wnd, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    int controls = static_cast<int>(dlg->GetControls().size() + dlg->GetBaseControls().size() + dlg->GetAreas().size() +
                                    dlg->GetBaseAreas().size());

    // The plain window stands beside the dialog, so neither covers the other.
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT wr;
    GetWindowRect(wnd, &wr);
    PlainWindow plainWindow(wnd, wr.right + 20, 0, width, height);
    Pump(100);

    // Warm-up; then every figure is taken once per round, so machine load hits all alike.
    TimeDialogPaints(dlg, width, height, 20);
    TimeBlits(wnd, width, height, 20);
    TimeCycles(wnd, 20);
    double blit = -1, paint = -1, cycle = -1, substitute = -1, plainBlit = -1, plainBare = -1;
    auto keepBest = [](double& best, double value) {
        if (best < 0 || value < best) best = value;
    };
    for (int r = 0; r < kRounds; ++r) {
        keepBest(paint, TimeDialogPaints(dlg, width, height, kOps));
        keepBest(blit, TimeBlits(wnd, width, height, kOps));
        keepBest(cycle, TimeCycles(wnd, kOps));
        keepBest(substitute, TimeSubstitutePaintCycles(wnd, width, height, kOps));
        if (plainWindow.Handle()) {
            keepBest(plainBlit, plainWindow.TimeCycles(kOps, true));
            keepBest(plainBare, plainWindow.TimeCycles(kOps, false));
        }
    }
    const long allocationsBefore = g_allocations;
    TimeDialogPaints(dlg, width, height, kOps);
    const double allocationsPerPaint = static_cast<double>(g_allocations - allocationsBefore) / kOps;
    const Steps steps = TimeSteps(dlg, width, height, kOps, kRounds);

    const bool layered = (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(wnd, probe) != ERROR;
    DeleteObject(probe);
    std::printf(
        "dialog_repaint: dlg_main client %d x %d%s%s, %d top-level controls, %d operations per round, "
        "best of %d rounds\n",
        width, height, layered ? " layered" : "", shaped ? " shaped" : "", controls, kOps, kRounds);
    placeholdercontrols::Print(dlg, L"dlg_main");
    std::printf("unit: one BitBlt of the client area, memory DC to window DC: %.2f us\n", blit * 1e6);
    const double ratio = paint / blit;
    std::printf(
        "(a) dialog repaint as WM_PAINT does it (window DC, whole client, valid caches): %.2f us, "
        "ratio %.2f (target at most 3) %s\n",
        paint * 1e6, ratio, ratio <= 3.0 ? "OK" : "MISSED");
    BenchVerdict("dialog_repaint", "dialog repaint / BitBlt of the client", ratio, 3);
    std::printf("    heap allocations per repaint: %.2f\n", allocationsPerPaint);
    std::printf("(b) full cycle, RedrawWindow + UpdateWindow of the dialog: %.2f us, ratio %.2f\n", cycle * 1e6,
                cycle / blit);
    std::printf(
        "    the same cycle of the dialog's window with its WM_PAINT replaced by one BitBlt: %.2f us, "
        "ratio %.2f\n",
        substitute * 1e6, substitute / blit);
    if (plainBlit > 0) {
        std::printf(
            "(c) the same cycle, plain window of the same size and region whose WM_PAINT is one BitBlt: "
            "%.2f us, ratio %.2f\n",
            plainBlit * 1e6, plainBlit / blit);
        std::printf("    the same plain window with an empty WM_PAINT: %.2f us, ratio %.2f\n", plainBare * 1e6,
                    plainBare / blit);
        std::printf("    dialog cycle over the plain one-BitBlt cycle: %+.2f us, ratio %+.2f\n",
                    (cycle - plainBlit) * 1e6, (cycle - plainBlit) / blit);
    } else {
        std::printf("(c) no plain window could be made\n");
    }
    std::printf("breakdown of (a):\n");
    std::printf("  background (colour and picture) into the kept buffer: %.2f us, ratio %.2f\n", steps.background * 1e6,
                steps.background / blit);
    std::printf("  all controls drawn from their caches: %.2f us, ratio %.2f\n", steps.controls * 1e6,
                steps.controls / blit);
    std::printf("  final BitBlt to the window: %.2f us, ratio 1.00\n", blit * 1e6);
    std::printf("per top-level control (Draw into a memory buffer):\n");
    const int rerendering = PrintControlTimes(dlg, width, height, 100);
    std::printf("controls that render again on every paint: %d\n", rerendering);

    OrvSystem::Release();
    RemoveNewLogs(skin, logsBefore);
    if (resources) FreeLibrary(resources);
    return 0;
}
