/*
 * Shows a notification by passing the task, with its text and layout values, to a process-wide
 * hook on the user-interface thread.
 */
#include "core/runtime/COrvNotifyMsgTask.h"

void (*COrvNotifyMsgTask::showNotifyMessageHook)(COrvNotifyMsgTask& task) = nullptr;

COrvNotifyMsgTask::COrvNotifyMsgTask(int type, const CString& text, UINT flags, const CString& title, int delayMs,
                                     int width, int height)
    : IBaseTask(type), flags(flags), text(text), title(title), width(width), height(height), delayMs(delayMs) {
    SetRunOnUiThread(TRUE);
}

BOOL COrvNotifyMsgTask::Execute(CTaskQueue*) {
    ShowNotifyMessage();
    // Succeeds whether or not a hook is set.
    return TRUE;
}

void COrvNotifyMsgTask::ShowNotifyMessage() {
    if (showNotifyMessageHook) showNotifyMessageHook(*this);
}
