// Tests of the multimedia timers: ticks reach the owner on the UI thread through a real window.
#include <gtest/gtest.h>
#include "core/runtime/CTimer.h"
#include "tests/support/MessagePump.h"
#include <functional>
#include <vector>

namespace {

int g_delivered = 0;
int g_dropped = 0;

LRESULT CALLBACK TickWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CTimer::WM_TIMER_TICK) {
        if (CTimer::DispatchTimerMessage(wParam, lParam))
            ++g_delivered;
        else
            ++g_dropped;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct Call {
    UINT id;
    bool named;
    CString name;
    DWORD thread;
};

class Recorder final : public CTimer {
public:
    ~Recorder() {
        for (UINT id : stopInDestructor) StopTimer(id);
    }
    void OnTimer(UINT id) override {
        calls.push_back({id, false, CString(), GetCurrentThreadId()});
        if (onTick) onTick(id);
    }
    void OnNamedTimer(UINT id, CString name) override { calls.push_back({id, true, name, GetCurrentThreadId()}); }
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

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        static ATOM cls = 0;
        if (!cls) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = TickWndProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"OrvTimerTestWindow";
            cls = RegisterClassW(&wc);
        }
        ASSERT_NE(cls, 0);
        hwnd = CreateWindowExW(0, L"OrvTimerTestWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        g_delivered = g_dropped = 0;
    }
    void TearDown() override {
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
    // Take the queued ticks first: serving one lets its timer post the next.
    std::vector<MSG> queued;
    MSG msg;
    while (PeekMessageW(&msg, hwnd, CTimer::WM_TIMER_TICK, CTimer::WM_TIMER_TICK, PM_REMOVE)) queued.push_back(msg);
    int queuedA = 0, queuedB = 0;
    for (const MSG& m : queued) {
        queuedA += m.wParam == a;
        queuedB += m.wParam == b;
        DispatchMessageW(&m);
    }
    EXPECT_EQ(queuedA, 1);
    EXPECT_EQ(queuedB, 1);
    // Ticks keep coming once the queue is served.
    size_t seen = r.calls.size();
    EXPECT_TRUE(testpump::PumpUntil([&] { return r.calls.size() >= seen + 4; }, 2000, kRoute));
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

}  // namespace
