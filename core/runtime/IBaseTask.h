// Orvane::IBaseTask: the deferred task that CTaskQueue orders and hands to the user-interface
// thread; reference counted, deleted through its virtual destructor when the count reaches 0.
#pragma once
#include "platform/Afx.h"

class CTaskQueue;

// Task types.
constexpr int TASK_TYPE_ACTION = 1;
constexpr int TASK_TYPE_NOTIFY_MSG = 2;

// Priority of every task; a smaller value runs earlier.
constexpr unsigned int TASK_PRIORITY_DEFAULT = 0x10000;

// Results passed to OnComplete.
constexpr UINT TASK_RESULT_FAILED = 1;
constexpr UINT TASK_RESULT_CANCELLED = 2;
constexpr UINT TASK_RESULT_SUCCEEDED = 3;

namespace Orvane {

class IBaseTask {
public:
    explicit IBaseTask(int taskType) : taskType(taskType) {}
    virtual ~IBaseTask() {}
    IBaseTask(const IBaseTask&) = delete;
    IBaseTask& operator=(const IBaseTask&) = delete;

    virtual BOOL Execute(CTaskQueue* queue) { return FALSE; }
    virtual void OnComplete(CTaskQueue* queue, UINT result) {}

    LONG AddRef() { return InterlockedIncrement(&refCount); }
    // Count left; 0 when this call deleted the task.
    LONG Release();

    void SetRunOnUiThread(BOOL run) { runOnUiThread = run; }
    BOOL IsRunOnUiThread() const { return runOnUiThread; }
    void SetTaskId(int id) { taskId = id; }
    int GetTaskId() const { return taskId; }
    int GetTaskType() const { return taskType; }
    unsigned GetPriority() const { return priority; }

    // The dialog window the task works for; null when it works for no window. The task never
    // trusts that window: a task whose window is gone when its turn comes is cancelled.
    void SetOwnerWindow(HWND wnd) { ownerWnd = wnd; }
    HWND GetOwnerWindow() const { return ownerWnd; }
    BOOL IsOwnerGone() const { return ownerWnd && !::IsWindow(ownerWnd); }

private:
    friend class ::CTaskQueue;

    int taskId = 0;
    int taskType;
    unsigned int priority = TASK_PRIORITY_DEFAULT;
    BOOL runOnUiThread = FALSE;
    LONG refCount = 0;
    HWND ownerWnd = nullptr;
    // Set under the queue's lock when the owner was cancelled while the worker held the task.
    BOOL cancelled = FALSE;
};

}  // namespace Orvane
