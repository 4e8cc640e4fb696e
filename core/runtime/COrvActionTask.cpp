/*
 * Carries out a stored action by passing the whole task to a process-wide hook, on the
 * user-interface thread that the constructor asks for.
 */
#include "core/runtime/COrvActionTask.h"

void (*COrvActionTask::runActionHook)(COrvActionTask& task) = nullptr;

COrvActionTask::COrvActionTask(int type, UINT id, UINT msg, WPARAM wParam, LPARAM lParam, const CString& controlName,
                               const CString& action, HWND ownerWnd, UINT parentId, const CString& parentName)
    : IBaseTask(type),
      parentId(parentId),
      parentName(parentName),
      controlId(id),
      controlName(controlName),
      msg(msg),
      wParam(wParam),
      lParam(lParam),
      action(action) {
    SetRunOnUiThread(TRUE);
    SetOwnerWindow(ownerWnd);
}

BOOL COrvActionTask::Execute(CTaskQueue*) {
    RunAction();
    // Reports success even without a hook; only an exception makes the task fail.
    return TRUE;
}

void COrvActionTask::RunAction() {
    if (runActionHook) runActionHook(*this);
}
