// A link action of a list row carried out later on the user-interface thread. When its turn comes
// it finds its dialog and list again and does nothing when either has gone meanwhile; the action
// text does not depend on the row, so a row deleted since the press does not stop it.
#pragma once
#include "core/runtime/COrvActionTask.h"

class COrvObject;

class ListLinkTask : public COrvActionTask {
public:
    ListLinkTask(UINT listId, const CString& listName, WPARAM row, LPARAM link, const CString& action, HWND ownerWnd,
                 UINT parentId, const CString& parentName);

    BOOL Execute(CTaskQueue* queue) override;

    // Queues the action of the link of that row; the task id, 0 when it could not be queued.
    static int Queue(UINT listId, const CString& listName, WPARAM row, LPARAM link, const CString& action,
                     COrvObject* parent);
};
