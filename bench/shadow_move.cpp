// Benchmark: what a computed drop shadow costs. Moving a 600 x 420 dialog by one pixel, the cost
// the shadow adds to the move, as a ratio to one SetWindowPos of the shadow's window alone (a move
// only moves the shadow: the picture is never computed again); and computing the shadow for that
// dialog, with one memcpy of the shadow's picture as the unit.
// Argument: [module holding dialog template 102] (by default the demo program beside this one).
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "bench/DemoProgram.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "windows/CWndShadow.h"
#include <shellapi.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
using demoprogram::DefaultTemplateModule;
using demoprogram::FullPath;
using demoprogram::Pump;

const UINT kTemplateId = 102;
const int kMoves = 200;
const int kRounds = 7;

const wchar_t kShadowed[] = L"<dlg width='600' height='420' crbk='3060C0' shadow-size='10'><body/></dlg>";
const wchar_t kPlain[] = L"<dlg width='600' height='420' crbk='3060C0'><body/></dlg>";

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds per one-pixel move of wnd, back and forth, each move served like the loop would.
double MoveSeconds(HWND wnd) {
    RECT r;
    GetWindowRect(wnd, &r);
    const double start = BenchSeconds();
    for (int i = 0; i < kMoves; ++i) {
        SetWindowPos(wnd, nullptr, r.left + (i & 1), r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const double seconds = (BenchSeconds() - start) / kMoves;
    SetWindowPos(wnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return seconds;
}

CDlgBase* Open(const wchar_t* xml, int x, int y) {
    auto* d = new CDlgBase(kTemplateId, nullptr);
    d->SetXmlContent(xml);
    if (!d->Create(kTemplateId, nullptr)) {
        delete d;
        return nullptr;
    }
    SetWindowPos(d->GetSafeHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(200);
    return d;
}

}  // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    CString templateModule = argv && argc > 1 ? FullPath(argv[1]) : DefaultTemplateModule();
    if (argv) LocalFree(argv);
    if (!FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
        HMODULE resources = LoadLibraryExW(templateModule.GetString(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!resources || !FindResourceW(resources, MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
            std::printf("shadow_move: no dialog template %u in %ls\n", kTemplateId, templateModule.GetString());
            return 1;
        }
        AfxSetResourceHandle(resources);
    }
    new OrvSystem(GetModuleHandleW(nullptr), 0, CString(), 1, kTemplateId, CString());
    if (!OrvSystem::HasInstance()) {
        std::printf("shadow_move: the system did not start\n");
        return 1;
    }
    CDlgBase* shadowed = Open(kShadowed, 40, 40);
    CDlgBase* plain = Open(kPlain, 40, 500);
    if (!shadowed || !plain || !shadowed->GetShadow().GetSafeHwnd()) {
        std::printf("shadow_move: the dialogs or the shadow were not created\n");
        OrvSystem::Release();
        return 1;
    }
    HWND shadowWnd = shadowed->GetShadow().GetSafeHwnd();
    const int computedBefore = shadowed->GetShadow().GetComputeCount();

    std::vector<double> with, without, alone;
    for (int round = 0; round < kRounds; ++round) {
        with.push_back(MoveSeconds(shadowed->GetSafeHwnd()));
        without.push_back(MoveSeconds(plain->GetSafeHwnd()));
        alone.push_back(MoveSeconds(shadowWnd));
        Pump(20);
    }
    // The shadow's own window was moved behind its parent's back: put it back where it belongs.
    SetWindowPos(shadowed->GetSafeHwnd(), nullptr, 41, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const double added = Median(with) - Median(without);
    const double one = Median(alone);
    std::printf("move by 1 px, dialog with shadow: %.2f us, without: %.2f us\n", Median(with) * 1e6,
                Median(without) * 1e6);
    std::printf("one SetWindowPos of the shadow window alone: %.2f us\n", one * 1e6);
    std::printf("cost the shadow adds to a move: %.2f us = %.2f x one SetWindowPos of the shadow (limit 1.5)\n",
                added * 1e6, one > 0 ? added / one : 0.0);
    BenchVerdict("shadow_move", "move: added by the shadow / its SetWindowPos", one > 0 ? added / one : 0.0, 1.5);
    std::printf("shadow pictures computed during %d moves: %d\n", kRounds * kMoves,
                shadowed->GetShadow().GetComputeCount() - computedBefore);

    // Computing: the picture alone (shape to pixels) and a whole redraw pushed to the screen.
    RECT wr;
    GetWindowRect(shadowed->GetSafeHwnd(), &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    std::vector<int> left(h, 0), right(h, w);
    std::vector<DWORD> pixels;
    std::vector<double> make, redraw, copy;
    const CRect sr = shadowed->GetShadow().ShadowRect(CRect(wr));
    std::vector<DWORD> from(static_cast<size_t>(sr.Width()) * sr.Height(), 0x01020304u), to(from.size());
    for (int round = 0; round < kRounds; ++round) {
        double t0 = BenchSeconds();
        shadowed->GetShadow().MakeShadow(pixels, w, h, left, right);
        make.push_back(BenchSeconds() - t0);
        t0 = BenchSeconds();
        shadowed->GetShadow().SetDarkness(150 + (round & 1));  // a setting change redraws at once
        redraw.push_back(BenchSeconds() - t0);
        t0 = BenchSeconds();
        for (int i = 0; i < 20; ++i) {
            std::memcpy(to.data(), from.data(), from.size() * sizeof(DWORD));
            from[i] ^= to[from.size() - 1 - i];
        }
        copy.push_back((BenchSeconds() - t0) / 20);
    }
    const double unit = Median(copy);
    std::printf("shadow picture of a %d x %d dialog: %d x %d pixels; one memcpy of it: %.2f us\n", w, h, sr.Width(),
                sr.Height(), unit * 1e6);
    std::printf("computing the shadow: %.2f us = %.1f memcpy units\n", Median(make) * 1e6,
                unit > 0 ? Median(make) / unit : 0.0);
    std::printf("redrawing the shadow (compute, DIB, UpdateLayeredWindow): %.2f us = %.1f memcpy units\n",
                Median(redraw) * 1e6, unit > 0 ? Median(redraw) / unit : 0.0);

    delete shadowed;
    delete plain;
    OrvSystem::Release();
    return 0;
}
