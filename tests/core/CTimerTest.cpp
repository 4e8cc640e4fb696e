// Tests of the millisecond timers: ticks reach the owner on the UI thread through a real window.
#include <gtest/gtest.h>
#include <chrono>
#include "core/runtime/CTimer.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include <mmsystem.h>
#include <process.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

int g_delivered = 0;
int g_dropped = 0;
// The timer ids of the ticks each window served.
std::map<HWND, std::vector<UINT>> g_servedBy;
// The window whose tick message is being served.
HWND g_serving = nullptr;
// Handles the test's own messages to the tick window; true when it took the message.
std::function<bool(HWND, UINT, WPARAM, LPARAM)> g_otherMessages;

LRESULT CALLBACK TickWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CTimer::WM_TIMER_TICK) {
        HWND outer = g_serving;
        g_serving = hwnd;
        if (CTimer::DispatchTimerMessage(wParam, lParam)) {
            ++g_delivered;
        } else {
            ++g_dropped;
        }
        g_serving = outer;
        return 0;
    }
    if (g_otherMessages && g_otherMessages(hwnd, msg, wParam, lParam)) return 0;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct Call {
    UINT id;
    bool named;
    CString name;
    DWORD thread;
    DWORD at;  // timeGetTime
};

class Recorder final : public CTimer {
public:
    ~Recorder() {
        for (UINT id : stopInDestructor) StopTimer(id);
    }
    void OnTimer(UINT id) override {
        calls.push_back({id, false, CString(), GetCurrentThreadId(), timeGetTime()});
        g_servedBy[g_serving].push_back(id);
        if (onTick) onTick(id);
    }
    void OnNamedTimer(UINT id, CString name) override {
        calls.push_back({id, true, name, GetCurrentThreadId(), timeGetTime()});
    }
    int CountFor(UINT id, bool named) const {
        int n = 0;
        for (const Call& c : calls) n += (c.id == id && c.named == named) ? 1 : 0;
        return n;
    }
    std::vector<Call> calls;
    std::vector<UINT> stopInDestructor;
    std::function<void(UINT)> onTick;
};

// The timer window is no dialog: its ticks go straight to it.
const testpump::Route kRoute = testpump::Route::Direct;

// Waits without dispatching until a tick for the window is queued.
bool WaitForQueuedTick(HWND hwnd, DWORD timeoutMs) {
    return testpump::WaitUntil(
        [hwnd] {
            MSG msg;
            return PeekMessageW(&msg, hwnd, CTimer::WM_TIMER_TICK, CTimer::WM_TIMER_TICK, PM_NOREMOVE) != FALSE;
        },
        timeoutMs);
}

HWND MakeTickWindow() {
    static ATOM cls = 0;
    if (!cls) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = TickWndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvTimerTestWindow";
        cls = RegisterClassW(&wc);
    }
    if (!cls) return nullptr;
    return CreateWindowExW(0, L"OrvTimerTestWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd = MakeTickWindow();
        ASSERT_NE(hwnd, nullptr);
        g_delivered = g_dropped = 0;
        g_servedBy.clear();
        g_otherMessages = nullptr;
    }
    void TearDown() override {
        g_otherMessages = nullptr;
        if (hwnd) DestroyWindow(hwnd);
        testpump::Pump(0, kRoute);
    }
    HWND hwnd = nullptr;
};

TEST(TimerResolution, ChosenFromDeviceRange) {
    struct Case {
        UINT min, max, expected;
    };
    const Case cases[] = {{0, 10, 1}, {5, 3, 3}, {2, 10, 2}, {1, 1000000, 1}, {0, 0, 1}};
    for (const Case& c : cases) EXPECT_EQ(CTimer::ChooseResolution(c.min, c.max), c.expected) << c.min << "," << c.max;
}

TEST_F(TimerTest, TicksArriveOnTheUiThreadById) {
    Recorder r;
    r.SetTimerWindow(hwnd);
    EXPECT_EQ(r.GetTimerWindow(), hwnd);
    UINT id = r.StartTimer(10, L"plain", FALSE);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(testpump::PumpUntil([&] { return r.calls.size() >= 3; }, 2000, kRoute));
    for (const Call& c : r.calls) {
        EXPECT_EQ(c.id, id);
        EXPECT_FALSE(c.named);
        EXPECT_EQ(c.thread, GetCurrentThreadId());
    }
    EXPECT_EQ(r.StopTimer(id), 0);
}

TEST_F(TimerTest, NamedTimerCallsOnNamedTimerAfterEachTick) {
    Recorder r;
    r.SetTimerWindow(hwnd);
    UINT id = r.StartTimer(10, L"clock", TRUE);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(testpump::PumpUntil([&] { return r.calls.size() >= 6; }, 2000, kRoute));
    r.StopAllTimers();
    for (size_t i = 0; i < r.calls.size(); ++i) {
        const Call& c = r.calls[i];
        EXPECT_EQ(c.id, id);
        EXPECT_EQ(c.named, i % 2 == 1) << i;
        if (c.named) {
            EXPECT_EQ(c.name, L"clock");
        }
        EXPECT_EQ(c.thread, GetCurrentThreadId());
    }
}

TEST_F(TimerTest, StopTimerStopsTicksAndCountsWhatIsLeft) {
    Recorder r;
    r.SetTimerWindow(hwnd);
    UINT a = r.StartTimer(5, L"a", FALSE);
    UINT b = r.StartTimer(5, L"b", FALSE);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(
        testpump::PumpUntil([&] { return r.CountFor(a, false) > 0 && r.CountFor(b, false) > 0; }, 2000, kRoute));
    // Let a tick of a wait in the queue while it is stopped.
    WaitForQueuedTick(hwnd, 500);
    EXPECT_EQ(r.StopTimer(a), 1);
    EXPECT_EQ(r.StopTimer(a), 1);
    EXPECT_EQ(r.StopTimer(a + b + 1000), 1);
    int aBefore = r.CountFor(a, false);
    int bBefore = r.CountFor(b, false);
    ASSERT_TRUE(testpump::PumpUntil([&] { return r.CountFor(b, false) >= bBefore + 3; }, 2000, kRoute));
    EXPECT_EQ(r.CountFor(a, false), aBefore);
    EXPECT_EQ(r.StopTimer(b), 0);
    size_t total = r.calls.size();
    testpump::Pump(60, kRoute);
    EXPECT_EQ(r.calls.size(), total);
}

TEST_F(TimerTest, StopTimerByNameStopsOnlyTheFirstOfTwins) {
    Recorder r;
    r.SetTimerWindow(hwnd);
    UINT first = r.StartTimer(5, L"dup", TRUE);
    UINT second = r.StartTimer(5, L"dup", TRUE);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(r.StopTimerByName(L"Dup"), 2);
    EXPECT_EQ(r.StopTimerByName(L"dup"), 1);
    EXPECT_FALSE(r.HasTimer(first));
    EXPECT_TRUE(r.HasTimer(second));
    EXPECT_TRUE(r.HasTimerName(L"dup"));
    ASSERT_TRUE(testpump::PumpUntil([&] { return r.CountFor(second, true) >= 2; }, 2000, kRoute));
    EXPECT_EQ(r.CountFor(first, false), 0);
    EXPECT_EQ(r.CountFor(first, true), 0);
    EXPECT_EQ(r.StopTimerByName(L"dup"), 0);
    EXPECT_FALSE(r.HasTimerName(L"dup"));
}

TEST_F(TimerTest, Queries) {
    Recorder r;
    UINT named = r.StartTimer(1000, L"slow", TRUE);
    UINT plain = r.StartTimer(1000, CString(), FALSE);
    ASSERT_NE(named, 0u);
    ASSERT_NE(plain, 0u);
    EXPECT_EQ(r.GetTimerCount(), 2);
    EXPECT_TRUE(r.GetTimerNotify(named));
    EXPECT_FALSE(r.GetTimerNotify(plain));
    EXPECT_EQ(r.GetTimerName(named), L"slow");
    EXPECT_EQ(r.GetTimerName(plain), L"");
    UINT absent = named + plain + 77;
    EXPECT_FALSE(r.HasTimer(absent));
    EXPECT_FALSE(r.GetTimerNotify(absent));
    EXPECT_EQ(r.GetTimerName(absent), L"");
    EXPECT_FALSE(r.HasTimerName(L"fast"));
    r.StopAllTimers();
    EXPECT_EQ(r.GetTimerCount(), 0);
}

TEST_F(TimerTest, FailedStartLeavesAnEntryWithIdZero) {
    Recorder r;
    EXPECT_EQ(r.StartTimer(0, L"bad", FALSE), 0u);
    EXPECT_TRUE(r.HasTimer(0));
    EXPECT_EQ(r.GetTimerCount(), 1);
    EXPECT_EQ(r.StopTimer(0), 0);
    EXPECT_FALSE(r.HasTimer(0));
}

TEST_F(TimerTest, AStartThatFailsIsLogged) {
    testfiles::LogCapture log;
    Recorder r;
    EXPECT_EQ(r.StartTimer(0, L"never", FALSE), 0u);
    CString text = log.Text();
    EXPECT_GE(text.Find(L"timer \"never\""), 0) << text.ToUtf8();
    EXPECT_GE(text.Find(L"ERROR"), 0) << text.ToUtf8();
}

void CALLBACK IdleTimerProc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

TEST_F(TimerTest, WithNoMultimediaTimerLeftTimersStillStartAndTick) {
    // Takes every multimedia timer the platform gives this process, where it gives a few only.
    std::vector<UINT> taken;
    for (int i = 0; i < 256; ++i) {
        UINT id = timeSetEvent(60000, 1000, &IdleTimerProc, 0, TIME_ONESHOT | TIME_CALLBACK_FUNCTION);
        if (id == 0) break;
        taken.push_back(id);
    }
    testfiles::LogCapture log;
    Recorder r;
    r.SetTimerWindow(hwnd);
    UINT id = r.StartTimer(10, L"unstarved", FALSE);
    bool ticked = testpump::PumpUntil([&] { return r.calls.size() >= 2; }, 2000, kRoute);
    r.StopAllTimers();
    for (UINT t : taken) timeKillEvent(t);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(ticked);
    CString text = log.Text();
    EXPECT_LT(text.Find(L"not started"), 0) << text.ToUtf8();
}

// Wake-ups of the scheduler and ticks it posted since the object was made.
struct SchedulerDelta {
    ULONGLONG wakeUps0 = 0, ticks0 = 0;
    SchedulerDelta() { CTimer::GetSchedulerCounts(wakeUps0, ticks0); }
    void Get(ULONGLONG& wakeUps, ULONGLONG& ticks) const {
        CTimer::GetSchedulerCounts(wakeUps, ticks);
        wakeUps -= wakeUps0;
        ticks -= ticks0;
    }
};

TEST_F(TimerTest, TheSchedulerWakesForTheTicksThatAreDueOnly) {
    // A dialog's 30 ms animation beside a timer of its own: a common beat of the two would wake
    // at 10 ms and at 1 ms, two and twenty times a tick.
    struct Mix {
        UINT a, b;
    };
    const Mix mixes[] = {{30, 500}, {33, 50}};
    for (const Mix& mix : mixes) {
        Recorder r;
        r.SetTimerWindow(hwnd);
        SchedulerDelta delta;
        ASSERT_NE(r.StartTimer(mix.a), 0u);
        ASSERT_NE(r.StartTimer(mix.b), 0u);
        testpump::Pump(1500, kRoute);
        r.StopAllTimers();
        ULONGLONG wakeUps, ticks;
        delta.Get(wakeUps, ticks);
        // Well under what 1.5 s of the two give, so a loaded machine passes too.
        EXPECT_GE(ticks, 1500u / mix.a / 2) << mix.a << "+" << mix.b;
        EXPECT_LE(static_cast<double>(wakeUps), 2.0 * static_cast<double>(ticks)) << mix.a << "+" << mix.b;
        // With no timer running it waits for one: at most the wake it had set for the last.
        SchedulerDelta idle;
        testpump::Pump(300, kRoute);
        idle.Get(wakeUps, ticks);
        EXPECT_LE(wakeUps, 1u) << mix.a << "+" << mix.b;
        EXPECT_EQ(ticks, 0u) << mix.a << "+" << mix.b;
    }
}

TEST_F(TimerTest, ALongPeriodKeepsItsOwnGaps) {
    // Longer than a common beat of 1000 ms, which served it after 1000 and then 2000 ms.
    Recorder r;
    r.SetTimerWindow(hwnd);
    const DWORD started = timeGetTime();
    UINT id = r.StartTimer(1500, L"slow", FALSE);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(testpump::PumpUntil([&] { return r.calls.size() >= 2; }, 5000, kRoute));
    r.StopAllTimers();
    DWORD last = started;
    for (const Call& c : r.calls) {
        EXPECT_GE(c.at - last, 1300u);
        EXPECT_LE(c.at - last, 1800u);
        last = c.at;
    }
}

TEST_F(TimerTest, EachTimerKeepsItsOwnPeriod) {
    Recorder r;
    r.SetTimerWindow(hwnd);
    UINT fast = r.StartTimer(10, L"fast", FALSE);
    UINT slow = r.StartTimer(80, L"slow", FALSE);
    ASSERT_NE(fast, 0u);
    ASSERT_NE(slow, 0u);
    DWORD started = GetTickCount();
    ASSERT_TRUE(testpump::PumpUntil([&] { return r.CountFor(slow, false) >= 3; }, 3000, kRoute));
    DWORD elapsed = GetTickCount() - started;
    r.StopAllTimers();
    EXPECT_GE(r.CountFor(fast, false), 2 * r.CountFor(slow, false));
    EXPECT_LE(r.CountFor(slow, false), static_cast<int>(elapsed / 80) + 1) << elapsed << " ms";
}

// More owners at once than the platform runs multimedia timers (16 a process under Wine), each
// with its own window, as a screen of dialogs and popups has.
class ManyOwnersTest : public TimerTest {
protected:
    static constexpr int kOwners = 24;
    void StartAll(UINT elapseMs) {
        for (int i = 0; i < kOwners; ++i) {
            windows.push_back(MakeTickWindow());
            ASSERT_NE(windows.back(), nullptr);
            owners.push_back(std::make_unique<Recorder>());
            owners.back()->SetTimerWindow(windows.back());
            ids.push_back(owners.back()->StartTimer(elapseMs, CString(), FALSE));
        }
    }
    bool EachHasAtLeast(const std::vector<int>& counts, const std::vector<int>& skip = {}) const {
        for (int i = 0; i < kOwners; ++i) {
            bool skipped = std::find(skip.begin(), skip.end(), i) != skip.end();
            if (!skipped && owners[i]->CountFor(ids[i], false) < counts[i]) return false;
        }
        return true;
    }
    std::vector<int> Counts() const {
        std::vector<int> counts;
        for (int i = 0; i < kOwners; ++i) counts.push_back(owners[i]->CountFor(ids[i], false));
        return counts;
    }
    CString Silent() const {
        CString list;
        for (int i = 0; i < kOwners; ++i) {
            if (owners[i]->calls.empty()) list.AppendFormat(L" %d", i + 1);
        }
        return list;
    }
    void TearDown() override {
        owners.clear();
        for (HWND w : windows) DestroyWindow(w);
        TimerTest::TearDown();
    }
    std::vector<HWND> windows;
    std::vector<std::unique_ptr<Recorder>> owners;
    std::vector<UINT> ids;
};

TEST_F(ManyOwnersTest, TimersPastTheMultimediaLimitTickThroughTheirOwnWindows) {
    StartAll(10);
    bool ticked = testpump::PumpUntil([&] { return EachHasAtLeast(std::vector<int>(kOwners, 3)); }, 3000, kRoute);
    EXPECT_TRUE(ticked) << "owners that never ticked:" << Silent().ToUtf8();
    EXPECT_EQ(std::set<UINT>(ids.begin(), ids.end()).size(), static_cast<size_t>(kOwners));
    for (int i = 0; i < kOwners; ++i) {
        EXPECT_NE(ids[i], 0u) << i + 1;
        for (const Call& c : owners[i]->calls) {
            EXPECT_EQ(c.id, ids[i]) << i + 1;
            EXPECT_EQ(c.thread, GetCurrentThreadId()) << i + 1;
        }
        // Every tick of an owner came through its own window, and only its own ticks did.
        const std::vector<UINT>& served = g_servedBy[windows[i]];
        EXPECT_EQ(served.size(), owners[i]->calls.size()) << i + 1;
        for (UINT id : served) EXPECT_EQ(id, ids[i]) << i + 1;
    }
}

TEST_F(ManyOwnersTest, StoppingOneOfManyStopsOnlyThatOne) {
    StartAll(10);
    ASSERT_TRUE(testpump::PumpUntil([&] { return EachHasAtLeast(std::vector<int>(kOwners, 1)); }, 3000, kRoute))
        << "owners that never ticked:" << Silent().ToUtf8();
    const std::vector<int> stopped = {2, 20};
    for (int i : stopped) EXPECT_EQ(owners[i]->StopTimer(ids[i]), 0) << i + 1;
    // A tick already queued for a stopped timer is dropped.
    std::vector<int> before = Counts();
    std::vector<int> wanted = before;
    for (int& n : wanted) n += 3;
    EXPECT_TRUE(testpump::PumpUntil([&] { return EachHasAtLeast(wanted, stopped); }, 3000, kRoute));
    for (int i : stopped) {
        EXPECT_EQ(owners[i]->CountFor(ids[i], false), before[i]) << i + 1;
        EXPECT_FALSE(owners[i]->HasTimer(ids[i])) << i + 1;
    }
}

TEST_F(TimerTest, TickForADestroyedOwnerIsDropped) {
    Recorder* doomed = new Recorder;
    doomed->SetTimerWindow(hwnd);
    ASSERT_NE(doomed->StartTimer(1, L"x", TRUE), 0u);
    ASSERT_TRUE(WaitForQueuedTick(hwnd, 1000));
    delete doomed;
    // A new owner, perhaps at the same address, must not receive the old tick.
    Recorder fresh;
    fresh.SetTimerWindow(hwnd);
    testpump::Pump(50, kRoute);
    EXPECT_EQ(g_delivered, 0);
    EXPECT_GE(g_dropped, 1);
    EXPECT_TRUE(fresh.calls.empty());
}

TEST_F(TimerTest, OwnerDestroyedInsideOnTimerGetsNoNamedCall) {
    static int named = 0;
    struct SelfDeleting final : public CTimer {
        void OnTimer(UINT) override { delete this; }
        void OnNamedTimer(UINT, CString) override { ++named; }
    };
    named = 0;
    SelfDeleting* owner = new SelfDeleting;
    owner->SetTimerWindow(hwnd);
    ASSERT_NE(owner->StartTimer(5, L"once", TRUE), 0u);
    ASSERT_TRUE(testpump::PumpUntil([] { return g_delivered > 0; }, 2000, kRoute));
    testpump::Pump(30, kRoute);
    EXPECT_EQ(g_delivered, 1);
    EXPECT_EQ(named, 0);
}

TEST_F(TimerTest, TimerStoppedInsideOnTimerGetsNoNamedCall) {
    Recorder r;
    r.SetTimerWindow(hwnd);
    UINT id = r.StartTimer(5, L"stopper", TRUE);
    r.onTick = [&](UINT tick) { r.StopTimer(tick); };
    ASSERT_TRUE(testpump::PumpUntil([&] { return !r.calls.empty(); }, 2000, kRoute));
    testpump::Pump(30, kRoute);
    EXPECT_EQ(r.CountFor(id, false), 1);
    EXPECT_EQ(r.CountFor(id, true), 0);
}

TEST_F(TimerTest, ASlowUiThreadHoldsAtMostOneTickPerTimer) {
    Recorder r;
    r.SetTimerWindow(hwnd);
    UINT a = r.StartTimer(1, L"", FALSE);
    UINT b = r.StartTimer(1, L"", FALSE);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    Sleep(100);
    // A hundred periods of two timers left one message in the queue, not one a tick or a timer.
    std::vector<MSG> queued;
    MSG msg;
    while (PeekMessageW(&msg, hwnd, CTimer::WM_TIMER_TICK, CTimer::WM_TIMER_TICK, PM_REMOVE)) queued.push_back(msg);
    EXPECT_EQ(queued.size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    for (const MSG& m : queued) DispatchMessageW(&m);
    // Serving it runs what was due once per timer at the most, and what fell due while it ran (on a
    // busy machine the dispatch itself may last a period or more).
    const auto spent = std::chrono::steady_clock::now() - start;
    const int periods = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()) + 2;
    EXPECT_LE(r.CountFor(a, false), periods);
    EXPECT_LE(r.CountFor(b, false), periods);
    EXPECT_GE(r.calls.size(), 1u);
    // Ticks keep coming once the queue is served.
    size_t seen = r.calls.size();
    EXPECT_TRUE(testpump::PumpUntil([&] { return r.calls.size() >= seen + 4; }, 2000, kRoute));
}

// Regression: a tick message taken from the queue and never dispatched (a loop of the program's own
// that drops what it does not know) left every timer of the window waiting for it for good; the
// wake counts as lost after a while, and the window is posted again.
TEST_F(TimerTest, TicksComeBackAfterTheirMessageIsDroppedUnserved) {
    Recorder r;
    r.SetTimerWindow(hwnd);
    const UINT a = r.StartTimer(5, L"", FALSE);
    ASSERT_NE(a, 0u);
    // Every tick message of a while is taken and dropped.
    MSG msg;
    int dropped = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 200) {
        while (PeekMessageW(&msg, hwnd, CTimer::WM_TIMER_TICK, CTimer::WM_TIMER_TICK, PM_REMOVE)) ++dropped;
        Sleep(1);
    }
    ASSERT_GE(dropped, 1);
    EXPECT_EQ(r.calls.size(), 0u);
    EXPECT_TRUE(testpump::PumpUntil([&] { return r.CountFor(a, false) >= 3; }, 5000, kRoute))
        << "no tick came back after the dropped message";
    r.StopTimer(a);
}

TEST_F(TimerTest, WithoutAWindowTicksAreDroppedUntilOneIsSet) {
    Recorder r;
    UINT id = r.StartTimer(5, L"", FALSE);
    ASSERT_NE(id, 0u);
    testpump::Pump(40, kRoute);
    EXPECT_TRUE(r.calls.empty());
    r.SetTimerWindow(hwnd);
    EXPECT_TRUE(testpump::PumpUntil([&] { return r.calls.size() >= 2; }, 2000, kRoute));
}

TEST_F(TimerTest, StoppingInTheOwnersDestructorIsSafe) {
    {
        Recorder r;
        r.SetTimerWindow(hwnd);
        r.stopInDestructor.push_back(r.StartTimer(1, L"one", TRUE));
        r.stopInDestructor.push_back(r.StartTimer(1, L"two", FALSE));
        r.StartTimer(1, L"left to the base", FALSE);
        ASSERT_TRUE(WaitForQueuedTick(hwnd, 1000));
    }
    testpump::Pump(40, kRoute);
    EXPECT_EQ(g_delivered, 0);
    EXPECT_GE(g_dropped, 1);
}

TEST_F(TimerTest, ATickListedForAWindowLeftBehindDoesNotRunThere) {
    HWND other = MakeTickWindow();
    ASSERT_NE(other, nullptr);
    Recorder r;
    r.SetTimerWindow(hwnd);
    UINT id = r.StartTimer(1, L"", TRUE);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitForQueuedTick(hwnd, 1000));
    r.SetTimerWindow(other);
    MSG msg;
    while (PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_TRUE(testpump::PumpUntil([&] { return r.CountFor(id, true) >= 2; }, 2000, kRoute));
    r.StopAllTimers();
    EXPECT_TRUE(g_servedBy[hwnd].empty());
    EXPECT_EQ(g_servedBy[other].size(), static_cast<size_t>(r.CountFor(id, false)));
    DestroyWindow(other);
}

// Microseconds of the performance counter.
LONGLONG NowUs() {
    LARGE_INTEGER f, now;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&now);
    return static_cast<LONGLONG>(static_cast<double>(now.QuadPart) * 1e6 / static_cast<double>(f.QuadPart));
}

// Serves this thread's messages until done() holds or ms pass, asking after each message: with
// thousands of timers running the queue is seldom empty, so a pump that drains it first would not
// return.
bool ServeUntil(const std::function<bool()>& done, DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message != WM_QUIT) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            if (done()) return true;
            if (static_cast<LONG>(GetTickCount() - end) >= 0) return false;
        }
        if (done()) return true;
        if (static_cast<LONG>(GetTickCount() - end) >= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

void ServeFor(DWORD ms) {
    ServeUntil([] { return false; }, ms);
}

// An owner of thousands of timers that counts their ticks.
class Crowd final : public CTimer {
public:
    void OnTimer(UINT id) override {
        ++ticks;
        if (id == watched) ++watchedTicks;
        if (stopped) ++afterStop;
    }
    UINT watched = 0;
    int watchedTicks = 0;
    long long ticks = 0;
    // Set once the timers are stopped: a tick after that counts in afterStop.
    bool stopped = false;
    int afterStop = 0;
};

const UINT kProbe = WM_APP + 0x51;

// Posts kProbe to a window from a thread of its own every periodMs, lParam the microseconds of
// NowUs since base, as a worker thread posts its results.
class Prober {
public:
    Prober(HWND window, DWORD periodMs, LONGLONG base) : window(window), periodMs(periodMs), base(base) {
        stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Prober::Main, this, 0, nullptr));
    }
    ~Prober() { Stop(); }
    void Stop() {
        if (thread) {
            SetEvent(stop);
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
            thread = nullptr;
        }
        if (stop) CloseHandle(stop);
        stop = nullptr;
    }
    bool Started() const { return thread != nullptr; }
    std::atomic<int> posted{0};

private:
    static unsigned __stdcall Main(void* param) {
        Prober& p = *static_cast<Prober*>(param);
        while (WaitForSingleObject(p.stop, p.periodMs) == WAIT_TIMEOUT) {
            PostMessageW(p.window, kProbe, 0, static_cast<LPARAM>(NowUs() - p.base));
            ++p.posted;
        }
        return 0;
    }
    HWND window;
    DWORD periodMs;
    LONGLONG base;
    HANDLE stop = nullptr;
    HANDLE thread = nullptr;
};

// Timers by the thousand on one window, all of 1 ms: far more ticks than the thread can serve.
class CrowdTest : public TimerTest {
protected:
    static constexpr int kTimers = 3000;
    void StartCrowd() {
        crowd.SetTimerWindow(hwnd);
        for (int i = 0; i < kTimers; ++i) {
            const LONGLONG before = NowUs();
            ASSERT_NE(crowd.StartTimer(1), 0u);
            worstStartUs = std::max(worstStartUs, NowUs() - before);
            // The thread serves as it starts them, as a program that starts timers over time.
            if (i % 500 == 499) ServeFor(20);
        }
    }
    void TearDown() override {
        crowd.StopAllTimers();
        TimerTest::TearDown();
    }
    Crowd crowd;
    LONGLONG worstStartUs = 0;
};

TEST_F(CrowdTest, PostedMessagesAndAShortTimerAreServedBesideThousandsOfTicks) {
    const LONGLONG base = NowUs();
    std::vector<LONGLONG> waitsUs;
    g_otherMessages = [&](HWND, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != kProbe) return false;
        waitsUs.push_back(NowUs() - base - static_cast<LONGLONG>(lParam));
        return true;
    };
    StartCrowd();
    crowd.watched = crowd.StartTimer(10);
    ASSERT_NE(crowd.watched, 0u);
    ServeFor(300);
    const int watchedBefore = crowd.watchedTicks;
    const long long ticksBefore = crowd.ticks;
    const DWORD started = GetTickCount();
    {
        Prober prober(hwnd, 20, base);
        ASSERT_TRUE(prober.Started());
        ServeFor(1500);
        prober.Stop();
        ServeUntil([&] { return static_cast<int>(waitsUs.size()) >= prober.posted; }, 1000);
        EXPECT_EQ(static_cast<int>(waitsUs.size()), prober.posted.load());
    }
    const DWORD elapsed = GetTickCount() - started;
    ASSERT_FALSE(waitsUs.empty());
    const LONGLONG worst = *std::max_element(waitsUs.begin(), waitsUs.end());
    // A message waited for every tick queued before it: 610 ms with 2,000 timers.
    EXPECT_LE(worst, 100000) << waitsUs.size() << " messages";
    // The 10 ms timer ticks beside them many times a second (it had one to three).
    const int watched = crowd.watchedTicks - watchedBefore;
    EXPECT_GE(watched * 1000, 10 * static_cast<int>(elapsed)) << watched << " ticks in " << elapsed << " ms";
    // And the crowd still ticks.
    EXPECT_GT(crowd.ticks - ticksBefore, static_cast<long long>(kTimers));
}

TEST_F(CrowdTest, ASystemTimerStillFiresBesideThousandsOfTicks) {
    // The system generates WM_TIMER only when no input and no paint waits: a timer of its own that
    // fires shows that ticks leave room for input too.
    int fired = 0;
    g_otherMessages = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg != WM_TIMER || wParam != 77) return false;
        ++fired;
        return true;
    };
    StartCrowd();
    ServeFor(200);
    ASSERT_NE(SetTimer(hwnd, 77, 10, nullptr), 0u);
    const long long before = crowd.ticks;
    const DWORD started = GetTickCount();
    ServeFor(1000);
    const DWORD elapsed = GetTickCount() - started;
    KillTimer(hwnd, 77);
    // The ticks go on meanwhile, from where each yielded to the system timer.
    const long long ticks = crowd.ticks - before;
    EXPECT_GE(fired * 1000, 20 * static_cast<int>(elapsed)) << fired << " in " << elapsed << " ms";
    EXPECT_GT(ticks, static_cast<long long>(kTimers));
}

TEST_F(CrowdTest, StopsBesideThousandsOfTicksTakeEffectAtOnce) {
    const UINT kAskStop = WM_APP + 0x52;
    const LONGLONG base = NowUs();
    LONGLONG askedWaitUs = -1;
    g_otherMessages = [&](HWND, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != kAskStop) return false;
        askedWaitUs = NowUs() - base - static_cast<LONGLONG>(lParam);
        crowd.StopAllTimers();
        crowd.stopped = true;
        return true;
    };
    StartCrowd();
    // Starts do not wait for the scheduler's work (up to 2 s with 8,000 timers).
    EXPECT_LE(worstStartUs, 50000);
    ServeFor(200);
    // One of thousands stopped on this thread: none of its ticks runs after.
    Recorder one;
    one.SetTimerWindow(hwnd);
    UINT id = one.StartTimer(1);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ServeUntil([&] { return one.CountFor(id, false) >= 2; }, 3000));
    one.StopTimer(id);
    const size_t before = one.calls.size();
    ServeFor(200);
    EXPECT_EQ(one.calls.size(), before);
    // All of them stopped at the ask of another thread: the ask is served at once, and no tick
    // runs after (it came 9 s later with 8,000 timers).
    PostMessageW(hwnd, kAskStop, 0, static_cast<LPARAM>(NowUs() - base));
    ASSERT_TRUE(ServeUntil([&] { return crowd.stopped; }, 5000));
    EXPECT_LE(askedWaitUs, 100000);
    ServeFor(200);
    EXPECT_EQ(crowd.afterStop, 0);
}

}  // namespace
