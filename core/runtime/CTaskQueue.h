// CTaskQueue: the ordered list of deferred tasks and the one worker thread that hands each task
// to the user-interface thread (window message WM_ORV_RUNTASK to the target window) and waits.
#pragma once
#include "platform/Afx.h"
#include "core/runtime/IBaseTask.h"
#include <atomic>
#include <list>
#include <vector>

// Sent by the worker to the user-interface window: wParam the hand-over token, lParam the queue.
// The window answers with CTaskQueue::RunHandedOverTask.
constexpr UINT WM_ORV_RUNTASK = WM_USER + 3;

class CTaskQueue {
public:
    CTaskQueue();
    ~CTaskQueue();
    CTaskQueue(const CTaskQueue&) = delete;
    CTaskQueue& operator=(const CTaskQueue&) = delete;

    void ResetState();
    BOOL IsRunning() const { return workerThread.load() != INVALID_HANDLE_VALUE; }
    BOOL Start(int threadPriority);
    // Waits for the worker while serving messages sent to this thread; never kills it.
    BOOL Stop(DWORD timeoutMs = INFINITE);
    BOOL Signal();

    // Returns the task id, 0 for a null task. Does not wake the worker.
    int AddTask(Orvane::IBaseTask* task);
    Orvane::IBaseTask* PopTask();
    void CancelTasksOfType(int type);
    void CancelAllTasks();
    // Cancels every listed task working for that window, and the one the worker holds.
    void CancelTasksOfOwner(HWND ownerWnd);
    BOOL IsStopping() const { return stopFlag.load() != 0; }

    void Lock() { EnterCriticalSection(&lock); }
    void Unlock() { LeaveCriticalSection(&lock); }

    // The window on the user-interface thread that runs the tasks (dialog 0); null drops them.
    // Any thread may set or read it.
    void SetUiWindow(HWND wnd) { uiWindow.store(wnd); }
    HWND GetUiWindow() const { return uiWindow.load(); }

    // The user-interface side of WM_ORV_RUNTASK: runs the task being handed over under that
    // token when token and queue match it, once; anything else is ignored. Returns Execute's result.
    LRESULT RunHandedOverTask(WPARAM token, LPARAM queue);
    // Hands the given task to the user-interface window and waits; any thread may call it, the
    // caller keeping the task alive meanwhile. FALSE when no window took it; *result gets the
    // window's answer.
    BOOL HandOverToUiThread(Orvane::IBaseTask* task, LRESULT* result = nullptr);
    // TRUE while some thread waits for the user-interface thread to run a task.
    BOOL IsHandingOver();
    // The worker takes no further task, and the task it holds or hands over is cancelled when its
    // turn comes, unless it already runs; the tasks still listed wait for Stop to cancel them. Any
    // thread may ask, a task that runs too (its owner's release while code of it is on the stack).
    void Halt();
    // As Halt, but only for the hand-overs of threads other than the worker: the task the worker is
    // handing over when the queue's owner goes is finished first, one another thread hands over
    // then is cancelled (and so is every later one, until the next Start).
    void HaltOtherThreads();

private:
    static unsigned __stdcall ThreadProc(void* param);
    static unsigned WorkerLoop(CTaskQueue* queue);
    int InsertTask(Orvane::IBaseTask* task);
    Orvane::IBaseTask* TakeNextTask();
    void RunOnWorker(Orvane::IBaseTask* task);
    void CompleteCancelled(std::list<Orvane::IBaseTask*>& tasks);
    void WaitServingSentMessages(DWORD timeoutMs);
    static BOOL SafeExecute(Orvane::IBaseTask* task, CTaskQueue* queue);
    // Frames of the user-interface thread around a task it runs (a hand-over served, or one made
    // from that thread itself), so that a stop asked from inside one does not wait for itself.
    DWORD EnterTaskFrame();
    void LeaveTaskFrame(DWORD outer);

    std::atomic<LONG> stopFlag{0};
    // Set by Halt (HaltOtherThreads) until the next Start: no hand-over (of another thread than the
    // worker) runs its task.
    std::atomic<LONG> halted{0};
    std::atomic<LONG> othersHalted{0};
    int nextTaskId = 1;
    std::atomic<HANDLE> workerThread{INVALID_HANDLE_VALUE};
    std::atomic<DWORD> workerThreadId{0};
    HANDLE wakeEvent = nullptr;
    std::list<Orvane::IBaseTask*> tasks;
    CRITICAL_SECTION lock;

    std::atomic<HWND> uiWindow{nullptr};
    // The task popped by the worker and not yet finished (guarded by the lock).
    Orvane::IBaseTask* currentTask = nullptr;
    // One hand-over in progress: the token the window must present, the task it stands for and
    // whether the window has taken it. The worker and other callers may hand over at once, so
    // each waiting caller keeps its own record (on its stack, listed under the lock).
    struct HandOver {
        UINT_PTR token;
        Orvane::IBaseTask* task;
        BOOL taken;
        BOOL fromWorker;
    };
    std::list<HandOver*> handOvers;
    UINT_PTR lastToken = 0;
    // Thread running a handed-over task right now, or inside a hand-over it made to itself (0 when
    // none).
    std::atomic<DWORD> runningThreadId{0};
};
