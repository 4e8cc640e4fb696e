// COrvActionTask: a control's message or action string carried out later on the
// user-interface thread. It keeps ids and names, never a pointer to the parent object.
#pragma once
#include "core/runtime/IBaseTask.h"

class COrvActionTask : public Orvane::IBaseTask {
public:
    // ownerWnd: window of the dialog the parent object belongs to (null: none); parentId and
    // parentName identify the parent object under that dialog, where the task finds it again.
    COrvActionTask(int type, UINT id, UINT msg, WPARAM wParam, LPARAM lParam, const CString& controlName,
                   const CString& action, HWND ownerWnd, UINT parentId, const CString& parentName);

    BOOL Execute(CTaskQueue* queue) override;
    void RunAction();

    // The deferred execution of the action; set by the framework once it can carry actions out.
    // Null: the task does nothing.
    static void (*runActionHook)(COrvActionTask& task);

    UINT GetControlId() const { return controlId; }
    const CString& GetControlName() const { return controlName; }
    UINT GetMsg() const { return msg; }
    WPARAM GetWParam() const { return wParam; }
    LPARAM GetLParam() const { return lParam; }
    const CString& GetAction() const { return action; }
    UINT GetParentId() const { return parentId; }
    const CString& GetParentName() const { return parentName; }

private:
    UINT parentId;
    CString parentName;
    UINT controlId;
    CString controlName;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CString action;
};
