/*
 * Runs tasks one at a time on a worker thread, lowest priority number first. AddTask only lists a
 * task; Signal must follow to wake a waiting worker, which then drains the list. Tasks marked for
 * the user-interface thread go there as a sent message, and RunHandedOverTask executes them while
 * the worker waits. The lock guards the list, the current task and the hand-over records, and is
 * released before tasks execute or complete. The list owns a reference to each task in it.
 */
#include "core/runtime/CTaskQueue.h"
#include "core/runtime/CLogWriter.h"
#include <process.h>
#include <iterator>

using Orvane::IBaseTask;

CTaskQueue::CTaskQueue() {
    ResetState();
    InitializeCriticalSection(&lock);
    // Auto-reset and initially unset: each wait that succeeds clears it. Without the event, Start
    // and Signal return FALSE.
    wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!wakeEvent)
        CLogWriter::Log(CLogWriter::LevelError, L"task queue: wake event not created (%lu)", GetLastError());
}

CTaskQueue::~CTaskQueue() {
    Stop(INFINITE);
    // Tasks of a queue that never ran are freed without completing.
    std::list<IBaseTask*> left;
    Lock();
    left.swap(tasks);
    Unlock();
    for (IBaseTask* task : left) task->Release();
    DeleteCriticalSection(&lock);
    if (wakeEvent) CloseHandle(wakeEvent);
}

void CTaskQueue::ResetState() {
    stopFlag.store(0);
    // Ids start at 1 because InsertTask returns 0 for a null task. They start over after a Stop,
    // so an id is unique only within one run.
    nextTaskId = 1;
    workerThread.store(INVALID_HANDLE_VALUE);
    workerThreadId.store(0);
}

BOOL CTaskQueue::Start(int threadPriority) {
    if (IsRunning() || !wakeEvent) return FALSE;
    halted.store(0);
    othersHalted.store(0);
    unsigned threadId = 0;
    // Created suspended so that the handle and thread id are stored before the worker runs;
    // HandOverToUiThread compares against that id to recognise the worker.
    uintptr_t handle = _beginthreadex(nullptr, 0, &CTaskQueue::ThreadProc, this, CREATE_SUSPENDED, &threadId);
    if (!handle) {
        CLogWriter::Log(CLogWriter::LevelError, L"task queue: worker thread not created");
        return FALSE;
    }
    workerThreadId.store(threadId);
    workerThread.store(reinterpret_cast<HANDLE>(handle));
    SetThreadPriority(reinterpret_cast<HANDLE>(handle), threadPriority);
    ResumeThread(reinterpret_cast<HANDLE>(handle));
    return TRUE;
}

BOOL CTaskQueue::Stop(DWORD timeoutMs) {
    if (!IsRunning()) return FALSE;
    DWORD self = GetCurrentThreadId();
    if (self == workerThreadId.load() || self == runningThreadId.load()) {
        // Waiting here would wait for ourselves: the worker ends once the running task returns.
        stopFlag.store(1);
        Signal();
        CLogWriter::Log(CLogWriter::LevelError,
                        L"task queue: stop asked from a running task; the worker ends after it");
        // The handle stays open and the listed tasks stay where they are until a later Stop made
        // outside a task.
        return FALSE;
    }
    // The flag goes up before the event is set. The other way round, the worker could wake, see no
    // stop and go back to waiting.
    stopFlag.store(1);
    Signal();
    WaitServingSentMessages(timeoutMs);
    CloseHandle(workerThread.load());
    workerThread.store(INVALID_HANDLE_VALUE);
    // Tasks the worker never reached still get their OnComplete, as cancelled.
    CancelAllTasks();
    Lock();
    ResetState();
    Unlock();
    return TRUE;
}

// The timeout does not end the wait, it only decides when the delay is logged. After that the wait
// has no limit, so the line is written once.
void CTaskQueue::WaitServingSentMessages(DWORD timeoutMs) {
    HANDLE thread = workerThread.load();
    DWORD start = GetTickCount();
    BOOL timedOut = FALSE;
    for (;;) {
        DWORD wait = INFINITE;
        if (!timedOut && timeoutMs != INFINITE) {
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
            // is 32 ms.
            DWORD elapsed = GetTickCount() - start;
            wait = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
        }
        // A worker blocked in handing a task to this thread needs the sent message served, on every
        // round: one already seen by a queue check (the timers' dispatch makes them) does not end
        // the wait as a new one.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        DWORD rc = MsgWaitForMultipleObjects(1, &thread, FALSE, wait, QS_SENDMESSAGE);
        if (rc == WAIT_OBJECT_0) return;
        // The PeekMessageW at the top of the next round is what delivers the sent message.
        if (rc == WAIT_OBJECT_0 + 1) continue;
        if (rc == WAIT_TIMEOUT) {
            if (!timedOut) {
                timedOut = TRUE;
                CLogWriter::Log(CLogWriter::LevelError, L"task queue: worker still busy after %lu ms; waiting on",
                                timeoutMs);
            }
            continue;
        }
        CLogWriter::Log(CLogWriter::LevelError, L"task queue: waiting for the worker failed (%lu)", GetLastError());
        return;
    }
}

BOOL CTaskQueue::Signal() {
    if (!IsRunning() || !wakeEvent) return FALSE;
    SetEvent(wakeEvent);
    return TRUE;
}

int CTaskQueue::AddTask(IBaseTask* task) {
    Lock();
    int id = InsertTask(task);
    Unlock();
    return id;
}

int CTaskQueue::InsertTask(IBaseTask* task) {
    if (!task) return 0;
    // The list's own reference, given up by whoever takes the task out: the worker, a cancellation
    // or the destructor.
    task->AddRef();
    int id = nextTaskId++;
    task->SetTaskId(id);
    // Behind every task of a smaller or equal priority: equal priorities keep their order.
    auto pos = tasks.end();
    // Searches from the back: adding priority 3 to 1, 3, 3, 5 passes the 5 and stops behind the
    // second 3.
    while (pos != tasks.begin()) {
        auto before = std::prev(pos);
        if ((*before)->GetPriority() <= task->GetPriority()) break;
        pos = before;
    }
    tasks.insert(pos, task);
    return id;
}

// The list's reference passes to the caller, who must release it. Unlike TakeNextTask this does
// not record the task as current.
IBaseTask* CTaskQueue::PopTask() {
    Lock();
    IBaseTask* task = nullptr;
    if (!tasks.empty()) {
        task = tasks.front();
        tasks.pop_front();
    }
    Unlock();
    return task;
}

IBaseTask* CTaskQueue::TakeNextTask() {
    Lock();
    IBaseTask* task = nullptr;
    if (!tasks.empty()) {
        task = tasks.front();
        tasks.pop_front();
    }
    // Set under the same lock as the removal, so a cancelling thread finds the task either in the
    // list or here, with no gap between.
    currentTask = task;
    Unlock();
    return task;
}

// Called with the lock released, so a slow OnComplete, or one that adds tasks, does not hold up
// other threads. It runs on the thread that cancels.
void CTaskQueue::CompleteCancelled(std::list<IBaseTask*>& cancelled) {
    for (IBaseTask* task : cancelled) {
        task->OnComplete(this, TASK_RESULT_CANCELLED);
        task->Release();
    }
    cancelled.clear();
}

// Reaches listed tasks only; one the worker has already taken goes on.
void CTaskQueue::CancelTasksOfType(int type) {
    std::list<IBaseTask*> cancelled;
    Lock();
    for (auto it = tasks.begin(); it != tasks.end();) {
        if ((*it)->GetTaskType() == type) {
            cancelled.push_back(*it);
            it = tasks.erase(it);
        } else {
            ++it;
        }
    }
    Unlock();
    CompleteCancelled(cancelled);
}

void CTaskQueue::CancelAllTasks() {
    std::list<IBaseTask*> cancelled;
    Lock();
    cancelled.swap(tasks);
    Unlock();
    CompleteCancelled(cancelled);
}

void CTaskQueue::CancelTasksOfOwner(HWND ownerWnd) {
    // A null window would match the tasks that have no owner.
    if (!ownerWnd) return;
    std::list<IBaseTask*> cancelled;
    Lock();
    for (auto it = tasks.begin(); it != tasks.end();) {
        if ((*it)->GetOwnerWindow() == ownerWnd) {
            cancelled.push_back(*it);
            it = tasks.erase(it);
        } else {
            ++it;
        }
    }
    // The worker's task, and any task being handed over, is cancelled when its turn comes,
    // unless it already runs.
    if (currentTask && currentTask->GetOwnerWindow() == ownerWnd) currentTask->cancelled = TRUE;
    for (HandOver* h : handOvers) {
        if (h->task->GetOwnerWindow() == ownerWnd) h->task->cancelled = TRUE;
    }
    Unlock();
    CompleteCancelled(cancelled);
}

// An exception leaving a thread's start function would end the process, so it is turned into a
// failed task here.
BOOL CTaskQueue::SafeExecute(IBaseTask* task, CTaskQueue* queue) {
    try {
        return task->Execute(queue);
    } catch (...) {
        CLogWriter::Log(CLogWriter::LevelError, L"task queue: task %d failed with an exception", task->GetTaskId());
        return FALSE;
    }
}

BOOL CTaskQueue::HandOverToUiThread(IBaseTask* task, LRESULT* result) {
    if (result) *result = 0;
    HWND wnd = uiWindow.load();
    const BOOL fromWorker = GetCurrentThreadId() == workerThreadId.load();
    if (!wnd || !task || halted.load() || (othersHalted.load() && !fromWorker)) return FALSE;
    // The record lives in this stack frame, so it must be off the list before the function
    // returns.
    HandOver record = {0, task, FALSE, fromWorker};
    Lock();
    // The message carries a token instead of an address, so one that no longer matches a listed
    // record is ignored. Zero means no task and is skipped when the counter wraps.
    record.token = ++lastToken;
    if (record.token == 0) record.token = ++lastToken;
    handOvers.push_back(&record);
    Unlock();
    // From the window's own thread the message is a plain call, and this frame is the outermost
    // one around the task.
    const BOOL onUiThread = GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId();
    const DWORD outer = onUiThread ? EnterTaskFrame() : 0;
    // Blocks until the window's thread has answered, which keeps the record and the task alive
    // meanwhile. If the window is gone the call returns 0 and taken stays FALSE.
    LRESULT answer =
        SendMessageW(wnd, WM_ORV_RUNTASK, static_cast<WPARAM>(record.token), reinterpret_cast<LPARAM>(this));
    Lock();
    handOvers.remove(&record);
    BOOL taken = record.taken;
    Unlock();
    if (result) *result = answer;
    if (onUiThread) LeaveTaskFrame(outer);
    // Tells whether the task was picked up, not whether it succeeded; that is in result.
    return taken;
}

BOOL CTaskQueue::IsHandingOver() {
    Lock();
    BOOL active = !handOvers.empty();
    Unlock();
    return active;
}

LRESULT CTaskQueue::RunHandedOverTask(WPARAM token, LPARAM queue) {
    if (queue != reinterpret_cast<LPARAM>(this) || token == 0) return 0;
    Lock();
    HandOver* record = nullptr;
    for (HandOver* h : handOvers) {
        if (h->token == token) {
            record = h;
            break;
        }
    }
    if (!record || record->taken) {
        Unlock();
        return 0;
    }
    // The caller handing over keeps its reference until the hand-over returns, so the task lives on.
    IBaseTask* task = record->task;
    // Marked under the lock, so a repeated message with the same token cannot run the task twice.
    record->taken = TRUE;
    // A hand-over that began just before the queue was halted is cancelled like the others.
    BOOL cancelled = task->cancelled || halted.load() || (othersHalted.load() && !record->fromWorker);
    Unlock();
    // A task may run a modal loop that serves a further hand-over on this thread.
    const DWORD outer = EnterTaskFrame();
    BOOL result = FALSE;
    if (cancelled || task->IsOwnerGone()) {
        task->OnComplete(this, TASK_RESULT_CANCELLED);
    } else {
        result = SafeExecute(task, this);
        task->OnComplete(this, result ? TASK_RESULT_SUCCEEDED : TASK_RESULT_FAILED);
    }
    LeaveTaskFrame(outer);
    return result;
}

// Returns the id that was there before, which LeaveTaskFrame puts back, so an inner task's end
// does not hide that an outer one still runs.
DWORD CTaskQueue::EnterTaskFrame() { return runningThreadId.exchange(GetCurrentThreadId()); }

void CTaskQueue::LeaveTaskFrame(DWORD outer) { runningThreadId.store(outer); }

// Does not wait for the worker and leaves listed tasks in place; Stop does both jobs. The flag is
// raised before the marking, so a hand-over listed just after the loop is still caught when
// RunHandedOverTask reads it.
void CTaskQueue::Halt() {
    halted.store(1);
    Lock();
    if (currentTask) currentTask->cancelled = TRUE;
    for (HandOver* h : handOvers) h->task->cancelled = TRUE;
    Unlock();
    if (IsRunning()) {
        stopFlag.store(1);
        Signal();
    }
}

// The worker's own hand-overs still go through; those from other threads are cancelled or refused.
void CTaskQueue::HaltOtherThreads() {
    othersHalted.store(1);
    Lock();
    for (HandOver* h : handOvers) {
        if (!h->fromWorker) h->task->cancelled = TRUE;
    }
    Unlock();
}

void CTaskQueue::RunOnWorker(IBaseTask* task) {
    Lock();
    // Read under the lock because other threads set it. A cancellation arriving after this point
    // comes too late and the task runs.
    BOOL cancelled = task->cancelled;
    Unlock();
    if (cancelled || task->IsOwnerGone()) {
        task->OnComplete(this, TASK_RESULT_CANCELLED);
        return;
    }
    BOOL result = SafeExecute(task, this);
    task->OnComplete(this, result ? TASK_RESULT_SUCCEEDED : TASK_RESULT_FAILED);
}

unsigned __stdcall CTaskQueue::ThreadProc(void* param) { return WorkerLoop(static_cast<CTaskQueue*>(param)); }

unsigned CTaskQueue::WorkerLoop(CTaskQueue* queue) {
    for (;;) {
        WaitForSingleObject(queue->wakeEvent, INFINITE);
        // Tasks still listed are left for Stop to cancel.
        if (queue->IsStopping()) return 0;
        // The event is auto-reset: drain everything listed since the last wake.
        while (!queue->IsStopping()) {
            IBaseTask* task = queue->TakeNextTask();
            if (!task) break;
            if (task->IsRunOnUiThread()) {
                // Not taken (no window): dropped without completing.
                queue->HandOverToUiThread(task);
            } else {
                queue->RunOnWorker(task);
            }
            queue->Lock();
            // Cleared before the release, so that no cancelling thread reaches a freed task
            // through it.
            queue->currentTask = nullptr;
            queue->Unlock();
            task->Release();
        }
    }
}
