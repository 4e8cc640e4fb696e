// Benchmark: the timers' scheduler with real windows and real posted ticks, served on this thread.
// For mixes of a dialog's 30 ms animation beside a timer of another period, the scheduler's
// wake-ups per tick posted; for a 1500 ms and a 7 ms timer alone, the error of the gaps between
// ticks as dispatched against the period: the period kept (mean gap), the mean error of a gap and
// the worst, the 7 ms one beside its floor: a bare thread making the same waits and posting a bare
// message.
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "bench/BenchWindow.h"
#include "core/runtime/CTimer.h"
#include <mmsystem.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <process.h>
#include <vector>

namespace {

// Posted by the bare waiting thread that measures the floor.
const UINT kBareTick = WM_APP + 1;

// Post-to-dispatch delay of each tick, in the milliseconds of GetMessageTime.
std::vector<DWORD> g_queueDelays;
// When each of the bare thread's messages was dispatched, in seconds.
std::vector<double> g_bareTicks;

LRESULT CALLBACK TickWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kBareTick) {
        g_bareTicks.push_back(BenchSeconds());
        return 0;
    }
    if (msg == CTimer::WM_TIMER_TICK) {
        g_queueDelays.push_back(GetTickCount() - static_cast<DWORD>(GetMessageTime()));
        CTimer::DispatchTimerMessage(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// Records when each of its ticks was dispatched, in seconds.
class TickLog final : public CTimer {
public:
    void OnTimer(UINT id) override { at[id].push_back(BenchSeconds()); }
    std::map<UINT, std::vector<double>> at;
};

// Serves this thread's messages for the given seconds.
void Pump(double seconds) {
    const double end = BenchSeconds() + seconds;
    for (;;) {
        const double left = end - BenchSeconds();
        if (left <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left * 1000) + 1, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
}

struct Counts {
    ULONGLONG wakeUps = 0;
    ULONGLONG ticks = 0;
    static Counts Now() {
        Counts c;
        CTimer::GetSchedulerCounts(c.wakeUps, c.ticks);
        return c;
    }
};

void PrintQueueDelay() {
    if (g_queueDelays.empty()) return;
    const double mean = std::accumulate(g_queueDelays.begin(), g_queueDelays.end(), 0.0) / g_queueDelays.size();
    std::printf("  queue delay, post to dispatch (GetMessageTime, whole ms): mean %.2f ms, worst %lu ms\n", mean,
                static_cast<unsigned long>(*std::max_element(g_queueDelays.begin(), g_queueDelays.end())));
}

// Wake-ups per tick for two timers run together; negative when no tick came.
double RunMix(HWND wnd, UINT a, UINT b, double seconds) {
    TickLog owner;
    owner.SetTimerWindow(wnd);
    g_queueDelays.clear();
    const Counts before = Counts::Now();
    const double t0 = BenchSeconds();
    const UINT ida = owner.StartTimer(a);
    const UINT idb = owner.StartTimer(b);
    if (!ida || !idb) return -1;
    Pump(seconds);
    owner.StopAllTimers();
    const double elapsed = BenchSeconds() - t0;
    const Counts after = Counts::Now();
    const double wakeUps = static_cast<double>(after.wakeUps - before.wakeUps);
    const double ticks = static_cast<double>(after.ticks - before.ticks);
    const size_t dispatched = owner.at[ida].size() + owner.at[idb].size();
    // What a beat at the greatest common divisor of the two periods would need for the same ticks.
    const double beatMs = static_cast<double>(std::gcd(a, b));
    const double beatPerTick = (1.0 / beatMs) / (1.0 / a + 1.0 / b);
    std::printf("%u+%u ms over %.2f s: %.0f wake-ups, %.0f ticks posted, %zu dispatched (%zu + %zu)\n", a, b, elapsed,
                wakeUps, ticks, dispatched, owner.at[ida].size(), owner.at[idb].size());
    if (ticks <= 0) return -1;
    std::printf("  wake-ups per tick: %.3f (a common beat of %.0f ms: %.2f)\n", wakeUps / ticks, beatMs, beatPerTick);
    PrintQueueDelay();
    return wakeUps / ticks;
}

struct GapError {
    double period = -1;  // |mean gap - period|, ms: the period the timer keeps
    double mean = -1;    // mean |gap - period|, ms
    double worst = -1;   // largest |gap - period|, ms
    size_t gaps = 0;
    size_t over = 0;  // gaps off by more than the target
};

// The gaps between successive dispatch times against the period.
GapError Gaps(const std::vector<double>& at, UINT periodMs, double targetMs) {
    GapError e;
    if (at.size() < 2) return e;
    double sum = 0, worst = 0;
    for (size_t i = 1; i < at.size(); ++i) {
        const double error = std::fabs((at[i] - at[i - 1]) * 1000.0 - periodMs);
        sum += error;
        worst = std::max(worst, error);
        e.over += error > targetMs;
    }
    e.gaps = at.size() - 1;
    e.period = std::fabs((at.back() - at.front()) * 1000.0 / e.gaps - periodMs);
    e.mean = sum / e.gaps;
    e.worst = worst;
    return e;
}

void PrintGaps(const char* what, UINT periodMs, double seconds, const std::vector<double>& at, const GapError& e) {
    if (!e.gaps) return;
    std::printf(
        "%s %u ms over %.1f s: %zu gaps, mean gap %.3f ms (period error %.3f ms), mean error %.3f ms, worst %.3f ms,"
        " %zu off by more than the target\n",
        what, periodMs, seconds, e.gaps, (at.back() - at.front()) * 1000.0 / e.gaps, e.period, e.mean, e.worst, e.over);
}

// A lone timer's gaps between ticks as dispatched here, against its period.
GapError RunLone(HWND wnd, UINT periodMs, double seconds, double targetMs) {
    TickLog owner;
    owner.SetTimerWindow(wnd);
    g_queueDelays.clear();
    const UINT id = owner.StartTimer(periodMs);
    if (!id) return GapError();
    Pump(seconds);
    owner.StopAllTimers();
    const GapError e = Gaps(owner.at[id], periodMs, targetMs);
    PrintGaps("timer of", periodMs, seconds, owner.at[id], e);
    PrintQueueDelay();
    return e;
}

struct BareArgs {
    HWND wnd;
    UINT periodMs;
    HANDLE stop;
};

// The scheduler's work taken out: the same waits to the same slots, each posting a bare message.
unsigned __stdcall BareThread(void* param) {
    const BareArgs& args = *static_cast<BareArgs*>(param);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    double due = BenchSeconds();
    for (;;) {
        due += args.periodMs / 1000.0;
        const double leftMs = (due - BenchSeconds()) * 1000.0;
        const DWORD timeoutMs = leftMs > 0 ? static_cast<DWORD>(std::ceil(leftMs)) : 0;
        if (WaitForSingleObject(args.stop, timeoutMs) == WAIT_OBJECT_0) return 0;
        PostMessageW(args.wnd, kBareTick, 0, 0);
    }
}

// The floor of a lone timer's gaps: a bare thread's waits at the same resolution.
GapError RunBare(HWND wnd, UINT periodMs, double seconds, UINT resolution, double targetMs) {
    g_bareTicks.clear();
    BareArgs args{wnd, periodMs, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    if (!args.stop) return GapError();
    timeBeginPeriod(resolution);
    uintptr_t thread = _beginthreadex(nullptr, 0, &BareThread, &args, 0, nullptr);
    if (thread) {
        Pump(seconds);
        SetEvent(args.stop);
        WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
        CloseHandle(reinterpret_cast<HANDLE>(thread));
    }
    timeEndPeriod(resolution);
    CloseHandle(args.stop);
    const GapError e = Gaps(g_bareTicks, periodMs, targetMs);
    PrintGaps("floor, a bare waiting thread, of", periodMs, seconds, g_bareTicks, e);
    return e;
}

}  // namespace

int main() {
    HWND wnd = MakeBenchWindow(TickWndProc, L"OrvBenchTimerWnd");
    if (!wnd) {
        std::printf("timer_schedule: no window\n");
        return 1;
    }
    TIMECAPS caps = {};
    const bool haveCaps = timeGetDevCaps(&caps, sizeof(caps)) == MMSYSERR_NOERROR;
    const UINT resolution = haveCaps ? CTimer::ChooseResolution(caps.wPeriodMin, caps.wPeriodMax) : 1;
    std::printf("timer_schedule: timer device periods %u..%u ms, resolution %u ms\n", haveCaps ? caps.wPeriodMin : 0,
                haveCaps ? caps.wPeriodMax : 0, resolution);
    std::printf(
        "wake-ups are the scheduler thread's only: the UI thread's own wake for each dispatched tick is not counted;\n"
        "gaps are timed at dispatch, so a steady post-to-dispatch delay cancels out and only its jitter shows\n");

    // Warm-up: the scheduler thread, the window's queue and the clocks settle.
    RunMix(wnd, 30, 50, 0.5);
    std::printf("(the above is the warm-up)\n\n");

    struct Mix {
        UINT a, b;
        const char* figure;
    };
    const Mix mixes[] = {{30, 500, "wake-ups per tick, 30+500 ms"},
                         {33, 50, "wake-ups per tick, 33+50 ms"},
                         {30, 7, "wake-ups per tick, 30+7 ms"},
                         {30, 1001, "wake-ups per tick, 30+1001 ms"}};
    bool ok = true;
    std::vector<double> ratios;
    for (const Mix& mix : mixes) {
        ratios.push_back(RunMix(wnd, mix.a, mix.b, 3.0));
        if (ratios.back() < 0) {
            std::printf("timer_schedule: %u+%u ms gave no tick\n", mix.a, mix.b);
            ok = false;
        }
    }
    std::printf("\n");
    const double errorTarget = resolution + 2.0;
    const GapError slow = RunLone(wnd, 1500, 9.2, errorTarget);
    const GapError fast = RunLone(wnd, 7, 3.0, errorTarget);
    const GapError bare = RunBare(wnd, 7, 3.0, resolution, errorTarget);
    DestroyWindow(wnd);
    if (slow.gaps == 0 || fast.gaps == 0) {
        std::printf("timer_schedule: a lone timer gave fewer than two ticks\n");
        ok = false;
    }

    std::printf("\ntargets: wake-ups per tick at most 1.2; gap error at most the resolution + 2 = %.0f ms\n",
                errorTarget);
    for (size_t i = 0; i < ratios.size(); ++i) {
        if (ratios[i] >= 0) BenchVerdict("timer_schedule", mixes[i].figure, ratios[i], 1.2);
    }
    // The period kept and the mean error of a gap have targets; the worst single gap is printed above
    // beside the bare thread's, which shows the platform's own scheduling hiccups (a few ms at times
    // under Wine), not the scheduler's.
    if (slow.gaps) {
        BenchVerdict("timer_schedule", "1500 ms timer, period error (ms)", slow.period, errorTarget);
        BenchVerdict("timer_schedule", "1500 ms timer, mean gap error (ms)", slow.mean, errorTarget);
    }
    if (fast.gaps) {
        if (bare.gaps) {
            BenchVerdict("timer_schedule", "7 ms timer, period error (ms)", fast.period, errorTarget, bare.period);
            BenchVerdict("timer_schedule", "7 ms timer, mean gap error (ms)", fast.mean, errorTarget, bare.mean);
        } else {
            BenchVerdict("timer_schedule", "7 ms timer, period error (ms)", fast.period, errorTarget);
            BenchVerdict("timer_schedule", "7 ms timer, mean gap error (ms)", fast.mean, errorTarget);
        }
    }
    return ok ? 0 : 1;
}
