// COrvNotifyMsgTask: shows the notification window with a text, title, flags, size and delay;
// it may be queued from any thread and runs on the user-interface thread.
#pragma once
#include "core/runtime/IBaseTask.h"

class COrvNotifyMsgTask : public Orvane::IBaseTask {
public:
    // flags: low four bits the message type 0 to 9, bits 0xF0 the icon.
    COrvNotifyMsgTask(int type, const CString& text, UINT flags, const CString& title, int delayMs, int width,
                      int height);

    BOOL Execute(CTaskQueue* queue) override;
    void ShowNotifyMessage();

    // Fills and shows the notification window; set by the framework once the window exists.
    // Null: the task does nothing.
    static void (*showNotifyMessageHook)(COrvNotifyMsgTask& task);

    UINT GetFlags() const { return flags; }
    const CString& GetText() const { return text; }
    const CString& GetTitle() const { return title; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetDelay() const { return delayMs; }

private:
    UINT flags;
    CString text;
    CString title;
    int width;
    int height;
    int delayMs;
};
