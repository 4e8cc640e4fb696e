// The service object's control actions: the deferred execution of an action task, the "run:"
// and "link:" actions, and queueing.
#include "core/system/OrvSystem.h"
#include <shlwapi.h>
#include <new>
#include "core/model/CControlBase.h"
#include "core/runtime/COrvActionTask.h"
#include "windows/CDlgBase.h"

// Carries out the text actions attached to controls, such as "run:" or "link:", apart from the
// moment they are asked for. QueueActionTask records the message, the action text and where its
// parent can be found, then queues a task. RunActionTask, reached through the hook on
// COrvActionTask, finds that parent again among the listed dialogs and then passes the plain
// message on or picks an action by its prefix. Two static hooks, when set, take the place of
// starting a program and of opening a link.
BOOL(*OrvSystem::runProgramHook)
(const CString& program, const CString& parameters, BOOL elevated, BOOL wait) = nullptr;
void (*OrvSystem::openLinkHook)(const CString& target) = nullptr;

namespace {

BOOL StartsWithNoCase(const CString& text, LPCWSTR prefix) {
    int n = static_cast<int>(wcslen(prefix));
    return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

}  // namespace

// Set when the service object is made; a seam set by someone else is left alone.
void OrvSystem::InstallActionRunner() {
    if (!COrvActionTask::runActionHook) COrvActionTask::runActionHook = &OrvSystem::RunActionTask;
}

// The match is case-sensitive and the argument is written only on success, so one string can serve
// a whole chain of tests. "dlg:" alone succeeds with an empty argument, which callers have to
// check for.
BOOL OrvSystem::ActionArgument(const CString& action, LPCWSTR prefix, CString& argument) {
    int n = static_cast<int>(wcslen(prefix));
    if (action.GetLength() < n || wcsncmp(action.GetString(), prefix, static_cast<size_t>(n)) != 0) return FALSE;
    argument = action.Mid(n);
    return TRUE;
}

// Options and program are recognised without regard to case; the text itself keeps its case.
BOOL OrvSystem::RunProgramAction(CString argument) {
    BOOL elevated = FALSE;
    if (StartsWithNoCase(argument, L"admin@")) {
        elevated = TRUE;
        argument = argument.Mid(6);
    }
    BOOL wait = FALSE;
    int amp = argument.Find(L'&');
    // Find gives the first ampersand, so it asks for waiting only when it is also the last
    // character: "tool.exe&" waits, while "tool.exe|a=1&b=2" keeps its text whole.
    if (amp >= 0 && amp == argument.GetLength() - 1) {
        wait = TRUE;
        argument = argument.Left(amp);
    }
    CString lower = argument;
    lower.MakeLower();
    // Text without ".exe" is the name of a stored string, looked up as written and then in lower
    // case. The options were taken off before this, so they are read from the action and not from
    // the stored string.
    if (lower.Find(L".exe") < 0) {
        CString name = argument;
        argument = GetString(name);
        if (argument.IsEmpty()) argument = GetString(lower);
        if (argument.IsEmpty()) {
            LogMessage(LOG_ERROR, L"run: no program text named %s", name.GetString());
            return FALSE;
        }
    }
    // Tested after the lookup, so a stored string may begin with the placeholder too. Its 10
    // characters are replaced and no separator is added here.
    if (StartsWithNoCase(argument, L"{platpath}")) argument = GetExePath() + argument.Mid(10);
    CString program = argument, parameters;
    // Only the first bar divides: "tool.exe|-a|b" gives the program "tool.exe" and the parameters
    // "-a|b".
    int bar = argument.Find(L'|');
    if (bar >= 0) {
        program = argument.Left(bar);
        parameters = argument.Mid(bar + 1);
    }
    if (program.IsEmpty()) {
        LogMessage(LOG_ERROR, L"run: no program given");
        return FALSE;
    }
    // A relative program is searched beside the executable and on the system path, never in
    // whatever folder happens to be current.
    program = FindProgram(program);
    CanonicalizePath(program);
    if (runProgramHook) return runProgramHook(program, parameters, elevated, wait);
    BOOL started = ExecuteProcess(program, parameters, elevated, wait);
    if (!started) LogMessage(LOG_ERROR, L"run: %s could not be started", program.GetString());
    return started;
}

void OrvSystem::OpenLinkAction(CString argument) {
    if (argument.IsEmpty()) return;
    if (openLinkHook) {
        openLinkHook(argument);
        return;
    }
    HINSTANCE rc = ShellExecuteW(nullptr, L"open", argument, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value above 32; the handle type is only a carrier for
    // that number.
    if (reinterpret_cast<INT_PTR>(rc) <= 32)
        LogMessage(LOG_ERROR, L"link: %s could not be opened (%d)", argument.GetString(),
                   static_cast<int>(reinterpret_cast<INT_PTR>(rc)));
}

int OrvSystem::QueueActionTask(UINT id, UINT msg, WPARAM wParam, LPARAM lParam, CString controlName, CString action,
                               COrvObject* parent) {
    CDlgBase* owner = GetOwnerDialog(parent);
    HWND ownerWnd = owner ? owner->GetSafeHwnd() : nullptr;
    if (parent && !ownerWnd) {
        // Nothing could find the parent again later.
        LogMessage(LOG_ERROR, L"QueueActionTask: %s has no dialog window; the action is dropped",
                   controlName.GetString());
        return 0;
    }
    // The task keeps a window handle, an id and a name instead of the parent's pointer, since the
    // parent may be destroyed before the task runs. Without a parent these are null, 0 and empty.
    UINT parentId = parent ? parent->GetID() : 0;
    CString parentName = parent ? parent->GetName() : CString();
    return QueueOnLiveObject(new (std::nothrow) COrvActionTask(TASK_TYPE_ACTION, id, msg, wParam, lParam, controlName,
                                                               action, ownerWnd, parentId, parentName));
}

void OrvSystem::RunActionTask(COrvActionTask& task) {
    if (!instance) return;
    // The parent is found again: the owner dialog, itself or the control under it.
    COrvObject* parent = nullptr;
    if (HWND owner = task.GetOwnerWindow()) {
        CDlgBase* dialog = nullptr;
        // The stored handle is only compared with those of dialogs still listed, so a dialog
        // removed in the meantime is never touched.
        for (size_t i = 0; i < instance->dialogs.size() && !dialog; ++i) {
            if (instance->dialogs[i]->GetSafeHwnd() == owner) dialog = instance->dialogs[i];
        }
        if (!dialog) {
            LogMessage(LOG_DEBUG, L"action of %s: its dialog is gone", task.GetControlName().GetString());
            return;
        }
        COrvObject* dialogObject = dialog;
        parent = dialogObject;
        // Id and name must both match. If neither the dialog nor a control under it fits, the
        // dialog itself stays the parent.
        if (dialogObject->GetID() != task.GetParentId() || dialogObject->GetName() != task.GetParentName()) {
            CControlBase* c = dialog->GetControl(task.GetParentId());
            if (!c) c = dialog->GetBaseControl(task.GetParentId());
            if (c && c->GetName() == task.GetParentName()) parent = c;
        }
    }

    const CString& action = task.GetAction();
    const UINT id = task.GetControlId();
    // No action text means plain delivery: to the control if the lookup finds one, otherwise to
    // the registered handlers. With no parent the lookup yields null, so the handlers get it.
    if (action.IsEmpty()) {
        if (CControlBase* c = GetControlById(parent, id))
            c->SendMessage(task.GetMsg(), task.GetWParam(), task.GetLParam());
        else
            instance->CallOrvHandler(id, task.GetControlName(), task.GetMsg(), task.GetWParam(), task.GetLParam());
        return;
    }
    // Action text is acted on only for the button release; other messages queued with it end here.
    if (task.GetMsg() != MSG_BUTTON_UP) return;
    CString argument;
    if (ActionArgument(action, L"dlg:", argument)) {
        // Shown modally, so this call returns only after the dialog has ended and been removed.
        if (!argument.IsEmpty()) ShowOrvDialog(argument, parent, CString(), TRUE);
    } else if (ActionArgument(action, L"link:", argument)) {
        OpenLinkAction(argument);
    } else if (ActionArgument(action, L"run:", argument)) {
        if (!argument.IsEmpty()) RunProgramAction(argument);
    } else if (ActionArgument(action, L"close-window:", argument)) {
        // An empty name is ruled out first because FindOrvDialog compares for equality and would
        // match a dialog that has no name.
        if (CDlgBase* dialog = argument.IsEmpty() ? nullptr : FindOrvDialog(argument)) dialog->PostCloseCancel();
    } else if (ActionArgument(action, L"show-window:", argument)) {
        if (CDlgBase* dialog = argument.IsEmpty() ? nullptr : FindOrvDialog(argument)) {
            dialog->SetForegroundWindow();
            dialog->ShowWindow(SW_SHOWNORMAL);
            dialog->ShowWindow(SW_SHOW);
            dialog->UpdateWindow();
            dialog->BringWindowToTop();
        }
    }
}
