// Start-up work left for after the first paint: it runs once the shown window has painted, in the
// order it was queued and before any waiting message, and a cancelled queue never runs.
#include <gtest/gtest.h>
#include "demo/DeferredStartup.h"
#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_events = nullptr;

LRESULT CALLBACK RecordingWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(wnd, &ps);
        EndPaint(wnd, &ps);
        if (g_events) g_events->push_back("paint");
        return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

class DeferredStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events = &events;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = RecordingWndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvDeferredStartupTest";
        RegisterClassW(&wc);
    }
    void TearDown() override {
        DeferredStartup::Cancel();
        if (wnd) DestroyWindow(wnd);
        g_events = nullptr;
    }
    void ShowWindowToPaint() {
        wnd = CreateWindowExW(0, L"OrvDeferredStartupTest", L"deferred", WS_POPUP, 10, 10, 120, 80, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(wnd, nullptr);
        ShowWindow(wnd, SW_SHOWNOACTIVATE);
    }

    std::vector<std::string> events;
    HWND wnd = nullptr;
};

TEST_F(DeferredStartupTest, WorkRunsAfterThePaintInQueueOrderBeforeWaitingMessages) {
    ShowWindowToPaint();
    DeferredStartup::Add([this] { events.push_back("first"); });
    DeferredStartup::Add([this] {
        events.push_back("second");
        // Work queued by work still runs in the same turn.
        DeferredStartup::Add([this] { events.push_back("third"); });
    });
    EXPECT_TRUE(DeferredStartup::IsPending());
    // A message already waiting (as another program's post could be) comes after the work.
    bool posted = false;
    PostMessageW(wnd, WM_NULL, 0, 0);
    DeferredStartup::RunAfterFirstPaint(wnd);
    EXPECT_FALSE(DeferredStartup::IsPending());
    MSG msg;
    posted = PeekMessageW(&msg, wnd, WM_NULL, WM_NULL, PM_REMOVE) != FALSE;
    EXPECT_TRUE(posted) << "the waiting message was taken";
    EXPECT_EQ(events, std::vector<std::string>({"paint", "first", "second", "third"}));
    // A window with nothing left to paint is not painted again.
    events.clear();
    DeferredStartup::Add([this] { events.push_back("later"); });
    DeferredStartup::RunAfterFirstPaint(wnd);
    EXPECT_EQ(events, std::vector<std::string>({"later"}));
}

TEST_F(DeferredStartupTest, CancelledWorkNeverRuns) {
    bool ran = false;
    DeferredStartup::Add([&] { ran = true; });
    DeferredStartup::Add(std::function<void()>());  // empty work is ignored
    DeferredStartup::Cancel();
    EXPECT_FALSE(DeferredStartup::IsPending());
    // No window, nothing queued: nothing happens.
    DeferredStartup::RunAfterFirstPaint(nullptr);
    EXPECT_FALSE(ran);
}

}  // namespace
