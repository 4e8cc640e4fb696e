// A link action of a list row carried out later on the user-interface thread. Besides what every
// action task keeps, it remembers the row by its key: when its turn comes it finds its dialog and
// list again, and does nothing when the row (or the list, or the dialog) has gone meanwhile.
#pragma once
#include "core/runtime/COrvActionTask.h"
#include <cstdint>

class COrvObject;

class ListLinkTask : public COrvActionTask {
public:
    ListLinkTask(UINT listId, const CString& listName, WPARAM row, LPARAM link, const CString& action, HWND ownerWnd,
                 UINT parentId, const CString& parentName, uint64_t rowKey);

    BOOL Execute(CTaskQueue* queue) override;

    // Queues the action of the link of that row; the task id, 0 when it could not be queued.
    static int Queue(UINT listId, const CString& listName, WPARAM row, LPARAM link, const CString& action,
                     COrvObject* parent, uint64_t rowKey);

    uint64_t GetRowKey() const { return m_rowKey; }

private:
    uint64_t m_rowKey;
};
