// The deferred link action of a list row: run while its dialog and its list exist, whatever became of the row.
#include "controls/items/ListLinkTask.h"
#include "controls/items/COrvListCtrl.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <new>

ListLinkTask::ListLinkTask(UINT listId, const CString& listName, WPARAM row, LPARAM link, const CString& action,
                           HWND ownerWnd, UINT parentId, const CString& parentName)
    : COrvActionTask(TASK_TYPE_ACTION, listId, MSG_BUTTON_UP, row, link, listName, action, ownerWnd, parentId,
                     parentName) {}

// Returns 0 without a task when the system instance, the dialog window or the memory is missing;
// otherwise the id that AddTask gave.
int ListLinkTask::Queue(UINT listId, const CString& listName, WPARAM row, LPARAM link, const CString& action,
                        COrvObject* parent) {
    if (!OrvSystem::HasInstance()) return 0;
    CDlgBase* owner = OrvSystem::GetOwnerDialog(parent);
    // The task keeps the window handle and not the dialog pointer, so Execute can look for the
    // dialog without touching an object that may be deleted by then.
    HWND ownerWnd = owner ? owner->GetSafeHwnd() : nullptr;
    if (!ownerWnd) {
        // Nothing could find the list again later.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"List %s: no dialog window; the link action is dropped",
                              listName.GetString());
        return 0;
    }
    auto* task = new (std::nothrow) ListLinkTask(listId, listName, row, link, action, ownerWnd,
                                                 parent ? parent->GetID() : 0, parent ? parent->GetName() : CString());
    if (!task) return 0;
    CTaskQueue* queue = OrvSystem::Instance()->GetTaskQueue();
    const int id = queue->AddTask(task);
    queue->Signal();
    return id;
}

// Returns TRUE on each path, also when the dialog or list is gone and the action is dropped.
BOOL ListLinkTask::Execute(CTaskQueue*) {
    if (!OrvSystem::HasInstance()) return TRUE;
    OrvSystem* system = OrvSystem::Instance();
    CDlgBase* dialog = nullptr;
    for (int i = 0; i < system->GetOrvDialogCount() && !dialog; ++i) {
        CDlgBase* d = system->GetOrvDialog(i);
        // Only dialogs still registered with the system are compared, and the loop stops at the
        // first whose window matches.
        if (d && d->GetSafeHwnd() == GetOwnerWindow()) dialog = d;
    }
    COrvListCtrl* list = nullptr;
    if (dialog) {
        // A list with a name is looked up by it, one without by its id. A name could meanwhile
        // belong to another control, so the id is compared again below before the action runs.
        CControlBase* c = GetControlName().IsEmpty() ? OrvSystem::GetControlById(dialog, GetControlId())
                                                     : OrvSystem::GetControlByName(dialog, GetControlName());
        // Gives null both when no control was found and when the one found is not a list, so one
        // test below covers either case.
        list = dynamic_cast<COrvListCtrl*>(c);
    }
    // The action text was taken when the link was pressed: a row deleted since changes nothing.
    if (!list || list->GetControlID() != GetControlId()) {
        OrvSystem::LogMessage(OrvSystem::LOG_DEBUG, L"List %s: the list of a link action is gone",
                              GetControlName().GetString());
        return TRUE;
    }
    RunAction();
    return TRUE;
}
