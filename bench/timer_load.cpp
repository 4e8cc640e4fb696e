// Benchmark: the timers by the thousand, with real windows and real posted ticks served on this
// thread. (1) What one tick's dispatch costs with 10,000 timers running against with 10: each side
// is one owner with one 10 ms timer whose ticks are timed, started last, and the rest started with a
// period of a minute, so that every timed dispatch runs one tick and both sides do the same work;
// the sides alternate in rounds, each built anew. Warm: the median dispatch; cold: the median dispatch after the caches
// were flushed by a sweep of a buffer larger than them. (2) How long a message posted by another thread every 10 ms
// waits before it is served while 2,000 timers of 1 ms run on its window, beside its floor: the same messages with no
// timer running.
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "bench/BenchWindow.h"
#include "core/runtime/CTimer.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <process.h>
#include <vector>

namespace {

const UINT kProbe = WM_APP + 1;

// Counts its ticks, and apart those of the timed timer.
class Counter final : public CTimer {
public:
    void OnTimer(UINT id) override {
        ++ticks;
        if (id == timedId) ++timedTicks;
    }
    long long ticks = 0;
    UINT timedId = 0;
    long long timedTicks = 0;
};

Counter* g_timed = nullptr;
bool g_nextCold = false;
// Seconds each dispatch that ran one tick took, warm and after a cache flush.
std::vector<double> g_warm, g_cold;
// Seconds each probe message waited, from its post to its handler.
std::vector<double> g_waits;
// Larger than the caches: reading it through leaves none of the timers' data in them.
std::vector<unsigned char> g_sweep(64u << 20, 1);
volatile unsigned g_sink = 0;

double g_sweepSeconds = 0;

void FlushCaches() {
    const double t0 = BenchSeconds();
    unsigned sum = 0;
    for (size_t i = 0; i < g_sweep.size(); i += 64) sum += g_sweep[i]++;
    g_sink = g_sink + sum;
    g_sweepSeconds = std::max(g_sweepSeconds, BenchSeconds() - t0);
}

LRESULT CALLBACK TickWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CTimer::WM_TIMER_TICK) {
        const long long before = g_timed ? g_timed->ticks : 0;
        const long long timedBefore = g_timed ? g_timed->timedTicks : 0;
        const double t0 = BenchSeconds();
        CTimer::DispatchTimerMessage(wParam, lParam);
        const double spent = BenchSeconds() - t0;
        if (g_timed && g_timed->ticks == before + 1 && g_timed->timedTicks == timedBefore + 1) {
            (g_nextCold ? g_cold : g_warm).push_back(spent);
            g_nextCold = !g_nextCold;
            if (g_nextCold) FlushCaches();
        }
        return 0;
    }
    if (msg == kProbe) {
        // lParam: the microseconds of the post since the benchmark's start.
        g_waits.push_back(BenchSeconds() - static_cast<double>(lParam) / 1e6);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// Serves this thread's messages one at a time until done() holds or the seconds pass.
template <class Done>
void ServeUntil(double seconds, const Done& done) {
    const double end = BenchSeconds() + seconds;
    while (!done() && BenchSeconds() < end) {
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&m);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
    }
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

struct Side {
    int timers;
    std::vector<double> warm, cold;
};

// One round of a side: the timers started, the timed timer's ticks dispatched, all stopped.
bool RunSide(HWND wnd, Side& side, int ticks) {
    // One owner of them all, as a dialog of many animations; the timed one started last.
    Counter owner;
    owner.SetTimerWindow(wnd);
    for (int i = 1; i < side.timers; ++i) {
        if (!owner.StartTimer(60000)) return false;
    }
    // Its period is longer than a sweep of the caches, so that each tick is served before the next
    // falls due.
    owner.timedId = owner.StartTimer(10);
    if (!owner.timedId) return false;
    g_warm.clear();
    g_cold.clear();
    g_nextCold = false;
    g_timed = &owner;
    ServeUntil(10.0, [&] { return static_cast<int>(g_warm.size() + g_cold.size()) >= ticks; });
    g_timed = nullptr;
    owner.StopAllTimers();
    side.warm.insert(side.warm.end(), g_warm.begin(), g_warm.end());
    side.cold.insert(side.cold.end(), g_cold.begin(), g_cold.end());
    return owner.ticks == owner.timedTicks;
}

struct ProbeArgs {
    HWND wnd;
    double base;
    HANDLE stop;
    std::atomic<int> posted{0};
};

unsigned __stdcall ProbeThread(void* param) {
    ProbeArgs& a = *static_cast<ProbeArgs*>(param);
    while (WaitForSingleObject(a.stop, 10) == WAIT_TIMEOUT) {
        if (PostMessageW(a.wnd, kProbe, 0, static_cast<LPARAM>(BenchSeconds() * 1e6))) ++a.posted;
    }
    return 0;
}

struct Waits {
    double worst = -1;
};

// Messages posted every 10 ms by another thread for 3 s, with timers of 1 ms running on the window.
Waits RunProbes(HWND wnd, int timers) {
    Counter crowd;
    crowd.SetTimerWindow(wnd);
    for (int i = 0; i < timers; ++i) crowd.StartTimer(1);
    ServeUntil(0.3, [] { return false; });
    g_waits.clear();
    const long long ticks0 = crowd.ticks;
    ProbeArgs args;
    args.wnd = wnd;
    args.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ULONGLONG wakeUps0 = 0, posted0 = 0;
    CTimer::GetSchedulerCounts(wakeUps0, posted0);
    const double t0 = BenchSeconds();
    uintptr_t thread = _beginthreadex(nullptr, 0, &ProbeThread, &args, 0, nullptr);
    if (thread) {
        ServeUntil(3.0, [] { return false; });
        SetEvent(args.stop);
        WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
        CloseHandle(reinterpret_cast<HANDLE>(thread));
        ServeUntil(2.0, [&] { return static_cast<int>(g_waits.size()) >= args.posted; });
    }
    const double elapsed = BenchSeconds() - t0;
    ULONGLONG wakeUps1 = 0, posted1 = 0;
    CTimer::GetSchedulerCounts(wakeUps1, posted1);
    crowd.StopAllTimers();
    CloseHandle(args.stop);
    Waits w;
    if (!g_waits.empty()) w.worst = *std::max_element(g_waits.begin(), g_waits.end());
    std::printf("a message posted every 10 ms beside %d timers of 1 ms, %.1f s: %zu of %d served\n", timers, elapsed,
                g_waits.size(), args.posted.load());
    std::printf("  wait, post to handler: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n",
                Median(g_waits) * 1e3, Quantile(g_waits, 0.99) * 1e3, w.worst * 1e3);
    std::printf("  ticks dispatched meanwhile: %lld (%.0f a second); the scheduler woke %.0f times a second\n",
                crowd.ticks - ticks0, static_cast<double>(crowd.ticks - ticks0) / elapsed,
                static_cast<double>(wakeUps1 - wakeUps0) / elapsed);
    if (g_waits.empty() || static_cast<int>(g_waits.size()) != args.posted) {
        std::printf("timer_load: probe messages went unserved\n");
        w.worst = -1;
    }
    return w;
}

}  // namespace

int main() {
    HWND wnd = MakeBenchWindow(TickWndProc, L"OrvBenchTimerLoadWnd");
    if (!wnd) {
        std::printf("timer_load: no window\n");
        return 1;
    }
    bool ok = true;

    // (1) One tick's dispatch, 10 timers against 10,000.
    Side few{10, {}, {}}, many{10000, {}, {}};
    const int kRounds = 6, kTicks = 100;
    // Warm-up: the window's queue, the scheduler thread and the allocator settle.
    Side warmUp{10000, {}, {}};
    RunSide(wnd, warmUp, 40);
    for (int round = 0; round < kRounds; ++round) {
        if (!RunSide(wnd, round % 2 ? many : few, kTicks) || !RunSide(wnd, round % 2 ? few : many, kTicks)) {
            std::printf("timer_load: a round failed (a start, or a background timer ticked)\n");
            ok = false;
        }
    }
    const double fewWarm = Median(few.warm), manyWarm = Median(many.warm);
    const double fewCold = Median(few.cold), manyCold = Median(many.cold);
    std::printf("one tick's dispatch, %d rounds of %d ticks a side, sides alternated:\n", kRounds, kTicks);
    std::printf("  %5d timers: warm median %.2f us (%zu dispatches), cold median %.2f us (%zu)\n", few.timers,
                fewWarm * 1e6, few.warm.size(), fewCold * 1e6, few.cold.size());
    std::printf("  %5d timers: warm median %.2f us (%zu dispatches), cold median %.2f us (%zu)\n", many.timers,
                manyWarm * 1e6, many.warm.size(), manyCold * 1e6, many.cold.size());
    std::printf(
        "  left out: the scheduler thread's work (its schedule is ordered, log n a timer), the message's trip\n"
        "  through the queue (the same for both), and the other timers' own ticks (none falls due in the run)\n");
    if (fewWarm <= 0 || fewCold <= 0 || manyWarm <= 0 || manyCold <= 0) {
        std::printf("timer_load: no dispatch timed\n");
        ok = false;
    }
    const double warmRatio = fewWarm > 0 ? manyWarm / fewWarm : -1;
    const double coldRatio = fewCold > 0 ? manyCold / fewCold : -1;
    std::printf("  ratio 10,000 / 10: warm %.3f, cold %.3f (a sweep of the caches took %.1f ms at most)\n\n", warmRatio,
                coldRatio, g_sweepSeconds * 1e3);

    // (2) A posted message beside 2,000 timers of 1 ms, and its floor: the same with no timer.
    const Waits floor = RunProbes(wnd, 0);
    const Waits loaded = RunProbes(wnd, 2000);
    if (loaded.worst < 0 || floor.worst < 0) ok = false;
    DestroyWindow(wnd);

    std::printf(
        "\ntargets: a tick's dispatch with 10,000 timers at most 1.5 times that with 10 (warm); a posted\n"
        "message served within 20 ms at the worst\n");
    if (warmRatio > 0) BenchVerdict("timer_load", "tick dispatch, 10000 vs 10 timers, warm (ratio)", warmRatio, 1.5);
    if (loaded.worst >= 0) {
        BenchVerdict("timer_load", "posted message wait beside 2000 1 ms timers, worst (ms)", loaded.worst * 1e3, 20,
                     floor.worst * 1e3);
    }
    return ok ? 0 : 1;
}
