// Benchmark: 10,000 tasks handed to the user-interface thread through the task queue, against a bare
// cross-thread SendMessage round trip; prints the time per operation of each and their ratio.
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "core/runtime/CTaskQueue.h"
#include <atomic>
#include <cstdio>
#include <process.h>

using Orvane::IBaseTask;

namespace {
const int kCount = 10000;
const UINT kPingMsg = WM_USER + 100;

std::atomic<int> g_executed{0};
std::atomic<int> g_deleted{0};
std::atomic<int> g_pings{0};

// Runs on the user-interface thread and only counts.
class CountTask : public IBaseTask {
public:
    CountTask() : IBaseTask(TASK_TYPE_ACTION) { SetRunOnUiThread(TRUE); }
    ~CountTask() override { g_deleted++; }
    BOOL Execute(CTaskQueue*) override {
        g_executed++;
        return TRUE;
    }
};

LRESULT CALLBACK BenchWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ORV_RUNTASK) {
        auto* queue = reinterpret_cast<CTaskQueue*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        return queue ? queue->RunHandedOverTask(wParam, lParam) : 0;
    }
    if (msg == kPingMsg) {
        g_pings++;
        return 1;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

HWND MakeHiddenWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BenchWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvBenchTaskWnd";
    if (!RegisterClassW(&wc)) return nullptr;
    return CreateWindowExW(0, L"OrvBenchTaskWnd", L"", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Serves this thread's messages until done holds or the time is up; FALSE on time-out.
template <class Done>
bool Pump(Done done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    return true;
}

struct PingArgs {
    HWND wnd;
    int count;
};

unsigned __stdcall PingThread(void* param) {
    auto* args = static_cast<PingArgs*>(param);
    for (int i = 0; i < args->count; ++i) SendMessageW(args->wnd, kPingMsg, 0, 0);
    return 0;
}

// Seconds per SendMessage from a worker to wnd, this thread pumping; negative on failure.
double TimeSendMessage(HWND wnd, int count) {
    g_pings = 0;
    PingArgs args{wnd, count};
    double t0 = BenchSeconds();
    uintptr_t thread = _beginthreadex(nullptr, 0, &PingThread, &args, 0, nullptr);
    if (!thread) return -1;
    bool ok = Pump([&] { return g_pings.load() >= count; }, 60000);
    double sec = BenchSeconds() - t0;
    WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return ok ? sec / count : -1;
}

// Seconds per task handed over by the queue's worker, this thread pumping; negative on failure.
double TimeHandOver(CTaskQueue& queue, int count) {
    g_executed = 0;
    g_deleted = 0;
    double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) queue.AddTask(new CountTask);
    queue.Signal();
    bool ok = Pump([&] { return g_deleted.load() >= count; }, 60000);
    double sec = BenchSeconds() - t0;
    return ok && g_executed.load() == count ? sec / count : -1;
}
}  // namespace

int main() {
    HWND wnd = MakeHiddenWindow();
    if (!wnd) {
        std::printf("task_handover: no window\n");
        return 1;
    }
    CTaskQueue queue;
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&queue));
    queue.SetUiWindow(wnd);
    if (!queue.Start(THREAD_PRIORITY_NORMAL)) {
        std::printf("task_handover: worker not started\n");
        return 1;
    }

    // Warm-up: threads, message queues and the allocator settle.
    TimeSendMessage(wnd, 500);
    TimeHandOver(queue, 500);

    // Alternate the two so a drift in machine load hits both alike; keep the best round of each.
    double sendBest = 0, handBest = 0;
    const int rounds = 3;
    for (int r = 0; r < rounds; ++r) {
        double send = TimeSendMessage(wnd, kCount);
        double hand = TimeHandOver(queue, kCount);
        if (send < 0 || hand < 0) {
            std::printf("task_handover: a round did not finish (send %d of %d, tasks %d of %d)\n", g_pings.load(),
                        kCount, g_executed.load(), kCount);
            queue.Stop(INFINITE);
            DestroyWindow(wnd);
            return 1;
        }
        if (r == 0 || send < sendBest) sendBest = send;
        if (r == 0 || hand < handBest) handBest = hand;
    }

    queue.Stop(INFINITE);
    DestroyWindow(wnd);

    const double ratio = handBest / sendBest;
    std::printf("task_handover: %d operations per round, best of %d rounds\n", kCount, rounds);
    std::printf("cross-thread SendMessage round trip: %.2f us per message\n", sendBest * 1e6);
    std::printf("task handed to the UI thread (queue + worker + SendMessage): %.2f us per task\n", handBest * 1e6);
    std::printf("ratio task / SendMessage: %.2f (target at most 2) %s\n", ratio, ratio <= 2.0 ? "OK" : "MISSED");
    BenchVerdict("task_handover", "task hand-over / cross-thread SendMessage", ratio, 2);
    return 0;
}
