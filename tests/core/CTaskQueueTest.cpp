// Task queue tests: real worker thread, a real hidden window on this thread as the
// user-interface target, counts kept with atomics.
#include <gtest/gtest.h>
#include "core/runtime/CTaskQueue.h"
#include "tests/support/MessagePump.h"
#include "core/runtime/COrvActionTask.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "core/runtime/CLogWriter.h"
#include <cstdio>
#include <string>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using Orvane::IBaseTask;

namespace {

// Slot numbers index the arrays below without a check, so a test must stay under this size. The
// largest one uses slots 0 to 999.
const int kMaxSlots = 1200;

// What the tasks of one test did.
struct Tally {
    std::atomic<int> executed{0};
    std::atomic<int> completions{0};
    std::atomic<int> deleted{0};
    std::atomic<int> gatesEntered{0};
    // Indexed by the result code that OnComplete gets, which checks for a value below 4 before it
    // counts.
    std::atomic<int> results[4] = {};
    // Per task: completions and deletions, to see each happens exactly once.
    std::atomic<int> slotCompleted[kMaxSlots] = {};
    std::atomic<int> slotDeleted[kMaxSlots] = {};
    std::atomic<int> slotResult[kMaxSlots] = {};
    // Guards the three lists below, which the worker and the user-interface thread may both append
    // to. The counters need no lock because they are atomic.
    std::mutex orderLock;
    std::vector<int> executedIds;
    std::vector<DWORD> executedThreads;
    std::vector<int> cancelledIds;
};

class ProbeTask : public IBaseTask {
public:
    ProbeTask(Tally& tally, int slot, BOOL onUi, BOOL succeed = TRUE, int type = TASK_TYPE_ACTION)
        : IBaseTask(type), tallyRef(tally), slot(slot), succeed(succeed) {
        SetRunOnUiThread(onUi);
    }
    // Deletion comes after completion, so most tests wait on this count: once it is reached, the
    // results written by OnComplete are in place.
    ~ProbeTask() override {
        tallyRef.deleted++;
        tallyRef.slotDeleted[slot]++;
    }
    BOOL Execute(CTaskQueue*) override {
        tallyRef.executed++;
        // One lock covers both entries, so the same index in the two lists belongs to the same
        // task.
        std::lock_guard<std::mutex> hold(tallyRef.orderLock);
        tallyRef.executedIds.push_back(GetTaskId());
        tallyRef.executedThreads.push_back(GetCurrentThreadId());
        return succeed;
    }
    void OnComplete(CTaskQueue*, UINT result) override {
        tallyRef.completions++;
        if (result < 4) tallyRef.results[result]++;
        tallyRef.slotCompleted[slot]++;
        tallyRef.slotResult[slot] = static_cast<int>(result);
        if (result == TASK_RESULT_CANCELLED) {
            std::lock_guard<std::mutex> hold(tallyRef.orderLock);
            tallyRef.cancelledIds.push_back(GetTaskId());
        }
    }

protected:
    Tally& tally() { return tallyRef; }

private:
    Tally& tallyRef;
    int slot;
    BOOL succeed;
};

// Runs on the worker and holds it until released (or a safety time-out).
class GateTask : public ProbeTask {
public:
    GateTask(Tally& tally, int slot, HANDLE release, DWORD sleepMs = 0)
        : ProbeTask(tally, slot, FALSE), release(release), sleepMs(sleepMs) {}
    BOOL Execute(CTaskQueue* queue) override {
        // Counted before the wait, so a test can tell that the worker is inside the task and that
        // later tasks are still queued. The wait ends after 5 seconds at the latest, so a failed
        // test does not hang.
        tally().gatesEntered++;
        if (release) WaitForSingleObject(release, 5000);
        if (sleepMs) Sleep(sleepMs);
        return ProbeTask::Execute(queue);
    }

private:
    HANDLE release;
    DWORD sleepMs;
};

// Asks its own queue to stop from inside the task, on whichever thread runs it.
class StoppingTask : public ProbeTask {
public:
    StoppingTask(Tally& tally, int slot, BOOL onUi, std::atomic<int>& stopResult)
        : ProbeTask(tally, slot, onUi), stopResult(stopResult) {}
    BOOL Execute(CTaskQueue* queue) override {
        // Waiting here for the worker to end would be waiting for this very task, so the call has
        // to come back at once despite INFINITE. Its result goes to a variable of the test, which
        // must outlive the task.
        stopResult = queue->Stop(INFINITE);
        return ProbeTask::Execute(queue);
    }

private:
    std::atomic<int>& stopResult;
};

// When set, the test window presents every hand-over token a second time.
std::atomic<bool> g_replayToken{false};
// -1 means that no replay took place, so a 0 shows that the second presentation was really tried
// and refused.
std::atomic<int> g_replayResult{-1};

LRESULT CALLBACK TestWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ORV_RUNTASK) {
        auto* queue = reinterpret_cast<CTaskQueue*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        // Windows that merely serve as task owners are made without a queue and answer 0.
        if (!queue) return 0;
        // The first result is kept and returned to the waiting worker; the replay runs after it
        // and must not change that answer.
        LRESULT r = queue->RunHandedOverTask(wParam, lParam);
        if (g_replayToken) g_replayResult = static_cast<int>(queue->RunHandedOverTask(wParam, lParam));
        return r;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

HWND MakeHiddenWindow(CTaskQueue* queue) {
    // The window class is registered once per process, and later calls reuse it. The queue pointer
    // is stored without ownership and may be null.
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = TestWndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvTaskQueueTestWnd";
        atom = RegisterClassW(&wc);
    }
    HWND wnd = CreateWindowExW(0, L"OrvTaskQueueTestWnd", L"", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (wnd) SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(queue));
    return wnd;
}

// The user-interface window is no dialog: its messages go straight to it.
const testpump::Route kRoute = testpump::Route::Direct;
const DWORD kWait = 5000;

class TaskQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_replayToken = false;
        g_replayResult = -1;
        // The window belongs to the test thread, so tasks handed over to it run when this thread
        // serves messages.
        uiWnd = MakeHiddenWindow(&queue);
        ASSERT_NE(uiWnd, nullptr);
        queue.SetUiWindow(uiWnd);
    }
    void TearDown() override {
        // The worker may still be handing a task to the window, so it has to end before the window
        // goes. Tests that stopped the queue themselves just get FALSE from this second call.
        queue.Stop(INFINITE);
        DestroyWindow(uiWnd);
    }
    ProbeTask* NewTask(int slot, BOOL onUi = TRUE, BOOL succeed = TRUE) {
        return new ProbeTask(tally, slot, onUi, succeed);
    }

    // Declared before the queue and so destroyed after it: tasks that the queue deletes in its
    // destructor still write to the tally.
    Tally tally;
    CTaskQueue queue;
    HWND uiWnd = nullptr;
};

TEST_F(TaskQueueTest, RunsInOrderAddedWithIdsFromOne) {
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(queue.AddTask(NewTask(0)), 1);
    EXPECT_EQ(queue.AddTask(NewTask(1, TRUE, FALSE)), 2);
    EXPECT_EQ(queue.AddTask(NewTask(2)), 3);
    // A null task is refused with 0, which is why real ids start at 1.
    EXPECT_EQ(queue.AddTask(nullptr), 0);
    EXPECT_TRUE(queue.Signal());
    // These tasks run on this thread, so it must serve messages while it waits; a plain wait would
    // leave the worker stuck in its hand-over.
    ASSERT_TRUE(testpump::PumpUntil([&] { return tally.deleted == 3; }, kWait, kRoute));
    EXPECT_EQ(tally.executedIds, (std::vector<int>{1, 2, 3}));
    for (DWORD thread : tally.executedThreads) EXPECT_EQ(thread, GetCurrentThreadId());
    EXPECT_EQ(tally.slotResult[0], (int)TASK_RESULT_SUCCEEDED);
    EXPECT_EQ(tally.slotResult[1], (int)TASK_RESULT_FAILED);
    EXPECT_EQ(tally.slotResult[2], (int)TASK_RESULT_SUCCEEDED);
    EXPECT_EQ(tally.completions, 3);
}

TEST_F(TaskQueueTest, TaskNotForTheUiThreadRunsOnTheWorker) {
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    queue.AddTask(NewTask(0, FALSE));
    queue.Signal();
    // WaitUntil serves no messages, so the task can finish here only if the worker runs it itself.
    ASSERT_TRUE(testpump::WaitUntil([&] { return tally.deleted == 1; }, kWait));
    ASSERT_EQ(tally.executedThreads.size(), 1u);
    EXPECT_NE(tally.executedThreads[0], GetCurrentThreadId());
    EXPECT_EQ(tally.slotResult[0], (int)TASK_RESULT_SUCCEEDED);
}

TEST_F(TaskQueueTest, StopCancelsQueuedTasksOnceAndIdsRestart) {
    EXPECT_FALSE(queue.Stop(INFINITE));  // no worker yet
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    // Without a signal the worker is not woken, so Stop finds all five tasks still queued. They
    // are cancelled in the order they were added.
    for (int i = 0; i < 5; ++i) queue.AddTask(NewTask(i));  // never signalled
    EXPECT_TRUE(queue.Stop(INFINITE));
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(tally.executed, 0);
    EXPECT_EQ(tally.results[TASK_RESULT_CANCELLED], 5);
    EXPECT_EQ(tally.cancelledIds, (std::vector<int>{1, 2, 3, 4, 5}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tally.slotCompleted[i], 1);
        EXPECT_EQ(tally.slotDeleted[i], 1);
    }
    EXPECT_FALSE(queue.Stop(INFINITE));

    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    // A new start counts ids from 1 again. The deletion count does not restart, so the wait below
    // is for 5 cancelled tasks plus this one.
    EXPECT_EQ(queue.AddTask(NewTask(10)), 1);
    queue.Signal();
    ASSERT_TRUE(testpump::PumpUntil([&] { return tally.deleted == 6; }, kWait, kRoute));
    EXPECT_EQ(tally.slotResult[10], (int)TASK_RESULT_SUCCEEDED);
}

TEST_F(TaskQueueTest, CancelByTypeKeepsTheOthersInOrder) {
    const int types[] = {TASK_TYPE_ACTION, TASK_TYPE_NOTIFY_MSG, TASK_TYPE_ACTION, TASK_TYPE_NOTIFY_MSG};
    for (int i = 0; i < 4; ++i) queue.AddTask(new ProbeTask(tally, i, TRUE, TRUE, types[i]));
    // With no worker running, the cancelling happens inside this call and can be checked right
    // after it. The remaining tasks keep their ids 1 and 3; nothing is renumbered.
    queue.CancelTasksOfType(TASK_TYPE_NOTIFY_MSG);
    EXPECT_EQ(tally.cancelledIds, (std::vector<int>{2, 4}));
    EXPECT_EQ(tally.deleted, 2);
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    queue.Signal();
    ASSERT_TRUE(testpump::PumpUntil([&] { return tally.deleted == 4; }, kWait, kRoute));
    EXPECT_EQ(tally.executedIds, (std::vector<int>{1, 3}));
}

TEST_F(TaskQueueTest, StopDuringHandOverFinishesThatTaskFirst) {
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    for (int i = 0; i < 3; ++i) queue.AddTask(NewTask(i));
    queue.Signal();
    // The worker now waits in the hand-over, since this thread serves no message.
    ASSERT_TRUE(testpump::WaitUntil([&] { return queue.IsHandingOver() != FALSE; }, kWait));
    // This thread pumps no messages of its own, yet task 1 has to succeed. Stop must therefore
    // serve the pending hand-over while it waits, or the worker and this thread would wait for
    // each other forever.
    EXPECT_TRUE(queue.Stop(INFINITE));
    EXPECT_EQ(tally.executedIds, (std::vector<int>{1}));
    EXPECT_EQ(tally.slotResult[0], (int)TASK_RESULT_SUCCEEDED);
    EXPECT_EQ(tally.slotResult[1], (int)TASK_RESULT_CANCELLED);
    EXPECT_EQ(tally.slotResult[2], (int)TASK_RESULT_CANCELLED);
    EXPECT_EQ(tally.completions, 3);
    EXPECT_EQ(tally.deleted, 3);
}

TEST_F(TaskQueueTest, StopPastItsTimeLimitKeepsWaitingInsteadOfKilling) {
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    // The task sleeps 300 ms while Stop gets a limit of 30. Stop has to log that the worker is
    // busy and keep waiting. The check asks for 200 ms, not 300, because part of the sleep has
    // passed when Stop begins.
    queue.AddTask(new GateTask(tally, 0, nullptr, 300));
    queue.AddTask(NewTask(1));
    queue.Signal();
    ASSERT_TRUE(testpump::WaitUntil([&] { return tally.gatesEntered == 1; }, kWait));
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    CString logPath;
    logPath.Format(L"%sorv_taskqueue_%lu.log", folder, GetCurrentProcessId());
    DeleteFileW(logPath);
    CLogWriter::Start(logPath, L"", L"1", L"", L"", L"TaskTest", L"1");
    DWORD start = GetTickCount();
    EXPECT_TRUE(queue.Stop(30));
    EXPECT_GE(GetTickCount() - start, 200u);
    // The log is closed before it is read back, and the file is removed by hand since this fixture
    // has no temporary folder.
    CLogWriter::End();
    std::string logged;
    if (FILE* f = _wfopen(logPath, L"rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) logged.append(buf, n);
        fclose(f);
    }
    DeleteFileW(logPath);
    EXPECT_NE(logged.find("still busy"), std::string::npos) << logged;
    EXPECT_EQ(tally.slotResult[0], (int)TASK_RESULT_SUCCEEDED);
    EXPECT_EQ(tally.slotCompleted[0], 1);
    EXPECT_EQ(tally.slotResult[1], (int)TASK_RESULT_CANCELLED);
    EXPECT_EQ(tally.deleted, 2);
}

TEST_F(TaskQueueTest, StopFromInsideATaskDoesNotWaitForItself) {
    for (BOOL onUi : {TRUE, FALSE}) {
        SCOPED_TRACE(onUi ? "on the user-interface thread" : "on the worker");
        // Each round has its own tally and result, and the queued tasks refer to them. The outer
        // Stop must have finished, with both tasks deleted, before they go out of scope.
        Tally local;
        std::atomic<int> nestedResult{-1};
        ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
        queue.AddTask(new StoppingTask(local, 0, onUi, nestedResult));
        queue.AddTask(new ProbeTask(local, 1, TRUE));
        queue.Signal();
        ASSERT_TRUE(testpump::PumpUntil([&] { return local.slotCompleted[0] == 1; }, kWait, kRoute));
        // The inner call answers FALSE because the worker has not ended, but its request stays in
        // force: the queue is stopping and the second task will not run.
        EXPECT_EQ(nestedResult, FALSE);
        EXPECT_TRUE(queue.IsStopping());
        // The worker ends once the task has returned; the outer stop finishes the job.
        EXPECT_TRUE(queue.Stop(INFINITE));
        EXPECT_EQ(local.slotResult[0], (int)TASK_RESULT_SUCCEEDED);
        EXPECT_EQ(local.slotResult[1], (int)TASK_RESULT_CANCELLED);
        EXPECT_EQ(local.deleted, 2);
    }
}

TEST_F(TaskQueueTest, NoTargetWindowDropsTheTask) {
    struct Case {
        const char* name;
        bool staleWindow;
    } cases[] = {{"no window", false}, {"destroyed window", true}};
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND gone = nullptr;
        if (c.staleWindow) {
            // Destroying the window at once leaves a handle value that no longer names a window,
            // so the failure shows up when the worker tries to hand over.
            gone = MakeHiddenWindow(&queue);
            DestroyWindow(gone);
        }
        queue.SetUiWindow(gone);
        int before = tally.deleted;
        queue.AddTask(NewTask(slot++));
        queue.Signal();
        ASSERT_TRUE(testpump::WaitUntil([&] { return tally.deleted == before + 1; }, kWait));
        EXPECT_EQ(tally.executed, 0);
        // A task without a target is deleted with no completion at all, unlike a cancelled one,
        // which still gets OnComplete.
        EXPECT_EQ(tally.completions, 0);
    }
    queue.SetUiWindow(uiWnd);
}

TEST_F(TaskQueueTest, StartTwiceKeepsTheWorker) {
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    queue.AddTask(NewTask(0, FALSE));
    queue.Signal();
    ASSERT_TRUE(testpump::WaitUntil([&] { return tally.deleted == 1; }, kWait));
    EXPECT_FALSE(queue.Start(THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(queue.IsRunning());
    queue.AddTask(NewTask(1, FALSE));
    queue.Signal();
    ASSERT_TRUE(testpump::WaitUntil([&] { return tally.deleted == 2; }, kWait));
    ASSERT_EQ(tally.executedThreads.size(), 2u);
    // The same thread id for both tasks shows that the second Start left the running worker in
    // place. The ids go on to 2 and do not restart.
    EXPECT_EQ(tally.executedThreads[0], tally.executedThreads[1]);
    EXPECT_EQ(tally.executedIds, (std::vector<int>{1, 2}));
}

TEST_F(TaskQueueTest, TasksOfAGoneOwnerAreCancelledNotRun) {
    HWND owner1 = MakeHiddenWindow(nullptr);
    HWND owner2 = MakeHiddenWindow(nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    // The gate holds the worker, so the four tasks behind it are still queued while their owners
    // go away. Being first it has id 1, and slots 1 to 4 get the ids 2 to 5.
    queue.AddTask(new GateTask(tally, 0, release));
    ProbeTask* a = NewTask(1);
    ProbeTask* b = NewTask(2);
    ProbeTask* c = NewTask(3);
    ProbeTask* d = NewTask(4);
    a->SetOwnerWindow(owner1);
    b->SetOwnerWindow(owner2);
    c->SetOwnerWindow(owner1);
    for (ProbeTask* t : {a, b, c, d}) queue.AddTask(t);
    queue.Signal();

    // Deleting owner 1 cancels its tasks at once.
    queue.CancelTasksOfOwner(owner1);
    DestroyWindow(owner1);
    EXPECT_EQ(tally.slotResult[1], (int)TASK_RESULT_CANCELLED);
    EXPECT_EQ(tally.slotResult[3], (int)TASK_RESULT_CANCELLED);
    EXPECT_EQ(tally.slotDeleted[1], 1);
    EXPECT_EQ(tally.slotDeleted[3], 1);
    // Owner 2 goes without telling the queue: its task finds it gone when its turn comes.
    DestroyWindow(owner2);
    SetEvent(release);
    ASSERT_TRUE(testpump::PumpUntil([&] { return tally.deleted == 5; }, kWait, kRoute));
    EXPECT_EQ(tally.slotResult[2], (int)TASK_RESULT_CANCELLED);
    EXPECT_EQ(tally.slotResult[4], (int)TASK_RESULT_SUCCEEDED);
    // The gate and the task without an owner are the ones that ran. The others were completed as
    // cancelled, each once, whichever of the two ways found their owner gone.
    EXPECT_EQ(tally.executedIds, (std::vector<int>{1, 5}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tally.slotCompleted[i], 1);
    CloseHandle(release);
}

TEST_F(TaskQueueTest, OwnerCancelledWhileTaskIsBeingHandedOver) {
    HWND owner = MakeHiddenWindow(nullptr);
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    ProbeTask* task = NewTask(0);
    task->SetOwnerWindow(owner);
    queue.AddTask(task);
    queue.AddTask(NewTask(1));
    queue.Signal();
    ASSERT_TRUE(testpump::WaitUntil([&] { return queue.IsHandingOver() != FALSE; }, kWait));
    // The first task has already been taken for hand-over but has not begun to run. Cancelling has
    // to reach it there as well, so it completes as cancelled when this thread serves the message.
    queue.CancelTasksOfOwner(owner);
    ASSERT_TRUE(testpump::PumpUntil([&] { return tally.deleted == 2; }, kWait, kRoute));
    EXPECT_EQ(tally.slotResult[0], (int)TASK_RESULT_CANCELLED);
    EXPECT_EQ(tally.slotCompleted[0], 1);
    EXPECT_EQ(tally.slotResult[1], (int)TASK_RESULT_SUCCEEDED);
    EXPECT_EQ(tally.executedIds, (std::vector<int>{2}));
    DestroyWindow(owner);
}

TEST_F(TaskQueueTest, UiSideRunsOnlyWhatTheQueueHandsOver) {
    // Forged messages while nothing is handed over run nothing.
    for (WPARAM token : {WPARAM(0), WPARAM(1), WPARAM(2), WPARAM(12345)}) {
        EXPECT_EQ(SendMessageW(uiWnd, WM_ORV_RUNTASK, token, reinterpret_cast<LPARAM>(&queue)), 0);
        EXPECT_EQ(queue.RunHandedOverTask(token, 0), 0);
    }
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    queue.AddTask(NewTask(0));
    queue.Signal();
    ASSERT_TRUE(testpump::WaitUntil([&] { return queue.IsHandingOver() != FALSE; }, kWait));
    // During a hand-over: wrong queue value, and no token other than the real one.
    CTaskQueue other;
    // The real token may well be among these small values, so the first check also shows that a
    // matching token fails with the wrong queue. The second queue refuses even its own address, as
    // it hands nothing over.
    for (WPARAM token = 0; token < 8; ++token) {
        EXPECT_EQ(queue.RunHandedOverTask(token, reinterpret_cast<LPARAM>(&other)), 0);
        EXPECT_EQ(other.RunHandedOverTask(token, reinterpret_cast<LPARAM>(&other)), 0);
    }
    EXPECT_EQ(tally.executed, 0);
    // The real token works once; the window presents it twice.
    g_replayToken = true;
    ASSERT_TRUE(testpump::PumpUntil([&] { return tally.deleted == 1; }, kWait, kRoute));
    EXPECT_EQ(tally.executed, 1);
    EXPECT_EQ(tally.completions, 1);
    // 0 is the refusal: a token is used up by its first run, so presenting it again neither runs
    // nor completes the task a second time.
    EXPECT_EQ(g_replayResult, 0);
}

TEST_F(TaskQueueTest, ThousandTasksFromSeveralThreadsFinishExactlyOnce) {
    const int kThreads = 4;
    const int kPerThread = 250;
    const int kTotal = kThreads * kPerThread;
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    std::atomic<int> producersLeft{kThreads};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Gives every task its own slot: thread 3 with i = 249 gets 999, the highest.
                // Slots divisible by 5 run on the worker, and those divisible by 7 report failure.
                int slot = t * kPerThread + i;
                // Mixed: most on the user-interface thread, some on the worker, some failing.
                ProbeTask* task = new ProbeTask(tally, slot, slot % 5 != 0, slot % 7 != 0);
                EXPECT_GT(queue.AddTask(task), 0);
                queue.Signal();
            }
            producersLeft--;
        });
    }
    // Waits until every task has been added but just half are required to be done, so that Stop
    // normally meets a list that is partly worked off. Waiting for the producers here keeps the
    // pump serving the hand-overs meanwhile.
    ASSERT_TRUE(testpump::PumpUntil([&] { return producersLeft == 0 && tally.deleted >= kTotal / 2; }, 20000, kRoute));
    for (auto& p : producers) p.join();
    // Stop while tasks are still listed: the rest is cancelled.
    EXPECT_TRUE(queue.Stop(INFINITE));
    EXPECT_EQ(tally.deleted, kTotal);
    EXPECT_EQ(tally.completions, kTotal);
    EXPECT_EQ(
        tally.results[TASK_RESULT_SUCCEEDED] + tally.results[TASK_RESULT_FAILED] + tally.results[TASK_RESULT_CANCELLED],
        kTotal);
    // A cancelled task must not have run, so the runs equal the successes and failures together.
    // How many fall in each group differs from run to run.
    EXPECT_EQ(tally.executed, tally.results[TASK_RESULT_SUCCEEDED] + tally.results[TASK_RESULT_FAILED]);
    int wrong = 0;
    for (int i = 0; i < kTotal; ++i) {
        if (tally.slotCompleted[i] != 1 || tally.slotDeleted[i] != 1) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // Ids are unique and in run order.
    std::vector<int> ids = tally.executedIds;
    // Strictly rising ids prove both points at once: no id was given twice, and tasks ran in the
    // order they were added although four threads added them.
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
}

TEST_F(TaskQueueTest, DestroyingAQueueThatNeverRanFreesItsTasksUncompleted) {
    {
        // The inner block ends the queue's life before the checks. Without a worker Signal answers
        // FALSE, and the destructor frees the tasks without calling OnComplete.
        CTaskQueue idle;
        idle.AddTask(NewTask(0));
        idle.AddTask(NewTask(1));
        EXPECT_FALSE(idle.Signal());
    }
    EXPECT_EQ(tally.deleted, 2);
    EXPECT_EQ(tally.completions, 0);
}

// Runs its body on whichever thread the queue gives it.
class CallTask : public ProbeTask {
public:
    CallTask(Tally& tally, int slot, BOOL onUi, std::function<void(CTaskQueue*)> body)
        : ProbeTask(tally, slot, onUi), body(std::move(body)) {}
    BOOL Execute(CTaskQueue* queue) override {
        // The body runs before the base class counts the task as executed, so the body sees the
        // state from before that count.
        body(queue);
        return ProbeTask::Execute(queue);
    }

private:
    std::function<void(CTaskQueue*)> body;
};

// A task that halts its own queue (its owner released while the task runs): the worker takes
// nothing more, and the queue stops without waiting for a task that was never handed over.
TEST_F(TaskQueueTest, HaltFromInsideATaskTakesNoFurtherTask) {
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    queue.AddTask(new CallTask(tally, 0, TRUE, [](CTaskQueue* q) { q->Halt(); }));
    queue.AddTask(NewTask(1));
    queue.Signal();
    ASSERT_TRUE(testpump::PumpUntil([&] { return tally.slotCompleted[0] == 1; }, kWait, kRoute));
    // Pumps for another 100 ms to give the worker time to take the second task by mistake; without
    // this the check below could pass too early.
    testpump::Pump(100, kRoute);
    EXPECT_TRUE(queue.IsStopping());
    EXPECT_EQ(tally.slotResult[0], (int)TASK_RESULT_SUCCEEDED);
    EXPECT_EQ(tally.slotCompleted[1], 0) << "the worker took the task behind";
    // Halt has only kept the worker from going on. Stop is still needed to end it and to cancel
    // the task left in the list.
    EXPECT_TRUE(queue.Stop(kWait));
    EXPECT_EQ(tally.slotResult[1], (int)TASK_RESULT_CANCELLED);
    EXPECT_EQ(tally.slotCompleted[1], 1);
}

// Concrete tasks: their seams get the task's values on the user-interface thread.
struct SeenAction {
    DWORD thread = 0;
    UINT id = 0, msg = 0, parentId = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CString name, action, parentName;
    int calls = 0;
};
// The hook lambdas capture nothing, so they report through globals. Plain fields are enough
// because the hook and the checks run on the same thread.
SeenAction g_seenAction;

struct SeenNotify {
    DWORD thread = 0;
    CString text, title;
    UINT flags = 0;
    int width = 0, height = 0, delay = 0;
    int calls = 0;
};
SeenNotify g_seenNotify;

TEST_F(TaskQueueTest, ActionAndNotifyTasksCallTheirSeamsOnTheUiThread) {
    g_seenAction = SeenAction();
    g_seenNotify = SeenNotify();
    COrvActionTask::runActionHook = [](COrvActionTask& t) {
        g_seenAction.thread = GetCurrentThreadId();
        g_seenAction.id = t.GetControlId();
        g_seenAction.msg = t.GetMsg();
        g_seenAction.wParam = t.GetWParam();
        g_seenAction.lParam = t.GetLParam();
        g_seenAction.name = t.GetControlName();
        g_seenAction.action = t.GetAction();
        g_seenAction.parentId = t.GetParentId();
        g_seenAction.parentName = t.GetParentName();
        g_seenAction.calls++;
    };
    COrvNotifyMsgTask::showNotifyMessageHook = [](COrvNotifyMsgTask& t) {
        g_seenNotify.thread = GetCurrentThreadId();
        g_seenNotify.text = t.GetText();
        g_seenNotify.title = t.GetTitle();
        g_seenNotify.flags = t.GetFlags();
        g_seenNotify.width = t.GetWidth();
        g_seenNotify.height = t.GetHeight();
        g_seenNotify.delay = t.GetDelay();
        g_seenNotify.calls++;
    };
    HWND owner = MakeHiddenWindow(nullptr);
    HWND goneOwner = MakeHiddenWindow(nullptr);
    auto* action =
        new COrvActionTask(TASK_TYPE_ACTION, 800, 2, 7, 9, L"tray.icon", L"dlg:dlg_login", owner, 5, L"dlg_main");
    auto* stale = new COrvActionTask(TASK_TYPE_ACTION, 801, 2, 0, 0, L"x", L"", goneOwner, 6, L"dlg_gone");
    // After the title come the delay, the width and the height, in that order: 3000, 200 and 100.
    auto* notify = new COrvNotifyMsgTask(TASK_TYPE_NOTIFY_MSG, L"hello", 0x24, L"note", 3000, 200, 100);
    EXPECT_TRUE(action->IsRunOnUiThread());
    EXPECT_TRUE(notify->IsRunOnUiThread());
    EXPECT_EQ(action->GetTaskType(), TASK_TYPE_ACTION);
    EXPECT_EQ(notify->GetTaskType(), TASK_TYPE_NOTIFY_MSG);
    EXPECT_EQ(action->GetPriority(), TASK_PRIORITY_DEFAULT);
    // The window goes before its task is even queued, so the queue has to notice the missing owner
    // when the task's turn comes.
    DestroyWindow(goneOwner);

    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    // Added from another thread, as a notification may be.
    std::thread([&] {
        queue.AddTask(action);
        queue.AddTask(stale);
        queue.AddTask(notify);
        queue.Signal();
    }).join();
    // The notification was added last, so once it has shown, the stale action ahead of it has had
    // its turn. A call count of 1 then proves that it was passed over.
    ASSERT_TRUE(testpump::PumpUntil([&] { return g_seenNotify.calls == 1; }, kWait, kRoute));
    EXPECT_EQ(g_seenAction.calls, 1);  // the stale one never ran
    EXPECT_EQ(g_seenAction.thread, GetCurrentThreadId());
    EXPECT_EQ(g_seenAction.id, 800u);
    EXPECT_EQ(g_seenAction.msg, 2u);
    EXPECT_EQ(g_seenAction.wParam, 7u);
    EXPECT_EQ(g_seenAction.lParam, 9);
    EXPECT_TRUE(g_seenAction.name == L"tray.icon");
    EXPECT_TRUE(g_seenAction.action == L"dlg:dlg_login");
    EXPECT_EQ(g_seenAction.parentId, 5u);
    EXPECT_TRUE(g_seenAction.parentName == L"dlg_main");
    EXPECT_EQ(g_seenNotify.thread, GetCurrentThreadId());
    EXPECT_TRUE(g_seenNotify.text == L"hello");
    EXPECT_TRUE(g_seenNotify.title == L"note");
    EXPECT_EQ(g_seenNotify.flags, 0x24u);
    EXPECT_EQ(g_seenNotify.width, 200);
    EXPECT_EQ(g_seenNotify.height, 100);
    EXPECT_EQ(g_seenNotify.delay, 3000);

    // The hooks are static and would stay set for later tests in this process, so they are cleared
    // here.
    COrvActionTask::runActionHook = nullptr;
    COrvNotifyMsgTask::showNotifyMessageHook = nullptr;
    DestroyWindow(owner);
}

}  // namespace
