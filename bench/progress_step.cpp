// Benchmark: one step of a running progress bar, as the dialog's tick makes it: the tick moves the
// value, marks the render cache stale, and the next paint renders the bar again and copies it into
// the window's buffer. Printed per bar in units of one BitBlt of the bar's area from a memory DC
// into that buffer, the unit and the step timed alternately in the same run; warm (the steady
// running state) beside cold (the first step of a bar just made, its cache not yet there).
#include "bench/BenchClock.h"
#include "bench/BenchSurface.h"
#include "controls/basic/COrvProgress.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestImageFiles.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"

namespace {
const int kOps = 200;
const int kRounds = 7;
const int kColdBars = 15;

// Stands for the dialog: a repaint request with a changed picture marks the control stale.
class BenchParent : public COrvObject {
public:
    LRESULT OnControlUpdate(CRect, BOOL bUpdate, CControlBase* control) override {
        if (bUpdate && control) control->SetUpdate(FALSE, 0);
        return 0;
    }
};

// A 24-bit bitmap file with a horizontal shade per cell, so a stretch has something to blend.
void WriteBmp(const CString& path, int width, int height, int cells) {
    const std::string s = testimages::Bmp(width, height, [&](int x, int y) {
        const int cell = x * cells / width;
        return RGB(200 - 50 * cell, y * 255 / std::max(height - 1, 1), 40 + 60 * cell);
    });
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(f, s.data(), static_cast<DWORD>(s.size()), &put, nullptr);
    CloseHandle(f);
}

struct BarKind {
    const char* name;
    int width, height;
    std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes;
};

COrvProgress* MakeBar(const BarKind& kind, BenchParent& parent) {
    COrvProgress* bar = new COrvProgress(nullptr, &parent);
    for (const auto& a : kind.attributes) bar->SetAttribute(a.first, a.second, TRUE);
    bar->SetAttribute(L"timer-count", L"1", TRUE);
    bar->SetRun(TRUE, 0);
    bar->SetRect(CRect(0, 0, kind.width, kind.height));
    return bar;
}

double TimeBlits(Surface& from, Surface& to, const BarKind& kind, int count) {
    const double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) BitBlt(to.dc, 0, 0, kind.width, kind.height, from.dc, 0, 0, SRCCOPY);
    GdiFlush();
    return (BenchSeconds() - t0) / count;
}

// One tick of the dialog (the bar steps and goes stale) and the paint that follows.
double TimeSteps(COrvProgress& bar, Surface& s, const BarKind& kind, int count) {
    CDC dc(s.dc, FALSE);
    const CRect area(0, 0, kind.width, kind.height);
    const double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) {
        bar.OnTimer();
        bar.Draw(dc, area);
    }
    GdiFlush();
    return (BenchSeconds() - t0) / count;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    CString folder;
    folder.Format(L"%sorvbench_progress_%lu\\", base, GetCurrentProcessId());
    CreateDirectoryW(folder, nullptr);
    WriteBmp(folder + L"strip.bmp", 4 * 12, 12, 4);
    WriteBmp(folder + L"back.bmp", 40, 16, 1);
    WriteBmp(folder + L"fore.bmp", 40, 16, 1);
    OrvSystem::SetExePath(folder);
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    if (!OrvSystem::HasInstance()) {
        std::printf("progress_step: the system did not start\n");
        return 1;
    }
    CLogWriter::GetInstance()->SetLogPath(folder + L"bench.log");

    const std::vector<BarKind> kinds = {
        {"strip (image, 4 cells)", 200, 16, {{L"image", L"strip.bmp"}}},
        {"back + fore, head-len 4",
         200,
         16,
         {{L"img-back", L"back.bmp"}, {L"img-fore", L"fore.bmp"}, {L"head-len", L"4"}}},
        {"strip + value text", 200, 16, {{L"image", L"strip.bmp"}, {L"show-text", L"1"}, {L"title", L"Load "}}},
        {"back + fore + text, wide",
         600,
         24,
         {{L"img-back", L"back.bmp"}, {L"img-fore", L"fore.bmp"}, {L"head-len", L"4"}, {L"show-text", L"1"}}},
        {"no picture (background only)", 200, 16, {}},
    };

    std::printf(
        "progress_step: one tick step + paint of a running bar (timer-count 1), %d steps per round, "
        "best of %d alternated rounds; cold = first step of a new bar, median of %d\n",
        kOps, kRounds, kColdBars);
    std::printf("unit: one BitBlt of the bar's area, memory DC into the window's buffer\n");
    std::printf("%-30s %9s %10s %12s %8s %12s %8s %12s\n", "bar", "size", "unit us", "warm us", "ratio", "cold us",
                "ratio", "allocs/step");
    BenchParent parent;
    for (const BarKind& kind : kinds) {
        // The window's painting buffer, and a picture of the bar's area for the unit copy.
        Surface surface(kind.width, kind.height, RGB(255, 255, 255));
        Surface source(kind.width, kind.height, RGB(0, 0, 0));
        COrvProgress* bar = MakeBar(kind, parent);
        TimeSteps(*bar, surface, kind, 20);  // warm-up: caches, fonts, the GDI+ pipeline
        TimeBlits(source, surface, kind, 20);
        double unit = -1, warm = -1;
        std::vector<double> colds, coldUnits;
        for (int r = 0; r < kRounds; ++r) {
            const double u = TimeBlits(source, surface, kind, kOps);
            const double w = TimeSteps(*bar, surface, kind, kOps);
            if (unit < 0 || u < unit) unit = u;
            if (warm < 0 || w < warm) warm = w;
        }
        for (int c = 0; c < kColdBars; ++c) {
            coldUnits.push_back(TimeBlits(source, surface, kind, 1));
            COrvProgress* fresh = MakeBar(kind, parent);
            colds.push_back(TimeSteps(*fresh, surface, kind, 1));
            delete fresh;
        }
        const long before = g_allocations;
        TimeSteps(*bar, surface, kind, kOps);
        const double allocations = static_cast<double>(g_allocations - before) / kOps;
        const double cold = Median(colds);
        char size[32];
        std::snprintf(size, sizeof(size), "%dx%d", kind.width, kind.height);
        std::printf("%-30s %9s %10.2f %12.2f %8.1f %12.2f %8.1f %12.2f\n", kind.name, size, unit * 1e6, warm * 1e6,
                    warm / unit, cold * 1e6, cold / unit, allocations);
        (void)coldUnits;
        delete bar;
    }

    OrvSystem::Release();
    OrvSystem::SetExePath(CString());
    CLogWriter::DestroyInstance();
    for (LPCWSTR f : {L"strip.bmp", L"back.bmp", L"fore.bmp", L"bench.log"}) DeleteFileW(folder + f);
    RemoveDirectoryW(folder);
    return 0;
}
